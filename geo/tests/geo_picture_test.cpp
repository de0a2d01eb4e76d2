#include "geo/geo_picture.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace geodoc;

namespace {

// Picture row y (from the top) holds the value y % 256 everywhere, except
// column x = 5, which holds 255.
GeoPicture rowsPicture() {
    GeoPicture p;
    for (int y = 0; y < kPictureHeight; ++y) {
        auto row = p.bufferRow(kPictureHeight - 1 - y);
        std::fill(row.begin(), row.end(), static_cast<std::uint8_t>(y % 256));
        row[5] = 255;
    }
    return p;
}

std::uint64_t total(const Histogram& h) {
    return std::accumulate(h.begin(), h.end(), std::uint64_t{0});
}

} // namespace

TEST(GeoPicture, WholeHistogramCountsEveryPixel) {
    GeoPicture p = rowsPicture();
    p.makeHistogram();
    EXPECT_FALSE(p.areaFlag());
    EXPECT_EQ(p.pixelCount(), kPictureBytes);
    EXPECT_EQ(total(p.histogram()), kPictureBytes);
    EXPECT_EQ(p.histogram()[255], 800u + 3 * 839u); // column 5 and rows 255, 511, 767
}

TEST(GeoPicture, AreaHistograms) {
    struct Case {
        int x0, y0, x1, y1;
        std::uint32_t count;
        int level;             // a level to check
        std::uint32_t atLevel; // its count
    };
    const Case cases[] = {
        // Rows 10..12 (in reverse order), columns 0..9: includes column 5.
        {9, 12, 0, 10, 30, 11, 9},
        // Equal x: whole lines 3..4.
        {100, 3, 100, 4, 2 * 840, 3, 839},
        // Equal y: columns 4..6 of all 800 lines.
        {4, 50, 6, 50, 3 * 800, 255, 800 + 2 * 3},
        // Clamped: everything.
        {-50, -50, 5000, 5000, 840 * 800, 0, 839 * 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1);
        GeoPicture p = rowsPicture();
        p.makeHistogram();
        p.makeAreaHistogram(c.x0, c.y0, c.x1, c.y1);
        EXPECT_TRUE(p.areaFlag());
        EXPECT_EQ(p.pixelCount(), c.count);
        EXPECT_EQ(total(p.histogram()), c.count);
        EXPECT_EQ(p.histogram()[static_cast<std::size_t>(c.level)], c.atLevel);
        p.setAreaFlag(false);
        EXPECT_EQ(p.pixelCount(), kPictureBytes);
    }
}

TEST(GeoPicture, NamesAndTitlesKeepTheirFieldLengths) {
    GeoPicture p;
    p.setPictureInfo(std::string(200, 'a'), 1, kGoes, std::string(60, 'b'));
    EXPECT_EQ(p.name().size(), 79u);
    EXPECT_EQ(p.title().size(), 39u);
    EXPECT_EQ(p.overlayFlag(), 1);
    EXPECT_EQ(p.satelliteType(), kGoes);
}
