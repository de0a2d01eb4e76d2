#include "imaging/view_geometry.h"

#include <gtest/gtest.h>

using namespace imaging;

TEST(ViewGeometry, ZoomSizes) {
    ViewGeometry g(840, 800);
    const int widths[] = {420, 840, 1680, 3360};
    const int heights[] = {400, 800, 1600, 3200};
    for (int z = 0; z < 4; ++z) {
        EXPECT_EQ(g.zoomedWidth(z), widths[z]);
        EXPECT_EQ(g.zoomedHeight(z), heights[z]);
    }
    g.setZoom(7);
    EXPECT_EQ(g.zoom(), 3);
    EXPECT_EQ(ViewGeometry(1040, 800).zoomedWidth(0), 520);
}

TEST(ViewGeometry, WindowToPicture) {
    ViewGeometry g(840, 800);
    // Half size, unscrolled and filling the window: (210, 200) is the centre.
    EXPECT_EQ(g.windowToPicture({210, 200}, {0, 0}, 420, 400), (Point{420, 400}));
    // Centred in a larger window.
    EXPECT_EQ(g.leftMargin(620), 100);
    EXPECT_EQ(g.topMargin(300), 0);
    EXPECT_EQ(g.windowToPicture({100, 0}, {0, 0}, 620, 300), (Point{0, 0}));
    EXPECT_FALSE(g.contains(g.windowToPicture({99, 0}, {0, 0}, 620, 300)));
    // Fourfold and scrolled.
    g.setZoom(3);
    EXPECT_EQ(g.windowToPicture({10, 20}, {400, 800}, 500, 500), (Point{102, 205}));
    // One window pixel left of the picture is outside, even at fourfold.
    EXPECT_EQ(g.windowToPicture({-1, 0}, {0, 0}, 500, 500).x, -1);
    EXPECT_TRUE(g.contains({839, 799}));
    EXPECT_FALSE(g.contains({840, 0}));
}

TEST(Transect, SamplesAlongTheLine) {
    const auto s = transectSamples({0, 0}, {400, 800}, [](int x, int y) { return x * 1000 + y; });
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[1], 1 * 1000 + 2);
    EXPECT_EQ(s[399], 399 * 1000 + 798);
}
