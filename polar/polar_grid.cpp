/*
 * Grids NOAA and Meteor pictures from their orbital element set. calculateGrid propagates the
 * orbit to the picture's date and builds a GridFrame around the sub-satellite point: nadir N,
 * cross-track Cx, along-track A, the time Tn for one turn of the orbit and the Earth's turn R. It
 * then fills a table of grid positions at every 5 degrees. projectPoint and unprojectPoint map
 * between ground and grid using that frame, and they work only once calculated is set. toPicture
 * and fromPicture turn grid positions into picture pixels and back. The overlay functions feed
 * projected points through RunBuilder, which cuts a polyline wherever it jumps.
 */
#include "polar_grid.h"

#include "platform/calendar.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace polar {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRad = kPi / 180.0;
constexpr double kEarthKm = 6370.0;
// (1 - f)^2 of the Earth's ellipsoid: geodetic to geocentric latitude.
constexpr double kGeocentric = 0.99331;
// Upper bound on the Newton passes that solve Kepler's equation.
constexpr int kKeplerPasses = 100;

constexpr ScanGeometry kNoaaScan{54.9, 454, 55, 988, 55, 968, 75, 988};
constexpr ScanGeometry kMeteorScan{46.5, 963, 415, 1995, 415, 2345, 65, 1995};

