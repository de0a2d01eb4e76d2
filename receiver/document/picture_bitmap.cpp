/*
 * Turns a picture's pixels into an 8-bit BMP of the fixed picture size with the given colour
 * table, and writes a byte buffer to disk through QSaveFile, so the target file changes only if
 * every step succeeds.
 */
#include "picture_bitmap.h"

#include <QSaveFile>

namespace geodoc {

std::vector<std::uint8_t> encodePictureBitmap(const GeoPicture& picture,
                                              const platform::BmpColourTable& colours) {
    platform::Bmp8Layout layout;
    layout.width = kPictureWidth;
    layout.height = kPictureHeight;
    return platform::encodeBmp8(layout, colours, picture.pixels());
}

bool writeWholeFile(const QString& path, const std::vector<std::uint8_t>& bytes, QString* error) {
    QSaveFile file(path);
    // A short write fails like an open or commit error; the uncommitted temporary is then
    // discarded and the existing file stays as it was.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !file.commit()) {
        // The error text is optional: a null pointer only drops the message.
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace geodoc
