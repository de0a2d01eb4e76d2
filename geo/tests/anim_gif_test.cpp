/*
 * Checks animated GIF export by reading the written file back with giflib. Frames are stored
 * bottom line first and kFrameWidth bytes wide. Export writes them as 800 x 800 images, top line
 * first, cut from a column that depends on the satellite type. Missing frames are skipped and the
 * number written is returned, or -1 with no file when nothing is left to write.
 */
#include "geo/anim_gif.h"
#include "geo/anim_sequence.h"

#include <QFile>
#include <QTemporaryDir>

#include <gif_lib.h>
#include <gtest/gtest.h>

namespace {

// A frame, bottom line first, whose pixel at picture row y (from the top) and
// column x is f(x, y).
template <typename F> std::vector<std::uint8_t> frameOf(F f) {
    std::vector<std::uint8_t> frame(anim::kFrameBytes);
    for (int y = 0; y < anim::kFrameLines; ++y)
        for (int x = 0; x < anim::kFrameWidth; ++x)
            frame[static_cast<std::size_t>(anim::kFrameLines - 1 - y) * anim::kFrameWidth +
                  static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(f(x, y));
    return frame;
}

} // namespace

TEST(AnimGif, ExportDecodesBackToTheFramesPaletteAndDelay) {
    struct Case {
        int satelliteType;
        int left;
    } cases[] = {{0, 0}, {1, 40}, {2, 0}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const auto a = frameOf([](int x, int y) { return (x + 3 * y) & 0xFF; });
        const auto b = frameOf([](int x, int y) { return (x * y) & 0xFF; });
        anim::GifExport what;
        // The null entry is left out, so two images come back, not three.
        what.frames = {&a, nullptr, &b}; // a missing frame is left out
        what.satelliteType = c.satelliteType;
        // Colours are 0xAARRGGBB. Entry i has red i, green 255 - i and blue i / 2, so a swapped or
        // shifted channel shows up at entries 0, 1, 77 or 255.
        for (int i = 0; i < 256; ++i)
            what.colours[static_cast<std::size_t>(i)] =
                0xFF000000u | (static_cast<std::uint32_t>(i) << 16) |
                (static_cast<std::uint32_t>(255 - i) << 8) | static_cast<std::uint32_t>(i / 2);
        what.delayMs = 333;
        const QString path = dir.filePath("out.gif");
        QString error;
        ASSERT_EQ(anim::writeAnimatedGif(path, what, &error), 2) << error.toStdString();

        int code = 0;
        GifFileType* gif = DGifOpenFileName(QFile::encodeName(path).constData(), &code);
        ASSERT_NE(gif, nullptr);
        ASSERT_EQ(DGifSlurp(gif), GIF_OK);
        EXPECT_EQ(gif->SWidth, 800);
        EXPECT_EQ(gif->SHeight, 800);
        ASSERT_EQ(gif->ImageCount, 2);
        ASSERT_NE(gif->SColorMap, nullptr);
        ASSERT_EQ(gif->SColorMap->ColorCount, 256);
        for (int i : {0, 1, 77, 255}) {
            EXPECT_EQ(gif->SColorMap->Colors[i].Red, i);
            EXPECT_EQ(gif->SColorMap->Colors[i].Green, 255 - i);
            EXPECT_EQ(gif->SColorMap->Colors[i].Blue, i / 2);
        }
        const std::vector<std::uint8_t>* sources[] = {&a, &b};
        for (int k = 0; k < 2; ++k) {
            const SavedImage& image = gif->SavedImages[k];
            ASSERT_EQ(image.ImageDesc.Width, 800);
            ASSERT_EQ(image.ImageDesc.Height, 800);
            GraphicsControlBlock control;
            ASSERT_EQ(DGifSavedExtensionToGCB(gif, k, &control), GIF_OK);
            // GIF delays count hundredths of a second, so 333 ms is stored as 33.
            EXPECT_EQ(control.DelayTime, 33);
            int wrong = 0;
            for (int y = 0; y < 800; ++y)
                for (int x = 0; x < 800; ++x) {
                    // Row y of the GIF, counted from the top, must equal buffer row kFrameLines -
                    // 1 - y, shifted right by the type's crop column.
                    const std::size_t src =
                        static_cast<std::size_t>(anim::kFrameLines - 1 - y) * anim::kFrameWidth +
                        static_cast<std::size_t>(x + c.left);
                    wrong += image.RasterBits[y * 800 + x] != (*sources[k])[src];
                }
            EXPECT_EQ(wrong, 0) << "frame " << k << " type " << c.satelliteType;
        }
        DGifCloseFile(gif, &code);
    }
}

TEST(AnimGif, NothingToExportIsAnErrorAndLeavesNoFile) {
    QTemporaryDir dir;
    anim::GifExport what;
    what.frames = {nullptr};
    QString error;
    // A list holding only a missing frame leaves nothing to write, so the call returns -1, fills
    // in a reason and creates no file.
    EXPECT_EQ(anim::writeAnimatedGif(dir.filePath("x.gif"), what, &error), -1);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath("x.gif")));
}
