#include "meteosat_ir_scale.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace satviews;

namespace {

// The temperature lookup the picture documents perform on the calibration table:
// the pixel's place between the two calibration points, then a bisection for the
// largest entry below it.
int lookupCelsius(const std::array<double, kCalibrationEntries>& table, int pixel) {
    const auto r = [&](int celsius) { return table[celsius + 103]; };
    const double x = (r(kDefaultHighTempC) - r(kDefaultLowTempC)) * (kDefaultLowValue - pixel) /
                         (kDefaultLowValue - kDefaultHighValue) +
                     r(kDefaultLowTempC);
    int lo = 0, hi = 200, mid = 100;
    do {
        if (table[mid] < x)
            lo = mid;
        else
            hi = mid;
        mid = (lo + hi) / 2;
    } while (hi - lo > 1);
    return lo - 103;
}

TEST(MeteosatIrScale, TableRisesWithTemperature) {
    const auto table = meteosatCalibrationTable();
    for (int k = 1; k < kCalibrationEntries; ++k)
        EXPECT_GT(table[k], table[k - 1]) << k;
    // 10.8 um radiance of a 15 C black body, W / (m^2 sr um).
    EXPECT_NEAR(table[15 + 103], 8.0, 0.2);
}

TEST(MeteosatIrScale, DefaultPointsReadAsTheDocumentsExpect) {
    const auto table = meteosatCalibrationTable();
    EXPECT_EQ(lookupCelsius(table, 255), -101);
    EXPECT_EQ(lookupCelsius(table, 90), 14);
    // Cloud tops and warm ground land on sensible values.
    EXPECT_LT(lookupCelsius(table, 200), -30);
    EXPECT_GT(lookupCelsius(table, 50), 25);
    EXPECT_LT(lookupCelsius(table, 50), 45);
}

TEST(MeteosatIrScale, SynthesisedPixelsReadBackNearTheirTemperature) {
    const auto table = meteosatCalibrationTable();
    for (int celsius = -70; celsius <= 40; ++celsius) {
        const int pixel = meteosatIrPixel(celsius + 273.15);
        const int read = lookupCelsius(table, pixel);
        // The lookup truncates to the whole degree below; one 8-bit step is 2 K at
        // the cold end.
        EXPECT_LE(std::abs(read - celsius), 2) << celsius << " pixel " << pixel;
        EXPECT_NEAR(meteosatIrTemperatureK(pixel), celsius + 273.15, 1.3);
    }
}

} // namespace
