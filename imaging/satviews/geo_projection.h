#pragma once
// The view of the Earth from a geostationary satellite.
//
// Every geostationary picture of the suite is a window onto one satellite's scan
// of the Earth disc. The scan is described by two angles seen from the satellite:
// an east-west angle and a north-south angle. We express both in "map units":
// 6400 map units are the angle from the sub-satellite point to the Earth's
// equatorial limb (asin(a / r) with a the equatorial radius and r the orbit
// radius), so the whole disc spans about 12800 units across. Map x grows to the
// west and map y to the north, which is the frame of the boundary map that the
// Meteosat views draw (a sector's picture column is an origin minus a scale times
// map x, its row an origin minus a scale times map y).
//
// Spinning satellites (Meteosat, GMS) scan east-west by their spin about the
// north-south axis and step a mirror north-south between lines: the east-west
// angle is an azimuth about the spin axis and the north-south angle an elevation.
// Three-axis satellites (GOES 8 and later) move a two-axis mirror whose north-south
// axis is carried by the east-west one: the roles of the two angles swap. The
// difference is below a pixel near the centre of the disc and grows towards the
// limb, where a GOES picture would otherwise drift by several pixels.
//
// Thread: value type, safe to share read-only.

#include <optional>

namespace satviews {

// Geodetic latitude (north positive) and longitude (east positive), degrees.
struct LatLon {
    double latDeg = 0.0;
    double lonEastDeg = 0.0;
};

// Scan angles in map units: x to the west, y to the north, 6400 at the equatorial
// limb.
struct MapPoint {
    double x = 0.0;
    double y = 0.0;
};

enum class ScanKind { SpinStabilised, ThreeAxis };

constexpr double kMapUnitsAtLimb = 6400.0;
// WGS 84 ellipsoid and the geostationary orbit radius, km.
constexpr double kEquatorialRadiusKm = 6378.137;
constexpr double kPolarRadiusKm = 6356.7523;
constexpr double kGeostationaryRadiusKm = 42164.16;

class GeoProjection {
public:
    GeoProjection(double subLonEastDeg, ScanKind kind);

    double subLonEastDeg() const { return m_subLonEastDeg; }
    ScanKind scanKind() const { return m_kind; }

    // Where a point of the Earth's surface appears; empty when it lies on the far
    // side of the limb and cannot be seen.
    std::optional<MapPoint> toMap(LatLon point) const;

    // The surface point seen in a direction; empty when the line of sight misses
    // the Earth.
    std::optional<LatLon> fromMap(MapPoint point) const;

    // Radians of scan angle per map unit.
    static double radiansPerMapUnit();

private:
    double m_subLonEastDeg;
    ScanKind m_kind;
};

} // namespace satviews
