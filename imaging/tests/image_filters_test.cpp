// The Process menu's filters against small pictures worked by hand: the
// border stays, every output comes from unfiltered neighbours, the arithmetic
// truncates and clips as it should.

#include "imaging/image_filters.h"

#include <gtest/gtest.h>

#include <vector>

using namespace imaging;

namespace {

// 4 x 4, rows one after the other.
std::vector<std::uint8_t> picture() {
    return {10, 20, 30, 40,   //
            50, 0, 255, 60,   //
            70, 250, 5, 80,   //
            90, 100, 110, 120};
}

} // namespace

TEST(ImageFilters, SmoothAndEdgeEnhanceOnAWorkedPicture) {
    auto p = picture();
    applyFilter(PictureFilter::Smooth, p, 4, 4);
    // Inner pixels only, each from the original neighbourhood:
    // (1,1): 10+20+30+50+0+255+70+250+5 = 690 / 9 = 76 (truncated)
    // (2,1): 20+30+40+0+255+60+250+5+80 = 740 / 9 = 82
    // (1,2): 50+0+255+70+250+5+90+100+110 = 930 / 9 = 103
    // (2,2): 0+255+60+250+5+80+100+110+120 = 980 / 9 = 108
    const std::vector<std::uint8_t> smooth{10, 20, 30, 40, 50, 76, 82, 60, 70, 103, 108, 80, 90, 100, 110, 120};
    EXPECT_EQ(p, smooth);

    p = picture();
    applyFilter(PictureFilter::EdgeEnhance, p, 4, 4);
    // (1,1): |0 - 690| = 690 -> 255; (2,1): |9*255 - 485| = 1810 -> 255;
    // (1,2): |9*250 - 680| = 1570 -> 255; (2,2): |45 - 975| = 930 -> 255.
    // A flat neighbourhood keeps its value (9c - 8c).
    EXPECT_EQ(p[5], 255);
    EXPECT_EQ(p[10], 255);
    std::vector<std::uint8_t> flat(9, 77);
    applyFilter(PictureFilter::EdgeEnhance, flat, 3, 3);
    EXPECT_EQ(flat[4], 77);
    std::vector<std::uint8_t> dot{1, 1, 1, 1, 9, 1, 1, 1, 1};
    applyFilter(PictureFilter::EdgeEnhance, dot, 3, 3);
    EXPECT_EQ(dot[4], 73); // 81 - 8
    EXPECT_EQ(dot[0], 1);
}

TEST(ImageFilters, MedianRemovesSaltAndPepperAndKeepsAStepEdge) {
    // 6 x 5: left half 40, right half 200, one white and one black speck.
    std::vector<std::uint8_t> p(30);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            p[static_cast<std::size_t>(y * 6 + x)] = x < 3 ? 40 : 200;
    p[1 * 6 + 1] = 255;
    p[3 * 6 + 4] = 0;
    applyFilter(PictureFilter::Median, p, 6, 5);
    for (int y = 1; y < 4; ++y)
        for (int x = 1; x < 5; ++x)
            EXPECT_EQ(p[static_cast<std::size_t>(y * 6 + x)], x < 3 ? 40 : 200) << x << "," << y;
    EXPECT_EQ(filterOutput(PictureFilter::Median, 9, {1, 2, 3, 4, 5, 6, 7, 8}), 5);
    // Too small or too short a buffer: untouched.
    std::vector<std::uint8_t> thin{1, 200, 3, 4};
    applyFilter(PictureFilter::Median, thin, 2, 2);
    EXPECT_EQ(thin, (std::vector<std::uint8_t>{1, 200, 3, 4}));
}

TEST(ImageFilters, TurningTwiceRestoresThePicture) {
    for (const int height : {4, 5}) {
        std::vector<std::uint8_t> p(static_cast<std::size_t>(3 * height));
        for (std::size_t i = 0; i < p.size(); ++i)
            p[i] = static_cast<std::uint8_t>(i * 7);
        const auto original = p;
        int calls = 0;
        rotate180(p, 3, height, [&](int, int) { ++calls; });
        EXPECT_EQ(calls, height / 2);
        EXPECT_EQ(p.front(), original.back());
        EXPECT_EQ(p[p.size() / 2], original[original.size() - 1 - p.size() / 2]);
        rotate180(p, 3, height);
        EXPECT_EQ(p, original);
    }
}
