/*
 * filterOutput gives the result of one 3 x 3 neighbourhood. applyFilter moves a ring buffer of
 * three original lines down the picture and writes the results in place. rotate180 swaps each byte
 * with its mirror. Both callers of the progress callback report it once per line or line pair.
 */
#include "image_filters.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace imaging {

int filterOutput(PictureFilter filter, int centre, const std::array<int, 8>& n) {
    switch (filter) {
    case PictureFilter::Smooth: {
        int sum = centre;
        for (int v : n)
            sum += v;
        // The mean truncates, so a neighbourhood sum of 1000 gives 111.
        return sum / 9;
    }
    case PictureFilter::EdgeEnhance: {
        int sum = 0;
        for (int v : n)
            sum += v;
        // A flat area keeps its value: nine pixels of 100 give 900 - 800 = 100. Strong edges are
        // capped at 255.
        return std::min(255, std::abs(9 * centre - sum));
    }
    case PictureFilter::Median: {
        // The fifth smallest of nine: take the smallest five times over.
        std::array<int, 9> values{centre, n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7]};
        int taken = 0;
        for (int round = 0; round < 5; ++round) {
            auto smallest = std::min_element(values.begin(), values.end());
            // The taken value is overwritten with 255, the largest a pixel can hold, so it is not
            // picked again; after five rounds, taken is the fifth smallest.
            taken = *smallest;
            *smallest = 255;
        }
        return taken;
    }
    }
    return centre;
}

void applyFilter(PictureFilter filter, std::span<std::uint8_t> pixels, int width, int height,
                 const FilterProgress& progress) {
    if (width < 3 || height < 3 ||
        pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return;
    const auto w = static_cast<std::size_t>(width);
    // Three unfiltered lines: above, this one and below.
    std::vector<std::uint8_t> window(3 * w);
    std::memcpy(window.data(), pixels.data(), 3 * w);
    for (int y = 1; y <= height - 2; ++y) {
        // Line y always sits in slot y % 3, so for y = 1 the up, middle and down lines are slots
        // 0, 1 and 2.
        const std::uint8_t* up = window.data() + ((y - 1) % 3) * w;
        const std::uint8_t* mid = window.data() + (y % 3) * w;
        const std::uint8_t* down = window.data() + ((y + 1) % 3) * w;
        // Results go to the picture while neighbours are read from the window, so no output feeds
        // a later neighbourhood.
        std::uint8_t* out = pixels.data() + static_cast<std::size_t>(y) * w;
        for (std::size_t x = 1; x + 1 < w; ++x) {
            const std::array<int, 8> n{up[x - 1],  up[x],       up[x + 1],  mid[x - 1],
                                       mid[x + 1], down[x - 1], down[x],    down[x + 1]};
            out[x] = static_cast<std::uint8_t>(filterOutput(filter, mid[x], n));
        }
        // The line two below is still unfiltered: it replaces the line above.
        if (y + 2 < height)
            std::memcpy(window.data() + ((y + 2) % 3) * w,
                        pixels.data() + static_cast<std::size_t>(y + 2) * w, w);
        if (progress)
            progress(y, height - 2);
    }
}

void rotate180(std::span<std::uint8_t> pixels, int width, int height,
               const FilterProgress& progress) {
    if (width <= 0 || height <= 0)
        return;
    const auto w = static_cast<std::size_t>(width);
    const std::size_t size = w * static_cast<std::size_t>(height);
    if (pixels.size() < size)
        return;
    const int pairs = height / 2;
    for (int line = 0; line < pairs; ++line) {
        for (std::size_t i = 0; i < w; ++i) {
            const std::size_t k = static_cast<std::size_t>(line) * w + i;
            // Width 4 and height 3 give size 12, so byte 0 swaps with byte 11. With one pair,
            // bytes 4 to 7 of the middle line are then reversed.
            std::swap(pixels[k], pixels[size - 1 - k]);
        }
        if (progress)
            progress(line + 1, pairs);
    }
    // The middle line of an odd height turns about its own centre.
    if (height % 2 != 0)
        std::reverse(pixels.begin() + static_cast<std::ptrdiff_t>(pairs * w),
                     pixels.begin() + static_cast<std::ptrdiff_t>((pairs + 1) * w));
}

} // namespace imaging
