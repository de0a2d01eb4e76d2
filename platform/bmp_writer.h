#pragma once
// Windows bitmap files, written byte by byte. The 8-bit form carries the view's
// 256-entry colour table so that an exported picture looks as it does on screen;
// the 24-bit form holds window snapshots.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// One colour-table entry in the bitmap's own order: blue, green, red, reserved.
struct BmpColour {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;
};
using BmpColourTable = std::array<BmpColour, 256>;

BmpColourTable greyColourTable();

struct Bmp8Layout {
    int width = 0;
    int height = 0;
    std::int32_t pixelsPerMetre = 2834;
    std::uint32_t coloursUsed = 256;
};

// The 14-byte file header, 40-byte information header and colour table of an
// 8-bit bitmap (1078 bytes); pixel rows, bottom row first, follow.
std::vector<std::uint8_t> bmp8Header(const Bmp8Layout& layout, const BmpColourTable& colours);

// A whole 8-bit bitmap. rows holds height rows of width bytes, bottom row first;
// rows are padded to a multiple of four bytes as the format requires.
std::vector<std::uint8_t> encodeBmp8(const Bmp8Layout& layout, const BmpColourTable& colours,
                                     std::span<const std::uint8_t> rows);

// A whole 24-bit bitmap: bgr holds height rows of width * 3 bytes (blue, green,
// red), bottom row first. Snapshots round their width down to a multiple of four
// beforehand, so no row padding is ever needed there; other widths are padded.
std::vector<std::uint8_t> encodeBmp24(int width, int height, std::span<const std::uint8_t> bgr,
                                      std::int32_t pixelsPerMetre = 2880);

} // namespace platform
