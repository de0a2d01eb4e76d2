#include "dat_file.h"

#include "picture_bitmap.h"

#include "platform/byte_io.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace geodoc {

namespace {

constexpr std::size_t kNameField = 80;
constexpr std::size_t kTitleField = 40;
constexpr std::size_t kOldestLineBytes = 640;
// Trailer-less files carry no name; this one tells the user so.
constexpr const char* kUnnamed = "XXXX";

// Text of a fixed field cut short by the end of the file: what is there, up to
// its NUL.
std::string partialText(std::span<const std::uint8_t> bytes) {
    const auto* begin = reinterpret_cast<const char*>(bytes.data());
    return std::string(begin, strnlen(begin, bytes.size()));
}

// Lines of 840 bytes, top line first, as far as the bytes go.
void readPixelArea(std::span<const std::uint8_t> bytes, GeoPicture& picture) {
    picture.clearPixels();
    const std::size_t available = std::min(bytes.size(), kDatPixelBytes);
    // A picture of another height (a chart) takes what fits.
    const int lines = std::min(kPictureHeight, picture.height());
    for (int line = 0; line < lines; ++line) {
        const std::size_t start = static_cast<std::size_t>(line) * kPictureWidth;
        if (start >= available)
            break;
        const std::size_t count = std::min<std::size_t>(kPictureWidth, available - start);
        auto row = picture.bufferRow(picture.height() - 1 - line);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                    std::min<std::size_t>(count, row.size()), row.begin());
    }
}

// The oldest form sampled 640 points a line; its first 600 hold the picture and
// are stretched to 840 by repeating every fifth source pixel twice (7 out of 5).
void readOldestPixelArea(std::span<const std::uint8_t> bytes, GeoPicture& picture) {
    const int lines = std::min(kPictureHeight, picture.height());
    for (int line = 0; line < lines; ++line) {
        const auto in =
            bytes.subspan(static_cast<std::size_t>(line) * kOldestLineBytes, kOldestLineBytes);
        auto row = picture.bufferRow(picture.height() - 1 - line);
        const int columns = std::min(kPictureWidth, static_cast<int>(row.size()));
        for (int k = 0; k < columns; ++k)
            row[static_cast<std::size_t>(k)] = in[static_cast<std::size_t>((5 * k) / 7)];
    }
}

void readTrailer(std::span<const std::uint8_t> trailer, GeoPicture& picture) {
    if (trailer.size() >= kNameField)
        picture.setName(partialText(trailer.first(kNameField)));
    else
        picture.setName(partialText(trailer));

    platform::ByteReader r(trailer);
    r.skip(kNameField);
    const std::int16_t overlay = r.readI16le();
    const std::int16_t type = r.readI16le();
    picture.setOverlayFlag(overlay);
    picture.setSatelliteType(type);
    // A title cut short by the end of the file is dropped whole: half a date is
    // worse than none.
    picture.setTitle(r.remaining() >= kTitleField ? r.readFixedText(kTitleField) : std::string());
}

} // namespace

DatForm decodeDat(std::span<const std::uint8_t> bytes, GeoPicture& picture) {
    if (bytes.size() == kDatOldestBytes) {
        readOldestPixelArea(bytes, picture);
    } else {
        readPixelArea(bytes, picture);
    }
    if (bytes.size() > kDatPixelBytes) {
        readTrailer(bytes.subspan(kDatTrailerOffset), picture);
        return DatForm::Current;
    }
    picture.setName(kUnnamed);
    picture.setOverlayFlag(0);
    picture.setSatelliteType(kMeteosat);
    if (bytes.size() == kDatPixelBytes)
        return DatForm::PixelsOnly;
    return bytes.size() == kDatOldestBytes ? DatForm::Oldest : DatForm::Short;
}

std::vector<std::uint8_t> encodeDat(const GeoPicture& picture) {
    platform::ByteWriter w;
    // The form holds 800 lines of 840; other pictures are cut or filled with black.
    const std::vector<std::uint8_t> blank(kPictureWidth, 0);
    for (int line = 0; line < kPictureHeight; ++line) {
        std::span<const std::uint8_t> row(blank);
        if (line < picture.height())
            row = picture.bufferRow(picture.height() - 1 - line);
        w.writeBytes(row.first(std::min<std::size_t>(row.size(), kPictureWidth)));
        if (row.size() < kPictureWidth)
            w.writeBytes(std::span<const std::uint8_t>(blank).first(kPictureWidth - row.size()));
    }
    w.writeFixedText(picture.name(), kNameField);
    w.writeI16le(static_cast<std::int16_t>(picture.overlayFlag()));
    w.writeI16le(static_cast<std::int16_t>(picture.satelliteType()));
    w.writeFixedText(picture.title(), kTitleField);
    return w.take();
}

bool readDatFile(const QString& path, GeoPicture& picture, DatForm* form, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // Bytes past the current form's end mean nothing; a huge file is not read whole.
    const QByteArray data = file.read(static_cast<qint64>(kDatFileBytes));
    if (data.isEmpty() && file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The form follows the file's length; a longer file is the current form.
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                        static_cast<std::size_t>(data.size()));
    const DatForm f = decodeDat(bytes, picture);
    if (form)
        *form = f;
    return true;
}

bool writeDatFile(const QString& path, const GeoPicture& picture, QString* error) {
    return writeWholeFile(path, encodeDat(picture), error);
}

} // namespace geodoc
