/*
 * Encodes a sequence's frames as a looping GIF89 animation in memory through giflib's output
 * callback, then hands the finished bytes to an atomic file write. Null entries and frames shorter
 * than a full frame are dropped before anything is encoded. The 256-entry palette becomes one
 * global colour map, and one graphics control block, built once from the delay, precedes every
 * frame. Each frame gives an 800 x 800 square of its lines, starting frameAreaLeft columns in,
 * written top line first. Any giflib failure stops the encoding, and giflib's recorded error
 * becomes the message.
 */
#include "anim_gif.h"

#include "anim_sequence.h"

#include "platform/file_io.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>

namespace anim {
namespace {

// giflib's output callback: UserData is the byte vector given to EGifOpen, and returning the full
// length tells giflib every byte was taken.
int appendBytes(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

// Falls back to the numeric code when giflib has no text for it.
QString gifError(int code) {
    const char* text = GifErrorString(code);
    return text ? QString::fromLatin1(text) : QStringLiteral("GIF error %1").arg(code);
}

// Frees the colour map when the function returns, by any path.
struct MapDeleter {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

} // namespace

int frameAreaLeft(int satelliteType) {
    return satelliteType == 1 ? 40 : 0;
}

int writeAnimatedGif(const QString& path, const GifExport& what, QString* error) {
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return -1;
    };
    // Null entries and buffers shorter than kFrameBytes are skipped, so the row copies below never
    // read past a frame.
    std::vector<const std::vector<std::uint8_t>*> frames;
    for (const auto* f : what.frames)
        if (f && f->size() >= kFrameBytes)
            frames.push_back(f);
    if (frames.empty())
        return fail(QStringLiteral("The sequence has no frames to export."));

    std::unique_ptr<ColorMapObject, MapDeleter> map(GifMakeMapObject(256, nullptr));
    if (!map)
        return fail(QStringLiteral("Out of memory."));
    // Each 0xAARRGGBB colour gives red, green and blue; alpha is dropped.
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t c = what.colours[static_cast<std::size_t>(i)];
        map->Colors[i] = GifColorType{static_cast<GifByteType>((c >> 16) & 0xFF),
                                      static_cast<GifByteType>((c >> 8) & 0xFF),
                                      static_cast<GifByteType>(c & 0xFF)};
    }

    std::vector<std::uint8_t> bytes;
    int code = 0;
    GifFileType* gif = EGifOpen(&bytes, appendBytes, &code);
    if (!gif)
        return fail(gifError(code));
    bool ok = true;
    // Once a call fails, ok stays false even if later calls succeed.
    auto step = [&](int result) {
        if (result == GIF_ERROR)
            ok = false;
        return ok;
    };
    // GIF89 is needed for the application and graphics control extensions written below.
    EGifSetGifVersion(gif, true);
    step(EGifPutScreenDesc(gif, kFrameArea, kFrameArea, 8, 0, map.get()));
    // Loop for ever.
    static const GifByteType kLoopName[] = "NETSCAPE2.0";
    static const GifByteType kLoopForever[] = {1, 0, 0};
    if (ok) {
        step(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE));
        step(EGifPutExtensionBlock(gif, 11, kLoopName));
        step(EGifPutExtensionBlock(gif, 3, kLoopForever));
        step(EGifPutExtensionTrailer(gif));
    }
    // The control block is encoded once into controlBytes and reused for every frame; the delay is
    // delayMs / 10 clamped to 2..65535, so 250 ms gives 25 and 5 ms gives 0, raised to 2.
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    // GIF counts in hundredths of a second.
    control.DelayTime = static_cast<int>(std::clamp(what.delayMs / 10u, 2u, 65535u));
    GifByteType controlBytes[4];
    EGifGCBToExtension(&control, controlBytes);

    const int left = frameAreaLeft(what.satelliteType);
    // One output row, because GIF rows go top first while frames are stored bottom line first.
    std::vector<GifPixelType> line(kFrameArea);
    for (const auto* frame : frames) {
        if (!ok)
            break;
        step(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, controlBytes));
        step(EGifPutImageDesc(gif, 0, 0, kFrameArea, kFrameArea, false, nullptr));
        for (int y = 0; y < kFrameArea && ok; ++y) {
            const std::size_t row = static_cast<std::size_t>(kFrameLines - 1 - y) * kFrameWidth;
            std::copy_n(frame->begin() + static_cast<std::ptrdiff_t>(row + left), kFrameArea,
                        line.begin());
            step(EGifPutLine(gif, line.data(), kFrameArea));
        }
    }
    // Read before closing, since EGifCloseFile releases gif; when a step had already failed, its
    // recorded error is reported instead of whatever closing returns.
    const int lastError = gif->Error;
    if (EGifCloseFile(gif, &code) == GIF_ERROR && ok) {
        ok = false;
    } else if (!ok) {
        code = lastError;
    }
    if (!ok)
        return fail(gifError(code));
    QString why;
    // Only a complete file ever reaches path.
    if (!platform::writeFileAtomically(path, std::span<const std::uint8_t>(bytes), &why))
        return fail(why);
    return static_cast<int>(frames.size());
}

} // namespace anim
