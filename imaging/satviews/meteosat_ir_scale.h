#pragma once
// The Meteosat infrared brightness scale.
//
// A Meteosat infrared picture is broadcast with cold cloud white: the pixel value
// falls linearly as the radiance of the 10.8 um window channel rises. The
// calibration table HALVEX.TRX holds that radiance for every whole degree from
// -103 C to +96 C, so that two user-chosen points (a temperature and the pixel
// value seen at it) fix the linear relation and any pixel reads back as a
// temperature. The default points, 255 at -100 C and 90 at +15 C, put warm
// ground near 70 and the coldest tropical anvils near 240.
//
// The simulator draws its infrared pictures with meteosatIrPixel(), the same
// relation with the default points, so that a scene of known temperature reads
// back within the resolution of the 8-bit scale (about 0.4 K per step at 290 K,
// 2 K at 210 K).

#include <array>

namespace satviews {

constexpr double kMeteosatIrWavelengthUm = 10.8;
constexpr int kCalibrationEntries = 200;
constexpr int kCalibrationFirstCelsius = -103;

constexpr int kDefaultLowTempC = -100;
constexpr int kDefaultLowValue = 255;
constexpr int kDefaultHighTempC = 15;
constexpr int kDefaultHighValue = 90;

// Entry k is the radiance, W / (m^2 sr um), of a black body at k - 103 C.
std::array<double, kCalibrationEntries> meteosatCalibrationTable();

// The pixel value of a scene at this temperature, with the default points,
// rounded and held to 0..255.
int meteosatIrPixel(double kelvin);

// The temperature a pixel value stands for under the default points (continuous;
// the inverse of meteosatIrPixel before rounding).
double meteosatIrTemperatureK(double pixel);

} // namespace satviews
