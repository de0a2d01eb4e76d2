#include "polar_track.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace synth {

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kEarthRadiusKm = 6371.0;
constexpr double kGravityKm3PerS2 = 398600.4418;
constexpr double kEarthTurnRadPerS = 7.2921159e-5;

struct V {
    double x, y, z;
};

V add(V a, V b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V mul(V a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
double dot(V a, V b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V cross(V a, V b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
V unit(V a) {
    const double n = std::sqrt(dot(a, a));
    return n > 0.0 ? mul(a, 1.0 / n) : a;
}

satviews::LatLon toLatLon(V p) {
    return {std::asin(std::clamp(p.z, -1.0, 1.0)) / kDeg, std::atan2(p.y, p.x) / kDeg};
}

} // namespace

PolarOrbit noaaOrbit() {
    return {850.0, 98.7, 55.4, 2.0};
}

PolarOrbit meteorOrbit() {
    // Meteor's scanner reaches a little less far; its orbit is higher and not
    // sun-synchronous.
    return {1200.0, 82.5, 50.0, 2.0};
}

PolarOrbit okeanOrbit() {
    return {650.0, 82.5, 45.0, 4.0};
}

struct PolarTrack::Frame {
    V nadir; // unit vector to the sub-satellite point, Earth-fixed
    V east;  // unit vector across the track, pointing to the east side
};

PolarTrack::PolarTrack(PolarOrbit orbit, satviews::LatLon overhead, bool ascending, int lines)
    : m_orbit(orbit), m_ascending(ascending), m_lines(std::max(lines, 1)),
      m_inclinationRad(orbit.inclinationDeg * kDeg) {
    const double a = kEarthRadiusKm + m_orbit.altitudeKm;
    m_meanMotionRadPerS = std::sqrt(kGravityKm3PerS2 / (a * a * a));
    // sin(latitude) = sin(inclination) sin(argument of latitude); the pass heads
    // north while the cosine of the argument is positive (for either sense of
    // inclination, as its sine is positive).
    const double s =
        std::clamp(std::sin(overhead.latDeg * kDeg) / std::sin(m_inclinationRad), -1.0, 1.0);
    m_latitudeArgRad = ascending ? std::asin(s) : std::numbers::pi - std::asin(s);
    const double u = m_latitudeArgRad;
    const double fromNode = std::atan2(std::cos(m_inclinationRad) * std::sin(u), std::cos(u));
    m_nodeRad = overhead.lonEastDeg * kDeg - fromNode;
}

double PolarTrack::secondsFromMiddle(double line) const {
    return (line - 0.5 * (m_lines - 1)) / m_orbit.linesPerSecond;
}

PolarTrack::Frame PolarTrack::frameAt(double line) const {
    // Inertial axes that coincide with the Earth-fixed ones at the middle of the
    // pass; the Earth has turned by w t since.
    const auto position = [&](double t) {
        const double u = m_latitudeArgRad + m_meanMotionRadPerS * t;
        const double node = m_nodeRad - kEarthTurnRadPerS * t;
        const double ci = std::cos(m_inclinationRad), si = std::sin(m_inclinationRad);
        const double x = std::cos(u), y = ci * std::sin(u), z = si * std::sin(u);
        const double cn = std::cos(node), sn = std::sin(node);
        return V{x * cn - y * sn, x * sn + y * cn, z};
    };
    const double t = secondsFromMiddle(line);
    const V nadir = position(t);
    const V ahead = unit(add(position(t + 0.5), mul(position(t - 0.5), -1.0)));
    // Heading north, the right-hand side is the east; heading south, the left.
    V east = m_ascending ? cross(ahead, nadir) : cross(nadir, ahead);
    east = unit(add(east, mul(nadir, -dot(east, nadir))));
    return {nadir, east};
}

satviews::LatLon PolarTrack::subSatellitePoint(double line) const {
    return toLatLon(frameAt(line).nadir);
}

void PolarTrack::scanLine(double line, std::span<satviews::LatLon> out) const {
    const Frame f = frameAt(line);
    const double ratio = (kEarthRadiusKm + m_orbit.altitudeKm) / kEarthRadiusKm;
    const double reach = m_orbit.scanHalfAngleDeg * kDeg;
    const auto n = static_cast<double>(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double scan = ((static_cast<double>(i) + 0.5) / n * 2.0 - 1.0) * reach;
        // The angle at the Earth's centre between the nadir and the point the scan
        // meets: from the triangle of centre, satellite and ground point.
        const double sinGround = std::min(ratio * std::sin(std::abs(scan)), 1.0);
        const double central = std::asin(sinGround) - std::abs(scan);
        const double side = scan < 0.0 ? -1.0 : 1.0;
        const V p = add(mul(f.nadir, std::cos(central)), mul(f.east, side * std::sin(central)));
        out[i] = toLatLon(p);
    }
}

} // namespace synth
