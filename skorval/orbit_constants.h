#pragma once
// Constants of the orbit model. Angles go between steps in degrees with these
// short conversion factors; predictions agree with those of the stations that
// share element files with us only when the same factors are used.

namespace skorval {

constexpr double kDegToRad = 0.01745329;
constexpr double kRadToDeg = 57.29578;
constexpr double kPi = 3.141592653589793;

constexpr double kEarthGm = 3.986005e14;        // m^3/s^2
constexpr double kEarthRadiusKm = 6378.14;      // equatorial
constexpr double kOneMinusFSquared = 0.9933056; // (1 - f)^2 of the ellipsoid
constexpr double kMinimumRadiusKm = 6380.0;     // 6370 km plus 10: never inside the Earth
constexpr double kSunSemiMajorAxisKm = 151200000.0;

} // namespace skorval
