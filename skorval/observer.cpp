/*
 * Builds an Observer from a latitude and a west longitude. It sanitises the inputs, places the
 * station on the ellipsoid at sea level through the geocentric latitude, and derives the up, east
 * and south unit vectors of the local frame.
 */
#include "observer.h"

#include "orbit_constants.h"

#include <algorithm>
#include <cmath>

namespace skorval {

namespace {

Vec3 normalised(const Vec3& v) {
    const double length = std::sqrt(dot(v, v));
    // A zero vector is returned unchanged rather than divided by zero.
    if (length <= 0.0)
        return v;
    return {v[0] / length, v[1] / length, v[2] / length};
}

} // namespace

Observer makeObserver(double latitudeDeg, double westLongitudeDeg) {
    Observer o;
    // Non-finite inputs become 0. The clamp keeps cos φ away from zero, so east and south keep a
    // length.
    o.latitudeDeg = std::isfinite(latitudeDeg) ? std::clamp(latitudeDeg, -89.999, 89.999) : 0.0;
    o.westLongitudeDeg = std::isfinite(westLongitudeDeg) ? westLongitudeDeg : 0.0;
    const double phi = o.latitudeDeg * kDegToRad;
    const double lambda = o.westLongitudeDeg * kDegToRad;
    // Converts to geocentric latitude: tan ψ = kOneMinusFSquared × tan φ.
    const double geocentric = std::atan(kOneMinusFSquared * std::tan(phi));
    const double c2 = std::cos(phi) * std::cos(phi);
    const double s2 = std::sin(phi) * std::sin(phi);
    const double ratio = kOneMinusFSquared * kOneMinusFSquared;
    // Gives the ellipsoid's radius at this latitude. At φ = 0, c2 = 1 and s2 = 0, so the radius is
    // kEarthRadiusKm.
    const double radiusKm =
        kEarthRadiusKm * std::sqrt((c2 + ratio * s2) / (c2 + kOneMinusFSquared * s2));

    o.position = {radiusKm * std::cos(geocentric) * std::cos(lambda),
                  radiusKm * std::cos(geocentric) * std::sin(lambda),
                  radiusKm * std::sin(geocentric)};
    // Up follows the geodetic latitude: the normal to the ellipsoid.
    const Vec3 u = {radiusKm * std::cos(phi) * std::cos(lambda),
                    radiusKm * std::cos(phi) * std::sin(lambda), radiusKm * std::sin(phi)};
    o.up = normalised(u);
    // With west longitudes positive, (sin λ, −cos λ, 0) points east.
    o.east = normalised({std::sin(lambda), -std::cos(lambda), 0.0});
    // This vector is perpendicular to u and lies in the meridian plane. At λ = 0 on the equator, u
    // = (r, 0, 0) gives (0, 0, −r), which normalises to (0, 0, −1), towards the south.
    o.south = normalised({u[2] * std::cos(lambda), u[2] * std::sin(lambda),
                          -(u[0] * std::cos(lambda) + u[1] * std::sin(lambda))});
    return o;
}

} // namespace skorval
