#include "polar_bitmap.h"

#include <algorithm>

namespace polar {

std::vector<std::uint8_t> encodePolarBitmap(const PolarPicture& picture,
                                            const platform::BmpColourTable& colours) {
    const int lines = picture.lineCount();
    const auto width = static_cast<std::size_t>(picture.width());
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(lines) * width);
    for (int k = 0; k < lines; ++k) {
        // Bottom-up: a descending picture from its last line back to its first,
        // an ascending one from the bottom row upwards.
        const int r = picture.ascending() ? picture.height() - 1 - k : lines - 1 - k;
        const std::span<const std::uint8_t> row = picture.row(r);
        if (!row.empty())
            std::copy(row.begin(), row.end(), rows.begin() + static_cast<long>(k * width));
    }
    platform::Bmp8Layout layout;
    layout.width = static_cast<int>(width);
    layout.height = lines;
    return platform::encodeBmp8(layout, colours, rows);
}

} // namespace polar
