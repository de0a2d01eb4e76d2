/*
 * Names, encodes and decodes radiofax pictures as 8-bit greyscale PNG through libpng, keeping a
 * title and a comment as text chunks. encodeFaxPng builds the comment from the picture's settings
 * and passes the rows to encodeGreyPng, and saveFaxPicture writes that result as a new .png file.
 * loadFaxPng goes the other way, from a file on disk. Both directions route libpng's I/O through
 * callbacks on memory: appendToVector for output and readFromCursor over the loaded bytes for
 * input. Both recover from libpng errors through setjmp, destroying the libpng structures before
 * returning empty.
 */
#include "fax_picture_file.h"

#include "platform/file_io.h"

#include <QFile>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

namespace fax {

namespace {

constexpr int kWidestPicture = 4000;
constexpr std::size_t kLongestText = 1000;

// This is the libpng write callback: each block of encoded output is appended to the vector
// registered with png_set_write_fn.
void appendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void noFlush(png_structp) {}

struct ReadCursor {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
};

// A read past the end calls png_error, which does not return. It jumps back to the setjmp in
// loadFaxPng, which reports the PNG as damaged.
void readFromCursor(png_structp png, png_bytep out, png_size_t length) {
    auto* cursor = static_cast<ReadCursor*>(png_get_io_ptr(png));
    if (length > cursor->size - cursor->at)
        png_error(png, "the file ends early");
    std::memcpy(out, cursor->data + cursor->at, length);
    cursor->at += length;
}

} // namespace

QString faxPictureName(const QDateTime& startedUtc, const QString& label) {
    // The name is the cleaned label, an underscore, and the UTC start as yyyyMMdd_HHmm. The time
    // is converted to UTC first, whatever zone it carries.
    const QString stamp = startedUtc.toUTC().toString(QStringLiteral("yyyyMMdd_HHmm"));
    const QString prefix = platform::safeFileName(label.trimmed(), QStringLiteral("FAX"));
    return prefix + QLatin1Char('_') + stamp;
}

std::vector<std::uint8_t> encodeGreyPng(int width, std::span<const std::uint8_t> pixels,
                                        const FaxPngText& text) {
    std::vector<std::uint8_t> out;
    if (width <= 0 || pixels.size() < static_cast<std::size_t>(width))
        return out;
    // Only whole lines are kept: 1810 bytes at width 900 give 2 lines, and the last 10 bytes are
    // not written.
    const std::size_t lines = pixels.size() / static_cast<std::size_t>(width);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return out;
    png_infop info = png_create_info_struct(png);
    // setjmp returns again, non-zero, when libpng raises an error while writing. The partial
    // output is then dropped and an empty vector returned.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return {};
    }
    png_set_write_fn(png, &out, appendToVector, noFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(lines), 8,
                 PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // These byte arrays back the text pointers handed to libpng and stay alive until the info is
    // written.
    const QByteArray titleText = text.title.toUtf8();
    const QByteArray comment = text.comment.toUtf8();
    png_text texts[2] = {};
    int count = 0;
    if (!titleText.isEmpty()) {
        texts[count].compression = PNG_TEXT_COMPRESSION_NONE;
        texts[count].key = const_cast<char*>("Title");
        texts[count].text = const_cast<char*>(titleText.constData());
        ++count;
    }
    if (!comment.isEmpty()) {
        texts[count].compression = PNG_TEXT_COMPRESSION_NONE;
        texts[count].key = const_cast<char*>("Comment");
        texts[count].text = const_cast<char*>(comment.constData());
        ++count;
    }
    if (count > 0)
        png_set_text(png, info, texts, count);
    png_write_info(png, info);
    for (std::size_t y = 0; y < lines; ++y)
        png_write_row(png,
                      const_cast<png_bytep>(pixels.data() + y * static_cast<std::size_t>(width)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<std::uint8_t> encodeFaxPng(const audio::FaxPicture& picture, const QString& title) {
    if (picture.lines() <= 0)
        return {};
    const QString comment = QStringLiteral("radiofax, %1 lines a minute, IOC %2, %3")
                                .arg(picture.lpm)
                                .arg(picture.ioc)
                                .arg(QString::fromStdString(picture.describe()));
    // Only lines() * width bytes go out, so pixels must hold at least that many.
    const std::size_t bytes =
        static_cast<std::size_t>(picture.lines()) * static_cast<std::size_t>(picture.width);
    return encodeGreyPng(picture.width, std::span(picture.pixels).first(bytes), {title, comment});
}

QString saveFaxPicture(const QString& directory, const QString& name,
                       const audio::FaxPicture& picture, QString* error) {
    // The name serves both as the PNG title and, after cleaning, as the file name.
    const std::vector<std::uint8_t> bytes = encodeFaxPng(picture, name);
    if (bytes.empty()) {
        if (error)
            *error = QStringLiteral("the picture has no lines");
        return {};
    }
    return platform::writeNewFile(directory, platform::safeFileName(name, QStringLiteral("FAX")),
                                  QStringLiteral(".png"), bytes, error);
}

std::optional<audio::FaxPicture> loadFaxPng(const QString& path, QString* error, FaxPngText* text) {
    auto failed = [&](const QString& why) -> std::optional<audio::FaxPicture> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QFile file;
    QString why;
    if (!platform::openRegularFile(path, file, &why))
        return failed(why);
    const QByteArray bytes = file.readAll();
    ReadCursor cursor{reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                      static_cast<std::size_t>(bytes.size()), 0};
    // The 8-byte PNG signature is checked before libpng is set up, so other files fail with a
    // plain message.
    if (cursor.size < 8 || png_sig_cmp(cursor.data, 0, 8) != 0)
        return failed(QStringLiteral("not a PNG file"));
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return failed(QStringLiteral("out of memory"));
    png_infop info = png_create_info_struct(png);
    audio::FaxPicture picture;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        return failed(QStringLiteral("the PNG is damaged"));
    }
    png_set_read_fn(png, &cursor, readFromCursor);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // These checks make each row exactly width bytes, so the width * height buffer below matches
    // what png_read_row writes.
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_GRAY || png_get_bit_depth(png, info) != 8 ||
        width == 0 || height == 0 || width > kWidestPicture || height > audio::kFaxMostLines ||
        png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
        png_destroy_read_struct(&png, &info, nullptr);
        return failed(QStringLiteral("not an 8-bit grey picture of a size a fax has"));
    }
    if (text) {
        *text = {};
        png_textp texts = nullptr;
        const int count = png_get_text(png, info, &texts, nullptr);
        for (int k = 0; texts && k < count; ++k) {
            if (!texts[k].key || !texts[k].text)
                continue;
            // Only what a reader can take in; a text is never longer than its field.
            const QString value = QString::fromUtf8(
                texts[k].text,
                static_cast<qsizetype>(std::min<std::size_t>(texts[k].text_length, kLongestText)));
            if (std::strcmp(texts[k].key, "Title") == 0)
                text->title = value;
            else if (std::strcmp(texts[k].key, "Comment") == 0)
                text->comment = value;
        }
    }
    picture.width = static_cast<int>(width);
    // Widths above 1200 are taken as the wide IOC, and 1200 and below as the narrow one.
    picture.ioc = picture.width > 1200 ? audio::kFaxIocWide : audio::kFaxIocNarrow;
    picture.pixels.resize(static_cast<std::size_t>(width) * height);
    for (png_uint_32 y = 0; y < height; ++y)
        png_read_row(png, picture.pixels.data() + static_cast<std::size_t>(y) * width, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    // A loaded picture is marked as ended by a stop tone.
    picture.ending = audio::FaxEnding::StopTone;
    return picture;
}

} // namespace fax
