#pragma once
// The 3D relief display: each pixel rises (value >> 4) rows, 0 to 15, above its
// place, and the whole picture is moved down 15 rows so the highest cloud tops
// still fit. Pixels further down the picture are drawn later and hide those
// behind them, as a landscape seen from the south.

#include <cstdint>
#include <span>
#include <vector>

namespace imaging {

inline constexpr int kReliefRise = 15;

// Window rows firstRow .. firstRow + rowCount - 1 of the relief, counted from
// the top of the zoomed picture (zoomedHeight rows high), each pictureWidth
// values wide (the caller stretches them across the zoomed width). pixels holds
// the picture bottom-up. Rows come out top row first.
std::vector<std::uint8_t> reliefRows(std::span<const std::uint8_t> pixelsBottomUp, int width,
                                     int height, int zoomedHeight, int firstRow, int rowCount);

} // namespace imaging
