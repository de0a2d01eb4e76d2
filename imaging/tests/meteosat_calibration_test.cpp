#include "imaging/meteosat_calibration.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

using namespace imaging;

namespace {

// A strictly increasing table: entry k holds k * 10.0.
std::vector<std::uint8_t> linearTable(int entries = 200) {
    std::vector<std::uint8_t> out;
    for (int k = 0; k < entries; ++k) {
        const auto bits = std::bit_cast<std::uint64_t>(k * 10.0);
        for (int b = 0; b < 8; ++b)
            out.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
    }
    return out;
}

} // namespace

TEST(MeteosatCalibration, DefaultPointsAndTheirNeighbours) {
    MeteosatCalibration cal;
    EXPECT_EQ(cal.temperatureC(100, false, {}), kNoTemperature);
    ASSERT_TRUE(cal.decode(linearTable()));
    const CalibrationPoints points;
    // The search gives the largest temperature whose value lies below the level's.
    EXPECT_EQ(cal.temperatureC(255, false, points), -101);
    EXPECT_EQ(cal.temperatureC(90, false, points), 14);
    // Between the points the level moves linearly on the table's scale: level
    // 156 lies at 99/165 of the way from R(-100) = 30 to R(15) = 1180, at 720.
    EXPECT_EQ(cal.temperatureC(156, false, points), -32);
    // Beyond the table's ends.
    EXPECT_EQ(cal.temperatureC(0, false, {-100, 255, 90, 254}), 96);
    EXPECT_EQ(cal.temperatureC(255, false, {-103, 200, 15, 90}), -103);
    // A picture with a land mask: 0x80 | 45 is level 90.
    EXPECT_EQ(cal.temperatureC(0x80 | 45, true, points), 14);
    // Points outside the table and on one value never read outside it.
    EXPECT_NO_FATAL_FAILURE(cal.temperatureC(10, false, {-500, 255, 500, 255}));
}

TEST(MeteosatCalibration, ShortTableIsRefused) {
    MeteosatCalibration cal;
    const auto bytes = linearTable(199);
    EXPECT_FALSE(cal.decode(bytes));
    EXPECT_FALSE(cal.isLoaded());
}

TEST(MeteosatCalibration, Fahrenheit) {
    EXPECT_EQ(toDisplayUnit(0, true), 32);
    EXPECT_EQ(toDisplayUnit(-40, true), -40);
    EXPECT_EQ(toDisplayUnit(-1, true), 31); // -9/5 rounds toward zero
    EXPECT_EQ(toDisplayUnit(21, false), 21);
}
