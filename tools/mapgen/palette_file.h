#pragma once
// Palette files (.PLT): exactly 1024 bytes, 256 records of red, green, blue and a
// transition flag, record i describing pixel value i.
//
// Thread: value types.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace mapgen {

struct PaletteEntry {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool transition = false;
};
using Palette = std::array<PaletteEntry, 256>;

constexpr std::size_t kPaletteFileSize = 1024;

std::vector<std::uint8_t> encodePalette(const Palette& palette);
std::optional<Palette> decodePalette(std::span<const std::uint8_t> bytes);

} // namespace mapgen
