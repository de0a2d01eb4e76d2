#pragma once
// A geostationary picture as an 8-bit Windows bitmap of 673078 bytes: the
// stored pixel values with the view's 256-entry colour table, so that the file
// looks as the window does. The bitmap's rows run bottom-up, as the picture
// buffer does, so the rows go out in buffer order.

#include "geo_picture.h"

#include "platform/bmp_writer.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace geodoc {

inline constexpr std::size_t kPictureBitmapBytes = 673078;

std::vector<std::uint8_t> encodePictureBitmap(const GeoPicture& picture,
                                              const platform::BmpColourTable& colours);

// Writes bytes to path, replacing the file only once all of it is written.
bool writeWholeFile(const QString& path, const std::vector<std::uint8_t>& bytes,
                    QString* error = nullptr);

} // namespace geodoc
