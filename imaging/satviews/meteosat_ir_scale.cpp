/*
 * Builds the Meteosat 10.8 um calibration table and converts between scene temperature and pixel
 * value. The conversion is a straight line in radiance through the two default points.
 * meteosatIrPixel goes temperature, then radiance, then pixel. meteosatIrTemperatureK runs the
 * line backwards and then inverts Planck's law with the same c1 and c2 that
 * planckRadianceWavelength uses.
 */
#include "meteosat_ir_scale.h"

#include "planck.h"

#include <algorithm>
#include <cmath>

namespace satviews {

namespace {

constexpr double kKelvinAtZeroC = 273.15;

double radianceC(double celsius) {
    return planckRadianceWavelength(kMeteosatIrWavelengthUm, celsius + kKelvinAtZeroC);
}

} // namespace

std::array<double, kCalibrationEntries> meteosatCalibrationTable() {
    std::array<double, kCalibrationEntries> table{};
    // Entry k is taken at k + kCalibrationFirstCelsius, so entry 0 is -103 C and entry 199 is +96
    // C.
    for (int k = 0; k < kCalibrationEntries; ++k)
        table[k] = radianceC(k + kCalibrationFirstCelsius);
    return table;
}

int meteosatIrPixel(double kelvin) {
    const double rLow = radianceC(kDefaultLowTempC);
    const double rHigh = radianceC(kDefaultHighTempC);
    const double r = planckRadianceWavelength(kMeteosatIrWavelengthUm, kelvin);
    // The line gives 255 at the radiance of -100 C and 90 at that of +15 C, so a rising radiance
    // lowers the pixel value.
    const double value =
        kDefaultLowValue + (r - rLow) * (kDefaultHighValue - kDefaultLowValue) / (rHigh - rLow);
    // Values that round beyond the scale are held at 0 or 255, so scenes colder or warmer than the
    // scale saturate.
    return static_cast<int>(std::clamp(std::lround(value), 0L, 255L));
}

double meteosatIrTemperatureK(double pixel) {
    const double rLow = radianceC(kDefaultLowTempC);
    const double rHigh = radianceC(kDefaultHighTempC);
    const double r =
        rLow + (pixel - kDefaultLowValue) * (rHigh - rLow) / (kDefaultHighValue - kDefaultLowValue);
    // Pixel values far enough above 255 extrapolate to a radiance of zero or below, which is
    // reported as 0 K.
    if (r <= 0.0)
        return 0.0;
    // Invert the Planck function at the channel's wavelength.
    const double l = kMeteosatIrWavelengthUm;
    // Solves r = c1 / (l^5 (exp(c2 / (l T)) - 1)) for T: T = c2 / (l ln(1 + c1 / (l^5 r))).
    return 1.4387752e4 / (l * std::log1p(1.191042e8 / (l * l * l * l * l * r)));
}

} // namespace satviews
