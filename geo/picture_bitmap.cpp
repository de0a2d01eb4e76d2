/*
 * Encodes a picture as an 8-bit bitmap by passing its size, pixels and colour table to the
 * platform encoder, and writes byte buffers through the platform's atomic file writer.
 */
#include "picture_bitmap.h"

#include "platform/file_io.h"

namespace geodoc {

std::vector<std::uint8_t> encodePictureBitmap(const GeoPicture& picture,
                                              const platform::BmpColourTable& colours) {
    platform::Bmp8Layout layout;
    layout.width = picture.width();
    layout.height = picture.height();
    return platform::encodeBmp8(layout, colours, picture.pixels());
}

bool writeWholeFile(const QString& path, const std::vector<std::uint8_t>& bytes, QString* error) {
    return platform::writeFileAtomically(path, bytes, error);
}

} // namespace geodoc
