/*
 * Maps geographic points on an ellipsoidal Earth to the scan angles a geostationary satellite sees
 * them at, and back. Angles are expressed in map units sized so that kMapUnitsAtLimb is the
 * angular radius of the equatorial limb. The two scan kinds differ only in which angle is measured
 * first. fromMap inverts toMap by casting the view ray back onto the ellipsoid.
 */
#include "geo_projection.h"

#include <cmath>
#include <numbers>

namespace satviews {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
constexpr double kRadToDeg = 180.0 / std::numbers::pi;
constexpr double kA = kEquatorialRadiusKm;
constexpr double kB = kPolarRadiusKm;
constexpr double kH = kGeostationaryRadiusKm;

// Result lies in (-180, 180]: 190 gives -170, and -180 gives 180.
double wrapDegrees(double deg) {
    deg = std::fmod(deg, 360.0);
    if (deg > 180.0)
        deg -= 360.0;
    else if (deg <= -180.0)
        deg += 360.0;
    return deg;
}

} // namespace

GeoProjection::GeoProjection(double subLonEastDeg, ScanKind kind)
    : m_subLonEastDeg(subLonEastDeg), m_kind(kind) {}

// Computed once, on first call, from the angle asin(a / h) subtended by the equatorial limb.
double GeoProjection::radiansPerMapUnit() {
    static const double perUnit = std::asin(kA / kH) / kMapUnitsAtLimb;
    return perUnit;
}

std::optional<MapPoint> GeoProjection::toMap(LatLon point) const {
    // Earth-centred frame: x towards the sub-satellite point, y east, z north.
    const double lat = point.latDeg * kDegToRad;
    const double dLon = wrapDegrees(point.lonEastDeg - m_subLonEastDeg) * kDegToRad;
    // Converts geodetic latitude to geocentric latitude, which the point's position on the
    // ellipsoid needs.
    const double latC = std::atan((kB * kB) / (kA * kA) * std::tan(lat));
    const double e2 = 1.0 - (kB * kB) / (kA * kA);
    const double cosC = std::cos(latC);
    // Ellipsoid radius at geocentric latitude latC, equal to kA at the equator and kB at the
    // poles.
    const double radius = kB / std::sqrt(1.0 - e2 * cosC * cosC);
    const double px = radius * cosC * std::cos(dLon);
    const double py = radius * cosC * std::sin(dLon);
    const double pz = radius * std::sin(latC);

    // Seen when the line of sight meets the surface from outside: the vector to
    // the satellite has a positive component along the ellipsoid's normal.
    if (kH * px - px * px - py * py - pz * pz * (kA * kA) / (kB * kB) <= 0.0)
        return std::nullopt;

    const double toX = kH - px;
    const double dist = std::sqrt(toX * toX + py * py + pz * pz);
    double eastRad = 0.0;
    double northRad = 0.0;
    // A spin-stabilised scan takes the east angle in the equatorial plane and then the elevation.
    // The other kind takes the east tilt first and measures north within that tilted plane.
    if (m_kind == ScanKind::SpinStabilised) {
        eastRad = std::atan2(py, toX);
        northRad = std::asin(pz / dist);
    } else {
        eastRad = std::asin(py / dist);
        northRad = std::atan2(pz, toX);
    }
    const double k = radiansPerMapUnit();
    // A point east of the sub-satellite point gets a negative x.
    return MapPoint{-eastRad / k, northRad / k};
}

std::optional<LatLon> GeoProjection::fromMap(MapPoint point) const {
    const double k = radiansPerMapUnit();
    const double east = -point.x * k;
    const double north = point.y * k;
    double ux = 0.0;
    double uy = 0.0;
    double uz = 0.0;
    // Rebuilds the unit view direction from each kind's angle pair, mirroring toMap; ux is
    // negative, pointing from the satellite towards Earth.
    if (m_kind == ScanKind::SpinStabilised) {
        ux = -std::cos(north) * std::cos(east);
        uy = std::cos(north) * std::sin(east);
        uz = std::sin(north);
    } else {
        ux = -std::cos(east) * std::cos(north);
        uy = std::sin(east);
        uz = std::cos(east) * std::sin(north);
    }
    // Nearest intersection of the ray (h, 0, 0) + t u with the ellipsoid.
    const double qa = (ux * ux + uy * uy) / (kA * kA) + (uz * uz) / (kB * kB);
    const double qb = 2.0 * kH * ux / (kA * kA);
    const double qc = (kH * kH) / (kA * kA) - 1.0;
    const double disc = qb * qb - 4.0 * qa * qc;
    // A negative discriminant means the ray passes beyond the limb and misses the Earth.
    if (disc < 0.0)
        return std::nullopt;
    // The smaller root is the near, visible side of the ellipsoid.
    const double t = (-qb - std::sqrt(disc)) / (2.0 * qa);
    const double x = kH + t * ux;
    const double y = t * uy;
    const double z = t * uz;
    const double latC = std::atan2(z, std::hypot(x, y));
    // Converts geocentric latitude back to geodetic latitude, undoing the conversion in toMap.
    const double lat = std::atan((kA * kA) / (kB * kB) * std::tan(latC));
    return LatLon{lat * kRadToDeg, wrapDegrees(std::atan2(y, x) * kRadToDeg + m_subLonEastDeg)};
}

} // namespace satviews
