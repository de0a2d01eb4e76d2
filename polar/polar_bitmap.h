#pragma once
// A polar picture as an 8-bit Windows bitmap: line-width pixels by line-count
// rows with the view's 256 colours, 1078 + lines x width bytes (every polar width
// is a multiple of four, so rows need no padding). Rows go out bottom row of the
// displayed picture first, each as held in memory.

#include "polar_picture.h"

#include "platform/bmp_writer.h"

#include <cstdint>
#include <vector>

namespace polar {

constexpr std::size_t kBitmapHeaderBytes = 1078;

std::vector<std::uint8_t> encodePolarBitmap(const PolarPicture& picture,
                                            const platform::BmpColourTable& colours);

} // namespace polar
