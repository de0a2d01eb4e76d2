#pragma once
// The observer on the Earth: position at sea level and the local up, east and
// south unit vectors in the Earth-fixed frame (x to longitude 0, y to 90° west,
// z to the north pole).

#include <array>

namespace skorval {

using Vec3 = std::array<double, 3>;

inline double dot(const Vec3& a, const Vec3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

struct Observer {
    double latitudeDeg = 0.0;
    double westLongitudeDeg = 0.0;
    Vec3 position{};
    Vec3 up{};
    Vec3 east{};
    Vec3 south{};
};

constexpr double kDefaultLatitudeDeg = 52.16;
constexpr double kDefaultWestLongitudeDeg = -0.55;

// Latitudes are held inside ±89.999°, where east and south are still defined.
Observer makeObserver(double latitudeDeg, double westLongitudeDeg);

} // namespace skorval
