#pragma once
// The filters of the Process menu: smoothing, edge enhancement and the median,
// each over the 3 x 3 neighbourhood of every pixel but the border, and the turn
// of a picture by 180 degrees. They rewrite the pixels in place; window-free, so
// the picture windows and halvex-tool run the same arithmetic.

#include <array>
#include <cstdint>
#include <functional>
#include <span>

namespace imaging {

enum class PictureFilter { Smooth, EdgeEnhance, Median };

// Lines done out of the lines to do.
using FilterProgress = std::function<void(int done, int total)>;

// Every output is computed from unfiltered neighbours (a window of three
// original lines moves down the picture); the first and last line and column
// keep their values. Nothing happens to pictures narrower or lower than 3, or
// when pixels holds fewer than width * height bytes.
void applyFilter(PictureFilter filter, std::span<std::uint8_t> pixels, int width, int height,
                 const FilterProgress& progress = {});

// The output of one filter for a neighbourhood: c the centre, n its eight
// neighbours.
int filterOutput(PictureFilter filter, int centre, const std::array<int, 8>& neighbours);

// Turns a picture of width * height bytes through 180 degrees (byte k and byte
// size - 1 - k change places), line pair by line pair.
void rotate180(std::span<std::uint8_t> pixels, int width, int height,
               const FilterProgress& progress = {});

} // namespace imaging
