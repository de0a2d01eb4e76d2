/*
 * Tests EarthRaster: an encode/decode round trip of surfaces and temperatures, rejection of
 * truncated or malformed bytes, and the surface temperature derived from a cell's mean and half
 * range.
 */
#include "earth_raster.h"

#include <gtest/gtest.h>

using namespace satviews;

namespace {

TEST(EarthRaster, EncodesAndDecodesEveryCell) {
    EarthRaster raster(36, 18, 12, 6);
    raster.setSurfaceAt(0, 0, Surface::Ice);
    raster.setSurfaceAt(35, 17, Surface::Lake);
    raster.setSurfaceAt(19, 7, Surface::Land);
    raster.setTemperatureAt(3, 2, 288.5, -7.25);
    const auto bytes = raster.encode();
    const auto back = EarthRaster::decode(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->surfaceAt(0, 0), Surface::Ice);
    EXPECT_EQ(back->surfaceAt(35, 17), Surface::Lake);
    EXPECT_EQ(back->surfaceAt(19, 7), Surface::Land);
    // A neighbour that was never set reads back as Sea.
    EXPECT_EQ(back->surfaceAt(18, 7), Surface::Sea);
    EXPECT_DOUBLE_EQ(back->meanTemperatureAt(3, 2), 288.5);
    EXPECT_DOUBLE_EQ(back->halfRangeAt(3, 2), -7.25);
    // Cell (19, 7) covers 10-15 E, 15-20 N.
    EXPECT_EQ(back->surface({17.5, 12.5}), Surface::Land);
    // This far corner lands in the cell (35, 17) that was set to Lake.
    EXPECT_EQ(back->surface({-89.9, 179.9}), Surface::Lake);
}

TEST(EarthRaster, RefusesDamagedFiles) {
    EarthRaster raster(8, 4, 4, 2);
    auto bytes = raster.encode();
    // Cuts at 0, 7 and 21 bytes and one byte short of the full length must all fail to decode.
    for (std::size_t cut : {std::size_t{0}, std::size_t{7}, std::size_t{21}, bytes.size() - 1}) {
        std::vector<std::uint8_t> shorter(bytes.begin(), bytes.begin() + cut);
        EXPECT_FALSE(EarthRaster::decode(shorter)) << cut;
    }
    bytes[10] = 0; // no columns
    EXPECT_FALSE(EarthRaster::decode(bytes));
}

TEST(EarthRaster, SeasonFollowsTheHalfRange) {
    EarthRaster raster(4, 2, 4, 2);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 2; ++r)
            raster.setTemperatureAt(c, r, 280.0, 10.0);
    // With mean 280 and half range 10, argument 200 expects mean plus half range, and 17 expects
    // mean minus it within 0.1.
    EXPECT_NEAR(raster.surfaceTemperatureK({45.0, 0.0}, 200), 290.0, 1e-9);
    EXPECT_NEAR(raster.surfaceTemperatureK({45.0, 0.0}, 17), 270.0, 0.1);
}

} // namespace
