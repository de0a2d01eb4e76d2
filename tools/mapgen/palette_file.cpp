/*
 * Converts a Palette to and from its 1024-byte file form, four bytes per entry in entry order.
 */
#include "palette_file.h"

namespace mapgen {

std::vector<std::uint8_t> encodePalette(const Palette& palette) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(kPaletteFileSize);
    for (const auto& e : palette) {
        bytes.push_back(e.red);
        bytes.push_back(e.green);
        bytes.push_back(e.blue);
        bytes.push_back(e.transition ? 1 : 0);
    }
    return bytes;
}

std::optional<Palette> decodePalette(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kPaletteFileSize)
        return std::nullopt;
    Palette palette;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // Any non-zero fourth byte reads as a transition, while encoding writes only 0 or 1.
        palette[i] = {bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3] != 0};
    }
    return palette;
}

} // namespace mapgen
