#include "polar_track.h"

#include "platform/calendar.h"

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

// The geodetic latitude of a direction from the Earth's centre: the Earth is
// flattened, (1 - f)^2 = 0.99331.
satviews::LatLon toGeodetic(V p) {
    satviews::LatLon g = toLatLon(p);
    const double c = std::clamp(g.latDeg, -89.9999, 89.9999) * kDeg;
    g.latDeg = std::atan(std::tan(c) / 0.99331) / kDeg;
    return g;
}

constexpr double kJ2 = 1.08263e-3;
constexpr double kEquatorKm = 6378.137;

// Days from 1 January 1970 to 1 January of a year.
double daysTo(int year) {
    double d = 0;
    for (int y = 1970; y < year; ++y)
        d += (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)) ? 366 : 365;
    return d;
}

// Greenwich mean sidereal angle (radians) at a time since 1970.
double siderealRad(double utc) {
    const double d = utc / 86400.0 + 2440587.5 - 2451545.0; // days from J2000
    const double deg = 280.46061837 + 360.98564736629 * d;
    return std::fmod(deg, 360.0) * kDeg;
}

} // namespace

PolarOrbit noaaOrbit() {
    return {850.0, 98.7, 54.9, 2.0};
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
    V nadir;             // unit vector to the sub-satellite point, Earth-fixed
    V east;              // unit vector across the track, pointing to the east side
    double radiusKm = 0; // of the satellite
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

PolarTrack::PolarTrack(PolarOrbit orbit, const OrbitElements& elements, double firstLineUtc,
                       int lines)
    : m_orbit(orbit), m_elements(elements), m_firstLineUtc(firstLineUtc), m_ascending(false),
      m_lines(std::max(lines, 1)), m_inclinationRad(elements.inclinationDeg * kDeg), m_nodeRad(0),
      m_latitudeArgRad(0), m_meanMotionRadPerS(0) {
    const double middle = firstLineUtc + 0.5 * (m_lines - 1) / m_orbit.linesPerSecond;
    double a[3], b[3];
    elementPosition(middle - 1.0, middle, a);
    elementPosition(middle + 1.0, middle, b);
    m_ascending = b[2] > a[2];
}

void PolarTrack::elementPosition(double utc, double earthUtc, double out[3]) const {
    const OrbitElements& e = *m_elements;
    const int year = platform::calendar::fullYear(e.epochYear);
    const double epoch = (daysTo(year) + e.epochDay - 1.0) * 86400.0;
    const double dt = utc - epoch;
    const double n = e.meanMotionRevPerDay * 2.0 * std::numbers::pi / 86400.0; // rad/s
    const double a = std::cbrt(kGravityKm3PerS2 / (n * n));
    const double ecc = std::clamp(e.eccentricity, 0.0, 0.99);
    const double p = a * (1.0 - ecc * ecc);
    const double ci = std::cos(m_inclinationRad), si = std::sin(m_inclinationRad);
    const double j2 = kJ2 * (kEquatorKm / p) * (kEquatorKm / p);
    const double node = e.ascendingNodeDeg * kDeg - 1.5 * n * j2 * ci * dt;
    // The station's orbit model turns the perigee from the perigee passage
    // before the epoch, not from the epoch; element sets are read that way.
    const double sincePerigee = dt + e.meanAnomalyDeg * kDeg / n;
    const double perigee =
        e.argPerigeeDeg * kDeg + 0.75 * n * j2 * (5.0 * ci * ci - 1.0) * sincePerigee;
    const double days = dt / 86400.0;
    const double M =
        e.meanAnomalyDeg * kDeg + n * dt + 2.0 * std::numbers::pi * e.decayRevPerDay2 * days * days;
    double E = M;
    for (int k = 0; k < 50; ++k) {
        const double step = (E - ecc * std::sin(E) - M) / (1.0 - ecc * std::cos(E));
        E -= step;
        if (std::abs(step) < 1e-12)
            break;
    }
    const double nu = 2.0 * std::atan2(std::sqrt(1.0 + ecc) * std::sin(E / 2.0),
                                       std::sqrt(1.0 - ecc) * std::cos(E / 2.0));
    const double r = a * (1.0 - ecc * std::cos(E));
    const double u = perigee + nu;
    // Inertial position, then turned with the Earth.
    const double cn = std::cos(node), sn = std::sin(node), cu = std::cos(u), su = std::sin(u);
    const double xi = r * (cn * cu - sn * su * ci);
    const double yi = r * (sn * cu + cn * su * ci);
    const double zi = r * su * si;
    const double g = siderealRad(earthUtc);
    out[0] = std::cos(g) * xi + std::sin(g) * yi;
    out[1] = -std::sin(g) * xi + std::cos(g) * yi;
    out[2] = zi;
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
    if (m_elements) {
        // The scan runs square to the orbit plane: the direction of flight is
        // taken with the Earth held still.
        const double t = m_firstLineUtc + line / m_orbit.linesPerSecond;
        double here[3], before[3], after[3];
        elementPosition(t, t, here);
        elementPosition(t - 0.5, t, before);
        elementPosition(t + 0.5, t, after);
        const V nadir = unit({here[0], here[1], here[2]});
        const V ahead = unit({after[0] - before[0], after[1] - before[1], after[2] - before[2]});
        V east = cross(ahead, nadir);
        if (dot(east, V{-nadir.y, nadir.x, 0.0}) < 0)
            east = mul(east, -1.0);
        east = unit(add(east, mul(nadir, -dot(east, nadir))));
        Frame f{nadir, east};
        f.radiusKm = std::sqrt(here[0] * here[0] + here[1] * here[1] + here[2] * here[2]);
        return f;
    }
    const double t = secondsFromMiddle(line);
    const V nadir = position(t);
    const V ahead = unit(add(position(t + 0.5), mul(position(t - 0.5), -1.0)));
    // Heading north, the right-hand side is the east; heading south, the left.
    V east = m_ascending ? cross(ahead, nadir) : cross(nadir, ahead);
    east = unit(add(east, mul(nadir, -dot(east, nadir))));
    return {nadir, east, kEarthRadiusKm + m_orbit.altitudeKm};
}

satviews::LatLon PolarTrack::subSatellitePoint(double line) const {
    return m_elements ? toGeodetic(frameAt(line).nadir) : toLatLon(frameAt(line).nadir);
}

void PolarTrack::scanLine(double line, std::span<satviews::LatLon> out) const {
    const Frame f = frameAt(line);
    const double ratio = f.radiusKm / kEarthRadiusKm;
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
        out[i] = m_elements ? toGeodetic(p) : toLatLon(p);
    }
}

} // namespace synth
