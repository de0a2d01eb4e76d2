/*
 * Builds the relief window rows from a bottom-up 8-bit picture by letting the up to 16 zoomed rows
 * at and above each window row rise into it.
 */
#include "relief.h"

#include <algorithm>

namespace imaging {

std::vector<std::uint8_t> reliefRows(std::span<const std::uint8_t> pixelsBottomUp, int width,
                                     int height, int zoomedHeight, int firstRow, int rowCount) {
    const auto w = static_cast<std::size_t>(std::max(width, 0));
    std::vector<std::uint8_t> out(w * static_cast<std::size_t>(std::max(rowCount, 0)), 0);
    if (width <= 0 || height <= 0 || zoomedHeight <= 0 ||
        pixelsBottomUp.size() < w * static_cast<std::size_t>(height))
        return out;
    // One row of values that every window row starts from: whatever earlier
    // rows left where nothing new rises.
    std::vector<std::uint8_t> row(w, 0);
    for (int i = 0; i < rowCount; ++i) {
        const int r = firstRow + i;
        // A pixel of height h at zoomed row j covers window rows j + 15 - h to j + 15, so it
        // reaches row r when h >= j - r + 15. For r = 20 and j = 10 this needs h >= 5, a value of
        // 0x50 or more. Later j overwrite earlier ones.
        for (int j = std::max(r - kReliefRise, 0); j <= r; ++j) {
            if (j >= zoomedHeight)
                break;
            const int line = static_cast<int>((static_cast<long long>(j) * height) / zoomedHeight);
            const auto src =
                pixelsBottomUp.subspan(static_cast<std::size_t>(height - 1 - line) * w, w);
            const int needed = j - r + kReliefRise;
            for (std::size_t k = 0; k < w; ++k) {
                if ((src[k] >> 4) >= needed)
                    row[k] = src[k];
            }
        }
        std::copy(row.begin(), row.end(), out.begin() + static_cast<std::ptrdiff_t>(i * w));
    }
    return out;
}

} // namespace imaging
