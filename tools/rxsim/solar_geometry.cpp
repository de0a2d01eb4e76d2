#include "solar_geometry.h"

#include <cmath>
#include <numbers>

namespace synth {

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kObliquityDeg = 23.44;

} // namespace

int dayOfYear(std::time_t utc) {
    std::tm tm{};
    gmtime_r(&utc, &tm);
    return tm.tm_yday + 1;
}

SunPosition sunAt(std::time_t utc) {
    std::tm tm{};
    gmtime_r(&utc, &tm);
    const double day = tm.tm_yday + 1;
    const double hours = tm.tm_hour + tm.tm_min / 60.0 + tm.tm_sec / 3600.0;
    // Declination from the day of the year (the spring equinox near day 81), and
    // the equation of time, which moves the Sun's meridian crossing by up to a
    // quarter of an hour through the year.
    const double b = 2.0 * std::numbers::pi * (day - 81.0) / 364.0;
    const double equationOfTimeMin =
        9.87 * std::sin(2.0 * b) - 7.53 * std::cos(b) - 1.5 * std::sin(b);
    SunPosition sun;
    sun.declinationDeg = kObliquityDeg * std::sin(2.0 * std::numbers::pi * (day - 81.0) / 365.0);
    double lon = -15.0 * (hours - 12.0 + equationOfTimeMin / 60.0);
    lon = std::remainder(lon, 360.0);
    sun.subsolarLonEastDeg = lon;
    return sun;
}

double cosSolarZenith(const SunPosition& sun, double latDeg, double lonEastDeg) {
    const double lat = latDeg * kDeg;
    const double dec = sun.declinationDeg * kDeg;
    const double hourAngle = (lonEastDeg - sun.subsolarLonEastDeg) * kDeg;
    return std::sin(lat) * std::sin(dec) + std::cos(lat) * std::cos(dec) * std::cos(hourAngle);
}

double localSolarHours(const SunPosition& sun, double lonEastDeg) {
    double h = 12.0 + (lonEastDeg - sun.subsolarLonEastDeg) / 15.0;
    h = std::fmod(h, 24.0);
    return h < 0.0 ? h + 24.0 : h;
}

} // namespace synth