// Plain 3-vector arithmetic in km for building the frame.
GridVector operator+(GridVector a, GridVector b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
GridVector operator-(GridVector a, GridVector b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
GridVector operator*(double s, GridVector a) {
    return {s * a.x, s * a.y, s * a.z};
}
double dot(GridVector a, GridVector b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
GridVector cross(GridVector a, GridVector b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(GridVector a) {
    return std::sqrt(dot(a, a));
}

// Longitude counts west, so raising westLonRad turns the point from +x toward +y; z points to the
// north pole.
GridVector onSphere(double latRad, double westLonRad, double radius) {
    return {radius * std::cos(latRad) * std::cos(westLonRad),
            radius * std::cos(latRad) * std::sin(westLonRad), radius * std::sin(latRad)};
}

// Day number (Julian Date - 0.5) of 00:00 UTC on 1 January 1970.
constexpr double kDayNumber1970 = 2440587.0;

// The month is clamped so daysFromCivil always gets a valid month; day 1 at 00:00 adds nothing
// beyond the month's start.
double pictureDayNumber(const PolarDate& t) {
    namespace cal = platform::calendar;
    const auto month = static_cast<unsigned>(std::clamp(t.month, 1, 12));
    return kDayNumber1970 + static_cast<double>(cal::daysFromCivil(t.year, month, 1)) + t.day - 1 +
           t.hour / 24.0 + t.minute / 1440.0 + t.second / 86400.0;
}

// Epoch day 1.0 is midnight opening 1 January, hence the minus one: day 32.5 is noon on 1
// February.
double epochDayNumber(const PolarElements& e) {
    const int year = platform::calendar::fullYear(e.epochYear);
    return kDayNumber1970 + static_cast<double>(platform::calendar::daysFromCivil(year, 1, 1)) +
           e.epochDay - 1.0;
}

// Greenwich sidereal angle in degrees for day number t: a polynomial in the centuries of t's whole
// day, plus 360.98565 degrees per day for its fraction, wrapped into [0, 360).
double siderealDeg(double t) {
    const double whole = std::trunc(t);
    const double T = (whole - 2415019.5) / 36525.0;
    double theta = 99.6909833 + 36000.7689 * T + 0.00038708 * T * T + (t - whole) * 360.98565;
    return theta - 360.0 * std::floor(theta / 360.0);
}

// Wraps into [0, 360): -10 becomes 350 and 370 becomes 10.
double wrap360(double deg) {
    return deg - 360.0 * std::floor(deg / 360.0);
}

// Wraps into (-180, 180]: 190 becomes -170 and 180 stays 180.
double wrap180(double deg) {
    deg = wrap360(deg);
    return deg > 180.0 ? deg - 360.0 : deg;
}

// Cross-track and along-track angles of a ground point in the frame.
struct Placed {
    // v is the cross-track Earth-central angle and w the along-track angle, both in radians.
    double v = 0;
    double w = 0;
};

// p is measured from the sub-satellite point. n is its depth along N toward the Earth's centre, s
// its along-track part and h its cross-track part. w is the along-track angle seen from the
// centre. With farSide, a point past the centre plane (n > kEarthKm) has v mirrored to pi - v, so
// v keeps growing beyond 90 degrees instead of folding back.
Placed placeOnce(const GridFrame& f, double latRad, double westLonRad, bool farSide) {
    const GridVector p = onSphere(latRad, westLonRad, kEarthKm) - f.P0;
    const double n = dot(f.N, p);
    const double s = dot(f.A, p);
    const double h = dot(f.Cx, p);
    double v = std::asin(std::clamp(h / kEarthKm, -1.0, 1.0));
    if (farSide && n > kEarthKm)
        v = v >= 0 ? kPi - v : -kPi - v;
    return {v, std::atan2(s, kEarthKm - n)};
}

// The flight to a point ahead takes time in which the Earth turns the point
// east: place it where it will be when the satellite gets there.
Placed place(const GridFrame& f, double latRad, double westLonRad, bool farSide, int passes,
             double tolerance) {
    // Each pass moves the point west by the Earth's turn during the flight to it (w * R). Only
    // points ahead and within a quarter orbit are corrected. The loop stops once v moves by no
    // more than tolerance, or after passes tries.
    Placed p = placeOnce(f, latRad, westLonRad, farSide);
    for (int k = 0; k < passes && p.w >= 0 && p.w < kPi / 2; ++k) {
        const Placed next = placeOnce(f, latRad, westLonRad - p.w * f.R, farSide);
        const bool settled = std::abs(next.v - p.v) <= tolerance;
        p = next;
        if (settled)
            break;
    }
    return p;
}

// The radiometer sweeps equal steps of scan angle; a ground point at Earth-central
// angle v off the track is seen at scan angle atan(sin v / (rho - cos v)). Beyond
// the edge of the scan the angle runs on linearly, so far points stay far off.
double scanAngle(const GridFrame& f, double v) {
    // alpha is the half scan angle, since K = centre / alpha. edge is the Earth-central angle that
    // the scan's outermost ray reaches, and the min keeps asin in its domain. At a = edge both
    // branches give alpha, so the linear run beyond joins smoothly.
    const double alpha = f.centre / f.K;
    const double edge = std::asin(std::min(f.orbitRatio * std::sin(alpha), 1.0)) - alpha;
    const double a = std::abs(v);
    const double sign = v < 0 ? -1.0 : 1.0;
    if (a <= edge)
        return std::atan2(std::sin(v), f.orbitRatio - std::cos(v));
    return sign * (alpha + (a - edge));
}

std::optional<GridPoint> toGridPoint(const GridFrame& f, Placed p, int gx, int gy) {
    // K pixels per radian measured from the scan centre; positive v, toward Cx, gives a smaller x.
    // w of pi, half an orbit, spans Tn lines.
    const double x = f.centre - scanAngle(f, p.v) * f.K;
    const double line = p.w * f.Tn / kPi;
    // Non-finite or huge values give no point, which keeps the int conversion in range.
    if (!std::isfinite(x) || !std::isfinite(line) || std::abs(x) > 1e6 || std::abs(line) > 1e6)
        return std::nullopt;
    return GridPoint{static_cast<int>(std::floor(x)) + gx, static_cast<int>(std::floor(line)) + gy};
}

} // namespace

// Only NOAA and Meteor have a scan geometry; gridRefusal turns a null here into its first refusal.
const ScanGeometry* scanGeometryOf(int satelliteType) {
    if (satelliteType == kNoaa)
        return &kNoaaScan;
    if (satelliteType == kMeteor)
        return &kMeteorScan;
    return nullptr;
}

// An empty string means the picture can be gridded; the checks run in order and the first one that
// fails gives the message. A NaN mean motion fails the first element check because !(NaN > 0)
// holds.
QString gridRefusal(const PolarPicture& picture) {
    if (!scanGeometryOf(picture.satelliteType()))
        return QStringLiteral("Only NOAA and Meteor pictures can be gridded.");
    if (!picture.elementsPresent())
        return QStringLiteral(
            "The picture has no element set attached: load or edit its elements first.");
    if (picture.firstLineTime() == 0)
        return QStringLiteral(
            "The picture carries no time for its first line, so it cannot be gridded.");
    const PolarElements& e = picture.elements();
    if (!(e.meanMotionRevPerDay > 0) || !std::isfinite(e.meanMotionRevPerDay))
        return QStringLiteral("The element set's mean motion must be above zero.");
    if (!(e.eccentricity >= 0 && e.eccentricity < 1))
        return QStringLiteral("The element set's eccentricity must be at least 0 and below 1.");
    if (e.epochYear < 0 || e.epochYear > 99 || !std::isfinite(e.epochDay))
        return QStringLiteral("The element set has no valid epoch.");
    return {};
}

// The sign follows epoch minus picture time, so -3.4 reads "3 days before the picture". Below one
// day, either way, the distance is not shown. 7.4 rounds to 7 but still exceeds 7, so it gets the
// warning.
QString epochDistanceText(double epochDistanceDays) {
    const double days = std::abs(epochDistanceDays);
    const QString when =
        epochDistanceDays >= 0 ? QStringLiteral("after") : QStringLiteral("before");
    if (days < 1.0)
        return QStringLiteral("Grid from elements of the picture's day");
    const QString text = QStringLiteral("Grid from elements %1 days %2 the picture")
                             .arg(std::round(days), 0, 'f', 0)
                             .arg(when);
    // Past a few days the along-track error grows beyond what the grid offsets
    // comfortably put right.
    return days > 7.0 ? text + QStringLiteral(": accuracy falls with the distance; shift the grid "
                                              "to fit the coast")
                      : text;
}

GridCalculation calculateGrid(const PolarPicture& picture, const PolarProgress& progress) {
    GridCalculation out;
    out.refusal = gridRefusal(picture);
    if (!out.ok())
        return out;
    const ScanGeometry& scan = *scanGeometryOf(picture.satelliteType());
    const PolarElements& el = picture.elements();
    GridFrame& f = out.frame;

    const double incl = el.inclinationDeg * kRad;
    const double ecc = el.eccentricity;
    const double n = el.meanMotionRevPerDay;
    const double period = 86400.0 / n;
    // Kepler's third law with the Earth's GM in m^3/s^2, turned into km. 14 revolutions a day
    // gives a period of about 6171 s and a of about 7270 km.
    const double a = std::cbrt(3.986005e14 * period * period / (4.0 * kPi * kPi)) / 1000.0;
    const double alpha = scan.halfAngleDeg * kRad;
    f.centre = scan.centre;
    f.orbitRatio = a / kEarthKm;
    // Pixels per radian of scan angle, so the half angle lands exactly centre pixels from the
    // middle.
    f.K = scan.centre / alpha;
    // Refused when the satellite would sit inside the Earth, or when the outermost scan ray misses
    // the Earth (rho * sin alpha >= 1); asin in scanAngle and unprojectPoint needs that ray to
    // hit.
    if (!(f.orbitRatio > 1.0) || f.orbitRatio * std::sin(alpha) >= 1.0) {
        out.refusal = QStringLiteral("The element set puts the satellite at %1 km, where the "
                                     "scan does not fit the Earth.")
                          .arg(std::round(a - kEarthKm));
        return out;
    }

    // Secular J2 drift of perigee and node in degrees per day, scaled by (equatorial radius /
    // a)^3.5 and by (1 - e^2)^2.
    const double q = std::pow(6378.14 / a, 3.5);
    const double oneMinusE2 = (1.0 - ecc * ecc) * (1.0 - ecc * ecc);
    const double cosI = std::cos(incl);
    const double perigeeRate = 4.97 * q * (5.0 * cosI * cosI - 1.0) / oneMinusE2;
    const double nodeRate = -9.95 * q * cosI / oneMinusE2;
    // Perigee advances perigeeRate / n degrees per revolution, so the argument of latitude turns
    // 360 degrees in this shorter time Tn.
    f.Tn = period * 360.0 / (360.0 + perigeeRate / n);

    const double epoch = epochDayNumber(el);
    const double t = pictureDayNumber(picture.date());
    // Positive when the elements' epoch lies after the picture.
    out.epochDistanceDays = epoch - t;
    // Time of the last perigee before the epoch, in days: the epoch less the mean anomaly's
    // fraction of one period.
    const double perigeeTime = epoch - (el.meanAnomalyDeg / 360.0) * (period / 86400.0);
    const double delta = t - perigeeTime;
    const double revs = delta * 86400.0 / period + el.decayRevPerDay2 * delta * (delta - 1.0);
    // The fractional revolutions since that perigee give the mean anomaly M in radians.
    const double M = (revs - std::floor(revs)) * 2.0 * kPi;
    double E = M;
    // Newton's method on E - e sin E = M; it starts from E = M and stops at a step of 1e-4 rad or
    // after kKeplerPasses.
    for (int k = 0; k < kKeplerPasses; ++k) {
        const double step = (E - ecc * std::sin(E) - M) / (1.0 - ecc * std::cos(E));
        E -= step;
        if (std::abs(step) <= 0.0001)
            break;
    }
    // The atan form yields (-180, 180); for E beyond pi the result is negative, and adding 360
    // puts nu in [0, 360).
    double nu = 2.0 * std::atan(std::sqrt((1.0 + ecc) / (1.0 - ecc)) * std::tan(E / 2.0)) / kRad;
    if (E > kPi)
        nu += 360.0;
    // Argument of latitude at the picture time, with perigee moved on by its drift over delta
    // days.
    const double u0 = wrap360(nu + el.argPerigeeDeg + delta * perigeeRate);
    const double theta = siderealDeg(t);
    const double node = el.ascendingNodeDeg + (t - epoch) * nodeRate;

    // alphaU is the satellite's right ascension past the node, with its quadrant fixed for u
    // between 90 and 270. Subtracting from the sidereal angle gives a west longitude, to match
    // onSphere. beta is the latitude.
    const auto subPoint = [&](double u) {
        double alphaU = std::atan(std::tan(u * kRad) * cosI) / kRad;
        if (u > 90.0 && u < 270.0)
            alphaU += 180.0;
        const double lambda = wrap180(theta - node - alphaU);
        const double beta = std::asin(std::sin(u * kRad) * std::sin(incl));
        return onSphere(beta, lambda * kRad, kEarthKm);
    };
    const GridVector p0 = subPoint(u0);
    // 360 / Tn degrees of u is one second of flight, which gives the direction of the ground
    // track.
    const GridVector p1 = subPoint(wrap360(u0 + 360.0 / f.Tn));
    f.P0 = p0;
    // N points to the Earth's centre, Cx is the unit cross-track vector from d x N, and A = N x Cx
    // completes the right-handed frame along the track.
    f.N = (-1.0 / length(p0)) * p0;
    const GridVector d = (1.0 / length(p1 - p0)) * (p1 - p0);
    const GridVector c = cross(d, f.N);
    f.Cx = (1.0 / length(c)) * c;
    f.A = cross(f.N, f.Cx);
    // Earth's turn, in radians, per radian of along-track angle, taking one turn of the orbit as
    // Tn seconds.
    f.R = f.Tn * (360.98565 * kRad) / (86400.0 * 2.0 * kPi);
    // A degenerate orbit (for example coincident p0 and p1) shows up here as NaN; the grid is
    // refused rather than filled with garbage.
    for (double v : {f.Tn, f.R, f.P0.x, f.P0.y, f.P0.z, f.Cx.x, f.Cx.y, f.Cx.z, f.A.x}) {
        if (!std::isfinite(v)) {
            out.refusal =
                QStringLiteral("The element set cannot be propagated to the picture time.");
            return out;
        }
    }

    for (int r = 0; r < kGridRows; ++r) {
        if (progress)
            progress(r, kGridRows);
        // Row r is geodetic latitude -85 + 5r, made geocentric to match onSphere; column j is west
        // longitude -180 + 5j.
        const double latC = std::atan(kGeocentric * std::tan((-85.0 + 5.0 * r) * kRad));
        for (int j = 0; j < kGridColumns; ++j) {
            // Far-side placement keeps points beyond 90 degrees off the track distinct. A point
            // that cannot be placed is stored a million pixels off, so a jump to it from a real
            // neighbour exceeds kMaxSegmentSpan and cuts the run.
            const Placed p = place(f, latC, (-180.0 + 5.0 * j) * kRad, true, 7, 0.0005);
            out.table.points[r * kGridColumns + j] =
                toGridPoint(f, p, 0, 0).value_or(GridPoint{1000000, 1000000});
        }
    }
    if (progress)
        progress(kGridRows, kGridRows);
    // Set only after every check has passed; projectPoint and unprojectPoint answer nothing until
    // it is set.
    f.calculated = true;
    return out;
}

std::optional<GridPoint> projectPoint(const GridFrame& frame, double latitudeDeg,
                                      double westLongitudeDeg, int gridX, int gridY) {
    if (!frame.calculated)
        return std::nullopt;
    const double latC = std::atan(kGeocentric * std::tan(latitudeDeg * kRad));
    // Near side only, with fewer passes and a looser tolerance than the table.
    const Placed p = place(frame, latC, westLongitudeDeg * kRad, false, 5, 0.001);
    return toGridPoint(frame, p, gridX, gridY);
}

std::optional<GroundPoint> unprojectPoint(const GridFrame& f, double x, double line, int gridX,
                                          int gridY) {
    if (!f.calculated)
        return std::nullopt;
    // The inverse of toGridPoint: the line gives the along-track angle d and x gives the scan
    // angle sigma; a sigma beyond the half scan angle is off the swath.
    const double d = (line - gridY) * kPi / f.Tn;
    const double sigma = (gridX + f.centre - x) / f.K;
    const double alpha = f.centre / f.K;
    if (std::abs(sigma) > alpha)
        return std::nullopt;
    // Earth-central angle seen at scan angle sigma, the same relation used for edge in scanAngle.
    const double v = std::asin(std::clamp(f.orbitRatio * std::sin(sigma), -1.0, 1.0)) - sigma;
    const double e = kEarthKm * std::sin(v);
    const double fl = kEarthKm * std::cos(v);
    const double sx = fl * std::sin(d);
    const double h = kEarthKm - fl * std::cos(d);
    // Rebuilds the ground point in the frame: e cross-track, sx along-track, h in depth, then
    // offset by P0.
    const GridVector q = e * f.Cx + sx * f.A + h * f.N + f.P0;
    const double horizontal = std::hypot(q.x, q.y);
    GroundPoint g;
    // Dividing by kGeocentric turns the geocentric latitude back into geodetic.
    g.latitudeDeg = std::atan(q.z / horizontal / kGeocentric) / kRad;
    // Adds back the Earth's turn during the flight, undoing the westward shift in place.
    g.westLongitudeDeg = wrap180((std::atan2(q.y, q.x) + d * f.R) / kRad);
    if (!std::isfinite(g.latitudeDeg) || !std::isfinite(g.westLongitudeDeg))
        return std::nullopt;
    return g;
}

GridPoint gridLookup(const GridTable& table, int row, int column, int gridX, int gridY) {
    // Clamping makes out-of-range indices read the nearest edge entry instead of leaving the
    // table.
    const GridPoint p =
        table.at(std::clamp(row, 0, kGridRows - 1), std::clamp(column, 0, kGridColumns - 1));
    return {p.x + gridX, p.line + gridY};
}

// Ascending pictures are mirrored both ways: x counts leftward from ascendingRight and rows count
// up from 2399. half shifts x unchanged in either direction.
PictureXY toPicture(const ScanGeometry& scan, bool ascending, int half, GridPoint p) {
    if (ascending)
        return {scan.ascendingRight - p.x + half, 2399 - p.line};
    return {p.x + scan.descendingLeft + half, p.line};
}

GridPoint fromPicture(const ScanGeometry& scan, bool ascending, int pictureX, int row) {
    // NOAA x at or beyond kNoaaHalfWidth folds back by that width, so both halves map to the same
    // grid x; half is not involved here.
    if (&scan == &kNoaaScan && pictureX >= kNoaaHalfWidth)
        pictureX -= kNoaaHalfWidth;
    if (ascending)
        return {scan.ascendingRight - pictureX, 2399 - row};
    return {pictureX - scan.descendingLeft, row};
}

std::pair<int, int> drawRange(const ScanGeometry& scan, bool ascending) {
    return ascending ? std::pair{scan.drawFirstAscending, scan.drawLastAscending}
                     : std::pair{scan.drawFirstDescending, scan.drawLastDescending};
}

DistanceBearing distanceAndBearing(GroundPoint from, GroundPoint to) {
    const GridVector a = onSphere(from.latitudeDeg * kRad, from.westLongitudeDeg * kRad, 1.0);
    const GridVector b = onSphere(to.latitudeDeg * kRad, to.westLongitudeDeg * kRad, 1.0);
    const GridVector diff = b - a;
    // Points closer than 1e-4 of the radius in every axis (about 0.6 km) return the default
    // DistanceBearing and no bearing.
    if (std::abs(diff.x) < 0.0001 && std::abs(diff.y) < 0.0001 && std::abs(diff.z) < 0.0001)
        return {};
    const double lat = from.latitudeDeg * kRad;
    const double lon = from.westLongitudeDeg * kRad;
    // East points toward decreasing west longitude, opposite the derivative of onSphere. Bearing
    // is the chord's direction measured clockwise from north and moved into [0, 360): due east
    // gives 90.
    const GridVector east{std::sin(lon), -std::cos(lon), 0.0};
    const GridVector north{-std::sin(lat) * std::cos(lon), -std::sin(lat) * std::sin(lon),
                           std::cos(lat)};
    DistanceBearing out;
    out.distanceKm = kEarthKm * std::acos(std::clamp(dot(a, b), -1.0, 1.0));
    out.bearingDeg = std::atan2(dot(diff, east), dot(diff, north)) / kRad;
    if (out.bearingDeg < 0)
        out.bearingDeg += 360.0;
    return out;
}

namespace {
// The degree sign, U+00B0.
const QChar kDegree(0xB0);

// Zero gets a space, so the equator reads "0° ".
QChar hemisphere(double value, char positive, char negative) {
    if (value > 0)
        return QLatin1Char(positive);
    if (value < 0)
        return QLatin1Char(negative);
    return QLatin1Char(' ');
}
} // namespace

QString latitudeLabel(int latitudeDeg) {
    return QString::number(std::abs(latitudeDeg)) + kDegree + hemisphere(latitudeDeg, 'N', 'S');
}

QString longitudeLabel(int westLongitudeDeg) {
    QString s = QString::number(std::abs(westLongitudeDeg)) + kDegree;
    // 180 is the same meridian east or west, so it gets no letter: -75 gives "75°E" and 180 gives
    // "180°".
    if (std::abs(westLongitudeDeg) != 180)
        s += hemisphere(westLongitudeDeg, 'W', 'E');
    return s;
}

QString positionText(GroundPoint p) {
    return QString::number(std::abs(p.latitudeDeg), 'f', 1) + kDegree +
           hemisphere(p.latitudeDeg, 'N', 'S') + QStringLiteral("  ") +
           QString::number(std::abs(p.westLongitudeDeg), 'f', 1) + kDegree +
           hemisphere(p.westLongitudeDeg, 'W', 'E');
}

// The map is a run of little-endian int16 values, and an odd trailing byte is ignored. The first
// value is the first line's type, then come (lat, lon, code) triples in minutes, with lon counting
// east; point negates lon to give a west longitude.
std::vector<OutlineLine> readOutlines(const QByteArray& map, int detailLevel, bool boundaries) {
    std::vector<OutlineLine> out;
    const auto count = static_cast<std::size_t>(map.size() / 2);
    const auto* bytes = reinterpret_cast<const uchar*>(map.constData());
    const auto value = [&](std::size_t k) {
        return static_cast<int>(qFromLittleEndian<qint16>(bytes + 2 * k));
    };
    if (count == 0)
        return out;
    // Detail 0 keeps inner points with codes 4 to 9, and detail 2 keeps codes 2 to 9; the first
    // and last points of a line are kept regardless.
    const int keepLevel = 4 - std::clamp(detailLevel, 0, 2);
    std::size_t pos = 1;
    int type = value(0);
    const auto point = [&](int lat, int lon) { return GroundPoint{lat / 60.0, -lon / 60.0}; };
    while (pos + 3 <= count) {
        // Only types 1000-1999 and 5000-5999 are drawn unless boundaries is set; lines that are
        // skipped are still read through so parsing stays aligned.
        const bool drawn =
            (type >= 1000 && type <= 1999) || (type >= 5000 && type <= 5999) || boundaries;
        OutlineLine line;
        line.type = type;
        // The line starts at the first point with a detail code.
        bool started = false;
        // Triples with code 10 or more before a line's first point are skipped.
        while (pos + 3 <= count) {
            const int lat = value(pos), lon = value(pos + 1), code = value(pos + 2);
            pos += 3;
            if (code < 10) {
                line.points.push_back(point(lat, lon));
                started = true;
                break;
            }
        }
        if (!started)
            break;
        bool ended = false;
        while (pos + 3 <= count) {
            const int lat = value(pos), lon = value(pos + 1), code = value(pos + 2);
            pos += 3;
            // A code of 10 or more ends the line with its point included and becomes the next
            // line's type.
            if (code >= 10) {
                line.points.push_back(point(lat, lon));
                type = code;
                ended = true;
                break;
            }
            if (code >= keepLevel)
                line.points.push_back(point(lat, lon));
        }
        if (drawn)
            out.push_back(std::move(line));
        // A line that reaches the end of the data without an ending code is still kept, but
        // nothing follows it.
        if (!ended)
            break;
    }
    return out;
}

namespace {

// A jump of more than this in x or in row between consecutive points breaks the run.
constexpr int kMaxSegmentSpan = 2999;

// Collects points into runs, breaking where consecutive points jump too far.
struct RunBuilder {
    std::vector<PictureRun> runs;
    PictureRun current;
    void add(PictureXY p) {
        if (!current.empty()) {
            const PictureXY& last = current.back();
            if (std::abs(p.x - last.x) > kMaxSegmentSpan ||
                std::abs(p.row - last.row) > kMaxSegmentSpan)
                cut();
        }
        current.push_back(p);
    }
    void cut() {
        // A run of a single point is dropped, since it draws nothing.
        if (current.size() > 1)
            runs.push_back(std::move(current));
        current.clear();
    }
    std::vector<PictureRun> finish() {
        cut();
        return std::move(runs);
    }
};

} // namespace

// Parallels first, every column along each row; then meridians, each column but the last down all
// rows.
std::vector<PictureRun> gridRuns(const GridTable& table, const OverlayRequest& rq) {
    RunBuilder b;
    const auto at = [&](int r, int j) {
        return toPicture(*rq.scan, rq.ascending, rq.half,
                         gridLookup(table, r, j, rq.gridX, rq.gridY));
    };
    for (int r = 0; r < kGridRows; ++r) {
        for (int j = 0; j < kGridColumns; ++j)
            b.add(at(r, j));
        b.cut();
    }
    for (int j = 0; j < kGridColumns - 1; ++j) {
        for (int r = 0; r < kGridRows; ++r)
            b.add(at(r, j));
        b.cut();
    }
    return b.finish();
}

std::vector<PictureRun> oneDegreeRuns(const GridFrame& frame, const OverlayRequest& rq) {
    RunBuilder b;
    const auto add = [&](double lat, double lon) {
        const auto p = projectPoint(frame, lat, lon, rq.gridX, rq.gridY);
        if (p)
            b.add(toPicture(*rq.scan, rq.ascending, rq.half, *p));
        else
            b.cut();
    };
    // Parallels run 0 to 360 inclusive so they close; a point that cannot be projected cuts the
    // run.
    for (int lat = -89; lat <= 89; ++lat) {
        for (int lon = 0; lon <= 360; ++lon)
            add(lat, lon);
        b.cut();
    }
    for (int lon = 0; lon < 360; ++lon) {
        for (int lat = -89; lat <= 89; ++lat)
            add(lat, lon);
        b.cut();
    }
    return b.finish();
}

std::vector<PictureRun> outlineRuns(const GridFrame& frame, const std::vector<OutlineLine>& lines,
                                    const OverlayRequest& rq) {
    RunBuilder b;
    // Width of the scan in grid x, twice the centre.
    const int span = 2 * rq.scan->centre;
    const auto onPicture = [&](GridPoint p) {
        return p.line >= 0 && p.line <= 2399 && p.x >= 0 && p.x <= span;
    };
    for (const OutlineLine& line : lines) {
        std::optional<GridPoint> previous;
        for (const GroundPoint& g : line.points) {
            const auto p =
                projectPoint(frame, g.latitudeDeg, g.westLongitudeDeg, rq.gridX, rq.gridY);
            if (!p) {
                b.cut();
                previous.reset();
                continue;
            }
            // A segment is kept when either end lies on the picture, so lines crossing the edge
            // keep their outer point. A fresh run starts from the previous point.
            if (previous && (onPicture(*previous) || onPicture(*p))) {
                if (b.current.empty())
                    b.add(toPicture(*rq.scan, rq.ascending, rq.half, *previous));
                b.add(toPicture(*rq.scan, rq.ascending, rq.half, *p));
            } else {
                b.cut();
            }
            previous = p;
        }
        b.cut();
    }
    return b.finish();
}

std::vector<GridLabel> gridLabels(const GridTable& table, const OverlayRequest& rq,
                                  int pictureRows) {
    std::vector<GridLabel> labels;
    const auto [first, last] = drawRange(*rq.scan, rq.ascending);
    // Latitude labels sit on the right draw edge and longitude labels on the bottom row.
    const int edgeX = rq.half + last;
    const int bottom = pictureRows - 1;
    const auto at = [&](int r, int j) {
        return toPicture(*rq.scan, rq.ascending, rq.half,
                         gridLookup(table, r, j, rq.gridX, rq.gridY));
    };
    const auto spanOk = [](PictureXY a, PictureXY b) {
        return std::abs(a.x - b.x) <= kMaxSegmentSpan && std::abs(a.row - b.row) <= kMaxSegmentSpan;
    };
    for (int r = 0; r < kGridRows; ++r) {
        std::optional<double> lowest;
        for (int j = 0; j + 1 < kGridColumns; ++j) {
            const PictureXY a = at(r, j), c = at(r, j + 1);
            // Skips pairs on the same side of edgeX (product > 0), vertical pairs, and jumps that
            // RunBuilder would cut.
            if (!spanOk(a, c) || (a.x - edgeX) * (c.x - edgeX) > 0 || a.x == c.x)
                continue;
            // Linear crossing of x = edgeX: with a = (edgeX-10, 100) and c = (edgeX+30, 140), row
            // = 100 + 10*40/40 = 110. The lowest crossing on the picture wins.
            const double row = a.row + double(edgeX - a.x) * (c.row - a.row) / (c.x - a.x);
            if (row >= 0 && row <= bottom && (!lowest || row > *lowest))
                lowest = row;
        }
        if (lowest)
            labels.push_back({{edgeX, int(*lowest)}, latitudeLabel(-85 + 5 * r), true});
    }
    for (int j = 0; j + 1 < kGridColumns; ++j) {
        std::optional<double> leftmost;
        for (int r = 0; r + 1 < kGridRows; ++r) {
            const PictureXY a = at(r, j), c = at(r + 1, j);
            // The same test against the bottom row, for meridians, keeping the leftmost crossing
            // inside the draw range.
            if (!spanOk(a, c) || (a.row - bottom) * (c.row - bottom) > 0 || a.row == c.row)
                continue;
            const double x = a.x + double(bottom - a.row) * (c.x - a.x) / (c.row - a.row);
            if (x >= rq.half + first && x <= edgeX && (!leftmost || x < *leftmost))
                leftmost = x;
        }
        if (leftmost)
            labels.push_back({{int(*leftmost), bottom}, longitudeLabel(-180 + 5 * j), false});
    }
    return labels;
}

} // namespace polar
