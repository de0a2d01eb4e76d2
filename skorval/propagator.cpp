/*
 * Turns element records into derived state, and derived state into positions, for a Kepler orbit
 * with secular drift of the node and the perigee. deriveState sanitises each record and
 * precomputes the body's constants once. For any day number, propagate solves Kepler's equation,
 * places the body by the sidereal angle and gives a point in km with its west longitude and
 * latitude. lookAngles and the elevation and range-rate helpers measure that point against an
 * observer's east, south and up axes. commitPosition stores a result in the state.
 */
#include "propagator.h"

#include "day_number.h"
#include "element_record.h"
#include "orbit_constants.h"

#include <algorithm>
#include <cmath>

namespace skorval {

namespace {

// Kepler's equation by Newton's method. Near e = 1 Newton from E = M can wander,
// so highly eccentric orbits start from π, where it converges for every M, and
// the number of steps is bounded in any case.
double eccentricAnomalyRad(double meanAnomalyRad, double e) {
    // For e below 0.8 the search starts from M. It stops once a step is 1e-4 rad or less, or after
    // 50 steps whatever the error.
    constexpr int kMaxSteps = 50;
    double E = e < 0.8 ? meanAnomalyRad : kPi;
    for (int i = 0; i < kMaxSteps; ++i) {
        const double step = (E - e * std::sin(E) - meanAnomalyRad) / (1.0 - e * std::cos(E));
        E -= step;
        if (std::fabs(step) <= 0.0001)
            break;
    }
    return E;
}

double wrap360(double deg) {
    // fmod keeps the sign, so -30 stays -30 and becomes 330.
    deg = std::fmod(deg, 360.0);
    return deg < 0.0 ? deg + 360.0 : deg;
}

} // namespace

void deriveState(const SatElements& elements, bool isSun, SatState& s) {
    // Resetting first leaves a record not in use with an all-default state.
    s = SatState{};
    s.inUse = isInUse(elements);
    if (!s.inUse)
        return;
    // Records come from files and other processes: values the model cannot use
    // are held at the nearest usable ones so that every search ends.
    const double e = std::isfinite(elements.eccentricity)
                         ? std::clamp(elements.eccentricity, 0.0, 0.999999)
                         : 0.0;
    // The clamp keeps the period between 864 s and 86,400,000 s.
    const double n = std::isfinite(elements.meanMotionRevPerDay)
                         ? std::clamp(elements.meanMotionRevPerDay, 0.001, 100.0)
                         : 1.0;
    const double incl = std::isfinite(elements.inclinationDeg) ? elements.inclinationDeg : 0.0;
    const double epochDay = std::isfinite(elements.epochDay) ? elements.epochDay : 1.0;
    auto finiteOr0 = [](double v) { return std::isfinite(v) ? v : 0.0; };

    s.sinIncl = std::sin(incl * kDegToRad);
    s.cosIncl = std::cos(incl * kDegToRad);
    s.kNu = std::sqrt((1.0 + e) / (1.0 - e));
    s.epochDayNumber = epochDayNumber(elements.epochYear, epochDay);
    s.periodSec = 86400.0 / n;
    s.eccentricity = e;
    s.argPerigeeDeg = finiteOr0(elements.argPerigeeDeg);
    s.ascendingNodeDeg = finiteOr0(elements.ascendingNodeDeg);
    s.decayRevPerDay2 = finiteOr0(elements.decayRevPerDay2);
    if (isSun) {
        s.semiMajorAxisKm = kSunSemiMajorAxisKm;
    } else {
        // Kepler's third law in metres: a³ = GM·P²/4π². For P = 5400 s, x ≈ 2.944e20 m³, and its
        // cube root gives about 6650 km.
        const double x = kEarthGm * s.periodSec * s.periodSec / (4.0 * kPi * kPi);
        s.semiMajorAxisKm = std::exp(std::log(x) / 3.0) / 1000.0;
        // The drift rates are in degrees per day and scale with (Re/a)^3.5. At 90° inclination,
        // cosIncl is 0, so the node does not drift.
        const double q = std::pow(kEarthRadiusKm / s.semiMajorAxisKm, 3.5);
        const double oneMinusE2 = 1.0 - e * e;
        s.perigeeRateDegPerDay =
            4.97 * q * (5.0 * s.cosIncl * s.cosIncl - 1.0) / (oneMinusE2 * oneMinusE2);
        s.nodeRateDegPerDay = -9.95 * q * s.cosIncl / (oneMinusE2 * oneMinusE2);
    }
    // The perigee falls the orbit's fraction M/360 before the epoch; M = 90 puts it a quarter
    // period earlier.
    s.perigeeDayNumber =
        s.epochDayNumber - (finiteOr0(elements.meanAnomalyDeg) / 360.0) * (s.periodSec / 86400.0);
}

double siderealAngleDeg(double dayNumber) {
    // T counts centuries from day number 2415019.5 at the day's whole part; the fraction of the
    // day adds 360.98565° per day.
    const double D = std::trunc(dayNumber);
    const double T = (D - 2415019.5) / 36525.0;
    const double theta =
        99.6909833 + 36000.7689 * T + 0.00038708 * T * T + (dayNumber - D) * 360.98565;
    return wrap360(theta);
}

OrbitPosition propagate(const SatState& s, double t) {
    const double theta = siderealAngleDeg(t);
    const double sincePerigee = t - s.perigeeDayNumber;
    // The decay term adds revolutions quadratically in the time since perigee; only the fractional
    // revolution becomes the mean anomaly.
    const double revolutions = sincePerigee * 86400.0 / s.periodSec +
                               s.decayRevPerDay2 * sincePerigee * (sincePerigee - 1.0);
    const double meanAnomalyDeg = (revolutions - std::floor(revolutions)) * 360.0;

    const double E = eccentricAnomalyRad(meanAnomalyDeg * kDegToRad, s.eccentricity);
    // Uses tan(ν/2) = kNu·tan(E/2). atan gives ±90°, so ν lies in (-180°, 180°); for E above π, ν
    // is negative and adding 360 puts it in (180°, 360°).
    double trueAnomalyDeg = 2.0 * std::atan(s.kNu * std::tan(E / 2.0)) * kRadToDeg;
    if (E > kPi)
        trueAnomalyDeg += 360.0;

    const double u =
        wrap360(trueAnomalyDeg + s.argPerigeeDeg + sincePerigee * s.perigeeRateDegPerDay);
    // atan gives only ±90°, so an argument of latitude between 90° and 270° is moved into the
    // opposite half.
    double alpha = std::atan(std::tan(u * kDegToRad) * s.cosIncl) * kRadToDeg;
    if (u > 90.0 && u < 270.0)
        alpha += 180.0;
    const double node = s.ascendingNodeDeg + (t - s.epochDayNumber) * s.nodeRateDegPerDay;

    // West longitude into (−180, 180].
    double lambda = std::fmod(theta - node - alpha, 360.0);
    if (lambda <= -180.0)
        lambda += 360.0;
    else if (lambda > 180.0)
        lambda -= 360.0;
    const double beta = std::asin(std::sin(u * kDegToRad) * s.sinIncl) * kRadToDeg;
    // The radius is a(1 - e·cos E), never below 6380 km.
    const double r =
        std::max(s.semiMajorAxisKm * (1.0 - s.eccentricity * std::cos(E)), kMinimumRadiusKm);

    OrbitPosition p;
    const double cb = std::cos(beta * kDegToRad);
    p.x = r * cb * std::cos(lambda * kDegToRad);
    p.y = r * cb * std::sin(lambda * kDegToRad);
    p.z = r * std::sin(beta * kDegToRad);
    p.longitudeDeg = lambda;
    p.latitudeDeg = beta;
    p.radiusKm = r;
    return p;
}

void commitPosition(SatState& s, const OrbitPosition& p) {
    s.radiusKm = p.radiusKm;
    s.x = p.x;
    s.y = p.y;
    s.z = p.z;
    s.previousLongitudeDeg = s.longitudeDeg;
    s.previousLatitudeDeg = s.latitudeDeg;
    s.longitudeDeg = p.longitudeDeg;
    s.latitudeDeg = p.latitudeDeg;
}

LookAngles lookAngles(const Observer& o, double x, double y, double z) {
    // The vector from the observer to the body, projected onto the observer's local axes.
    const Vec3 d = {x - o.position[0], y - o.position[1], z - o.position[2]};
    const double east = dot(d, o.east);
    const double south = dot(d, o.south);
    LookAngles a;
    a.elevationDeg = std::atan2(dot(d, o.up), std::sqrt(east * east + south * south)) * kRadToDeg;
    // atan2(east, -south) measures the azimuth from north towards east, and the step below moves
    // it into [0, 360).
    a.azimuthDeg = std::atan2(east, -south) * kRadToDeg;
    if (a.azimuthDeg < 0.0)
        a.azimuthDeg += 360.0;
    return a;
}

double elevationDeg(const Observer& o, const SatState& s, double t) {
    const OrbitPosition p = propagate(s, t);
    return lookAngles(o, p.x, p.y, p.z).elevationDeg;
}

double rangeRateKmS(const Observer& o, const SatState& s, double t) {
    // The distance half a second either side: the orbit model is smooth at
    // that scale, and both ends share the Earth's rotation.
    constexpr double kHalfStepDays = 0.5 / 86400.0;
    auto range = [&](double at) {
        const OrbitPosition p = propagate(s, at);
        const Vec3 d = {p.x - o.position[0], p.y - o.position[1], p.z - o.position[2]};
        return std::sqrt(dot(d, d));
    };
    // The difference of the distances one second apart is the range rate in km/s; it is positive
    // when the body is receding.
    return range(t + kHalfStepDays) - range(t - kHalfStepDays);
}

} // namespace skorval
