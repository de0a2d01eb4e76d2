#include "imaging/relief.h"

#include <gtest/gtest.h>

using namespace imaging;

namespace {

constexpr int kW = 8;
constexpr int kH = 40;

// Picture row y (from the top) at column x, bottom-up storage.
std::uint8_t& at(std::vector<std::uint8_t>& p, int x, int y) {
    return p[static_cast<std::size_t>(kH - 1 - y) * kW + static_cast<std::size_t>(x)];
}

} // namespace

TEST(Relief, FlatPictureMovesDownFifteenRows) {
    std::vector<std::uint8_t> zeros(kW * kH, 0);
    const auto out0 = reliefRows(zeros, kW, kH, kH, 0, kH);
    EXPECT_EQ(out0, std::vector<std::uint8_t>(kW * kH, 0));

    // Values below 16 do not rise: every line shows 15 rows lower.
    std::vector<std::uint8_t> flat(kW * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            at(flat, x, y) = static_cast<std::uint8_t>(y % 16);
    const auto out = reliefRows(flat, kW, kH, kH, 0, kH);
    for (int r = 0; r < kH; ++r)
        EXPECT_EQ(out[static_cast<std::size_t>(r) * kW], r < 15 ? 0 : (r - 15) % 16) << r;
}

TEST(Relief, BrightestPixelRisesFifteenRows) {
    std::vector<std::uint8_t> p(kW * kH, 0);
    at(p, 3, 20) = 255;
    const auto out = reliefRows(p, kW, kH, kH, 0, kH);
    // Drawn at its own row (20 - 15 + 15 = 20) and down to row 35, where it
    // stands on its place moved down 15.
    for (int r = 0; r < kH; ++r)
        EXPECT_EQ(out[static_cast<std::size_t>(r) * kW + 3], (r >= 20 && r <= 35) ? 255 : 0) << r;
    EXPECT_EQ(out[20 * kW + 2], 0);
}

TEST(Relief, ZoomedRowsAndWindowsPastThePicture) {
    std::vector<std::uint8_t> p(kW * kH, 0);
    for (int x = 0; x < kW; ++x)
        at(p, x, 0) = 5;
    // Doubled height: line 0 fills zoomed rows 0 and 1, shown at rows 15 and 16.
    const auto out = reliefRows(p, kW, kH, 2 * kH, 10, 10);
    EXPECT_EQ(out[4 * kW], 0);
    EXPECT_EQ(out[5 * kW], 5);
    EXPECT_EQ(out[6 * kW], 5);
    EXPECT_EQ(out[7 * kW], 0); // zoomed row 2 is line 1 again
    // Rows far past the picture are safe.
    EXPECT_NO_FATAL_FAILURE(reliefRows(p, kW, kH, kH, 1000, 5));
}
