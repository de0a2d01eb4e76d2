/*
 * Finds rise, set and highest-point times by sampling the body's elevation and then bisecting.
 * nextEvent steps ahead a quarter period at a time and watches both the up/down state and the
 * direction of the elevation's trend, so a pass that begins and ends between two samples is still
 * caught near its extremum. pass chains nextEvent calls to bracket one pass, then runs
 * maxElevation and timeAtElevation inside that bracket. The observer and state are held by
 * reference, so both must outlive the predictor.
 */
#include "pass_predictor.h"

#include "day_number.h"
#include "propagator.h"

#include <algorithm>
#include <cmath>

namespace skorval {

namespace {

constexpr double kTrendOffsetDays = 1.157e-05; // just under a second
constexpr double kMaxCoarseStepDays = 0.2;
// A step is never shorter than this, so that a hostile mean motion cannot make
// the scan of 7 days endless; real satellites never come near it.
constexpr double kMinCoarseStepDays = 0.001;
constexpr double kRefineToleranceDays = 2e-05;
constexpr double kFinalToleranceDays = 1e-06;
constexpr double kMaxElevationToleranceDays = 1e-05;
constexpr double kElevationToleranceDeg = 0.05;
constexpr double kTimeAtElevationToleranceDays = 1e-05;

} // namespace

double PassPredictor::elevation(double t) const {
    return elevationDeg(m_observer, m_state, t);
}

bool PassPredictor::rising(double t) const {
    return elevation(t + kTrendOffsetDays) > elevation(t);
}

// 345600 is 4 × 86400. A 5400 s period gives 0.015625 day (22.5 min); a 5-day period would give
// 1.25 day, which is held at 0.2.
double PassPredictor::coarseStepDays() const {
    // A quarter of the orbital period.
    return std::clamp(m_state.periodSec / 345600.0, kMinCoarseStepDays, kMaxCoarseStepDays);
}

double PassPredictor::nextEvent(double t0) const {
    const double h = coarseStepDays();
    // An event is the first time at which the up/down state differs from this one.
    const bool up0 = up(t0);
    bool previousRising = rising(t0);
    double off = 0.0;
    double lo = 0.0, hi = 0.0;
    for (;;) {
        off += h;
        if (off > kSearchHorizonDays)
            return t0 + kNoEventDays;
        const bool u = up(t0 + off);
        const bool r = rising(t0 + off);
        // When down, the trend turning to falling marks a maximum; when up, the trend turning to
        // rising marks a minimum. Only these extremes can hide a crossing of the horizon.
        if (r != previousRising && r == up0) {
            // The elevation turned back towards the horizon between two samples: a
            // short pass (or a short dip) may hide near the extremum. Close in on
            // the extremum, looking for the other side of the horizon on the way.
            double a = off - h, b = off;
            bool found = false;
            // The loop bisects on the trend: it keeps the half in which the direction changes, and
            // stops early if a sample lands across the horizon.
            while (b - a >= kRefineToleranceDays) {
                const double mid = (a + b) / 2.0;
                if (up(t0 + mid) != up0) {
                    lo = a;
                    hi = mid;
                    found = true;
                    break;
                }
                if (rising(t0 + mid) == r)
                    b = mid;
                else
                    a = mid;
            }
            // Without a crossing near the extremum, stepping continues from this sample.
            if (found)
                break;
        }
        previousRising = r;
        // The ordinary case: the horizon was crossed between the previous sample and this one.
        if (u != up0) {
            lo = off - h;
            hi = off;
            break;
        }
    }
    // Bisects the bracket down to 1e-6 day, which is about 0.09 s.
    while (std::fabs(hi - lo) >= kFinalToleranceDays) {
        const double mid = (lo + hi) / 2.0;
        if (up(t0 + mid) != up0)
            hi = mid;
        else
            lo = mid;
    }
    return t0 + (lo + hi) / 2.0;
}

// A ternary search that assumes a single peak between lo and hi. Each round drops the quarter
// beyond the lower inner sample, shrinking the bracket to three quarters. The result is the
// elevation last sampled at p1; a bracket already under 1e-5 day gives the midpoint's elevation.
double PassPredictor::maxElevation(double lo, double hi) const {
    double e1 = elevation((lo + hi) / 2.0);
    while (std::fabs(hi - lo) > kMaxElevationToleranceDays) {
        const double p1 = (3.0 * lo + hi) / 4.0;
        const double p2 = (lo + 3.0 * hi) / 4.0;
        e1 = elevation(p1);
        const double e2 = elevation(p2);
        if (e1 > e2)
            hi = p2;
        else
            lo = p1;
    }
    return e1;
}

// Each round halves the bracket towards the end whose elevation is nearer the target. It ends when
// the lo end is within 0.05° of the target or the bracket is under 1e-5 day; since the bracket
// halves every round, the loop always ends.
double PassPredictor::timeAtElevation(double lo, double hi, double targetDeg) const {
    for (;;) {
        const double dLo = std::fabs(elevation(lo) - targetDeg);
        const double dHi = std::fabs(elevation(hi) - targetDeg);
        if (dLo > dHi)
            lo = (lo + hi) / 2.0;
        else
            hi = (lo + hi) / 2.0;
        if (dLo < kElevationToleranceDeg || hi - lo < kTimeAtElevationToleranceDays)
            return (lo + hi) / 2.0;
    }
}

PassInfo PassPredictor::pass(std::int64_t time, double minElevationDeg, bool inProgress) const {
    const double t0 = dayNumberFromCalendarTime(time);
    double e0 = elevation(t0);
    double rise;
    if (e0 >= 0.0 && inProgress) {
        rise = t0;
    } else if (e0 >= 0.0) {
        // The body is up, but the pass wanted is the next one: skip the set that ends this pass,
        // then search for the following rise. e0 is zeroed so that the start is not taken as the
        // rise.
        rise = nextEvent(nextEvent(t0) + kStepPastEventDays);
        e0 = 0.0;
    } else {
        rise = nextEvent(t0);
        e0 = 0.0;
    }
    // Stepping 1e-5 day (about 0.86 s) past the rise keeps nextEvent from returning the rise
    // itself.
    const double set = nextEvent(rise + kStepPastEventDays);

    PassInfo info{};
    info.maxElevationDeg = maxElevation(rise, set);
    info.riseTime = calendarTimeFromDayNumber(rise);
    info.setTime = calendarTimeFromDayNumber(set);
    const OrbitPosition atRise = propagate(m_state, rise);
    const OrbitPosition atSet = propagate(m_state, set);
    info.riseAzimuthDeg = lookAngles(m_observer, atRise.x, atRise.y, atRise.z).azimuthDeg;
    info.setAzimuthDeg = lookAngles(m_observer, atSet.x, atSet.y, atSet.z).azimuthDeg;
    const double m = minElevationDeg;
    // Start and end follow m only when m is above 0.05° and the peak exceeds it. For example, with
    // m = 10 and a peak of 35, the start is sought between rise and mid-pass and the end between
    // mid-pass and set. A pass in progress already above m keeps rise, which is now, as its start.
    if (m > kElevationToleranceDeg && info.maxElevationDeg > m) {
        const double middle = (rise + set) / 2.0;
        info.startTime =
            e0 > m ? info.riseTime : calendarTimeFromDayNumber(timeAtElevation(rise, middle, m));
        info.endTime = calendarTimeFromDayNumber(timeAtElevation(middle, set, m));
    } else {
        info.startTime = info.riseTime;
        info.endTime = info.setTime;
    }
    return info;
}

} // namespace skorval
