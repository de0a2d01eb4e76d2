#include "skorval/day_number.h"
#include "skorval/pass_predictor.h"
#include "skorval/propagator.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace skorval::test {
namespace {

constexpr double kSecond = 1.0 / 86400.0;

SatState stateOf(const SatElements& e, bool isSun = false) {
    SatState s;
    deriveState(e, isSun, s);
    return s;
}

struct Crossing {
    double dayNumber;
    bool rise;
};

// Every horizon crossing in [t1, t2] by a fine scan, each refined to well under a
// second: the reference the searches are checked against.
std::vector<Crossing> scanCrossings(const Observer& o, const SatState& s, double t1, double t2,
                                    double stepDays) {
    std::vector<Crossing> found;
    bool wasUp = elevationDeg(o, s, t1) >= 0;
    for (double t = t1 + stepDays; t <= t2; t += stepDays) {
        const bool isUp = elevationDeg(o, s, t) >= 0;
        if (isUp != wasUp) {
            double lo = t - stepDays, hi = t;
            while (hi - lo > 0.01 * kSecond) {
                const double mid = (lo + hi) / 2;
                ((elevationDeg(o, s, mid) >= 0) == wasUp ? lo : hi) = mid;
            }
            found.push_back({(lo + hi) / 2, isUp});
        }
        wasUp = isUp;
    }
    return found;
}

const Observer kDefaultObserver = makeObserver(kDefaultLatitudeDeg, kDefaultWestLongitudeDeg);

TEST(PassPrediction, PassListMatchesAFineScan) {
    const SatState s = stateOf(noaa19());
    const std::int64_t start = utcTime(2021, 1, 24, 0, 0, 0);
    const double t0 = dayNumberFromCalendarTime(start);
    const auto crossings = scanCrossings(kDefaultObserver, s, t0, t0 + 2.0, 10 * kSecond);
    ASSERT_GE(crossings.size(), 16u);
    ASSERT_TRUE(crossings.front().rise);

    const PassPredictor predictor(kDefaultObserver, s);
    std::int64_t t = start;
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
        const PassInfo p = predictor.pass(t, 0.0, false);
        EXPECT_NEAR(p.riseTime, calendarTimeFromDayNumber(crossings[i].dayNumber), 1) << i;
        EXPECT_NEAR(p.setTime, calendarTimeFromDayNumber(crossings[i + 1].dayNumber), 1) << i;
        EXPECT_EQ(p.startTime, p.riseTime);
        EXPECT_EQ(p.endTime, p.setTime);
        // The highest point of the fine scan.
        double best = -90;
        for (double x = crossings[i].dayNumber; x < crossings[i + 1].dayNumber; x += kSecond)
            best = std::max(best, elevationDeg(kDefaultObserver, s, x));
        EXPECT_NEAR(p.maxElevationDeg, best, 0.01) << i;
        const OrbitPosition r = propagate(s, crossings[i].dayNumber);
        EXPECT_NEAR(p.riseAzimuthDeg, lookAngles(kDefaultObserver, r.x, r.y, r.z).azimuthDeg, 0.1);
        t = p.setTime + 1;
    }
}

// The range rate that Doppler correction tunes by: the satellite comes nearer
// while it rises and goes away after its highest point, turning at the highest
// point, never faster than a low orbit allows (7.5 km/s).
TEST(PassPrediction, RangeRateTurnsAtTheHighestPoint) {
    const SatState s = stateOf(noaa19());
    const double t0 = dayNumberFromCalendarTime(utcTime(2021, 1, 24, 0, 0, 0));
    const auto crossings = scanCrossings(kDefaultObserver, s, t0, t0 + 0.5, 10 * kSecond);
    ASSERT_GE(crossings.size(), 2u);
    ASSERT_TRUE(crossings[0].rise);
    const double rise = crossings[0].dayNumber;
    const double set = crossings[1].dayNumber;
    double highest = rise;
    for (double x = rise; x < set; x += kSecond)
        if (elevationDeg(kDefaultObserver, s, x) > elevationDeg(kDefaultObserver, s, highest))
            highest = x;
    EXPECT_LT(rangeRateKmS(kDefaultObserver, s, rise + 30 * kSecond), -3.0);
    EXPECT_GT(rangeRateKmS(kDefaultObserver, s, set - 30 * kSecond), 3.0);
    EXPECT_NEAR(rangeRateKmS(kDefaultObserver, s, highest), 0.0, 0.1);
    for (double x = rise; x < set; x += 30 * kSecond)
        EXPECT_LT(std::abs(rangeRateKmS(kDefaultObserver, s, x)), 7.5);
}

TEST(PassPrediction, GeostationaryOutOfSightHasNoEvent) {
    const SatState geo = stateOf(geostationaryAt(180.0, 24.0)); // over the Pacific
    const PassPredictor predictor(kDefaultObserver, geo);
    const double t0 = epochDayNumber(21, 24.5);
    EXPECT_LT(predictor.elevation(t0), -30.0);
    EXPECT_DOUBLE_EQ(predictor.nextEvent(t0), t0 + 14.0);
    const std::int64_t T = calendarTimeFromDayNumber(t0);
    const PassInfo p = predictor.pass(T, 0.0, true);
    EXPECT_GE(p.setTime - p.riseTime, 604800);
    EXPECT_NEAR(p.riseTime, T + 14 * 86400, 1);

    // One in sight never sets either.
    const SatState visible = stateOf(geostationaryAt(0.0, 24.0));
    const PassPredictor above(kDefaultObserver, visible);
    EXPECT_GT(above.elevation(t0), 25.0);
    EXPECT_DOUBLE_EQ(above.nextEvent(t0), t0 + 14.0);
}

TEST(PassPrediction, LowPassBetweenCoarseSamplesIsFound) {
    const SatState s = stateOf(noaa19());
    const double t0 = epochDayNumber(21, 25.0);
    // Take a real pass and move the observer along its parallel, away from the
    // ground track, until the pass peaks at +0.5°.
    const auto crossings = scanCrossings(kDefaultObserver, s, t0, t0 + 1.0, 10 * kSecond);
    ASSERT_GE(crossings.size(), 2u);
    const double middle = (crossings[0].dayNumber + crossings[1].dayNumber) / 2;
    auto peakFor = [&](const Observer& o, double* when) {
        double best = -90;
        for (double x = middle - 0.02; x < middle + 0.02; x += 2 * kSecond) {
            const double e = elevationDeg(o, s, x);
            if (e > best) {
                best = e;
                *when = x;
            }
        }
        return best;
    };
    double lo = 0, hi = 40, when = middle;
    const double sign =
        propagate(s, middle).longitudeDeg > kDefaultObserver.westLongitudeDeg ? -1 : 1;
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2;
        const Observer o = makeObserver(kDefaultLatitudeDeg, kDefaultWestLongitudeDeg + sign * mid);
        (peakFor(o, &when) > 0.5 ? lo : hi) = mid;
    }
    const Observer far = makeObserver(kDefaultLatitudeDeg, kDefaultWestLongitudeDeg + sign * lo);
    const double peak = peakFor(far, &when);
    ASSERT_NEAR(peak, 0.5, 0.01);

    // Start the search so that coarse samples fall half a step either side of the
    // peak: every sample is below the horizon.
    const PassPredictor predictor(far, s);
    const double h = s.periodSec / 345600.0;
    const double start = when - 2.5 * h;
    for (int k = 0; k <= 4; ++k)
        ASSERT_LT(predictor.elevation(start + k * h), 0.0) << k;
    const auto truth = scanCrossings(far, s, start, start + 3 * h, 2 * kSecond);
    ASSERT_EQ(truth.size(), 2u);
    EXPECT_NEAR(predictor.nextEvent(start), truth[0].dayNumber, kSecond);
    const PassInfo p = predictor.pass(calendarTimeFromDayNumber(start), 0.0, false);
    EXPECT_NEAR(p.maxElevationDeg, 0.5, 0.02);
    EXPECT_NEAR(p.setTime, calendarTimeFromDayNumber(truth[1].dayNumber), 1);
}

TEST(PassPrediction, InProgressFlagAndMinimumElevation) {
    const SatState s = stateOf(noaa19());
    const PassPredictor predictor(kDefaultObserver, s);
    const std::int64_t day = utcTime(2021, 1, 24, 0, 0, 0);
    // The highest pass of the day.
    PassInfo best{};
    for (std::int64_t t = day; t < day + 86400;) {
        const PassInfo p = predictor.pass(t, 0.0, false);
        if (p.maxElevationDeg > best.maxElevationDeg)
            best = p;
        t = p.setTime + 1;
    }
    ASSERT_GT(best.maxElevationDeg, 30.0);

    const std::int64_t during = best.riseTime + 120;
    const double elevationNow = predictor.elevation(dayNumberFromCalendarTime(during));
    ASSERT_GT(elevationNow, 2.0);
    const PassInfo current = predictor.pass(during, elevationNow - 1.0, true);
    EXPECT_EQ(current.riseTime, during);
    EXPECT_EQ(current.startTime, during);
    EXPECT_NEAR(current.setTime, best.setTime, 1);
    // The crossing search stops once an end is within 0.05° and halves once more.
    EXPECT_NEAR(predictor.elevation(dayNumberFromCalendarTime(current.endTime)), elevationNow - 1.0,
                0.3);

    const PassInfo following = predictor.pass(during, 0.0, false);
    EXPECT_GT(following.riseTime, best.setTime);

    // A minimum the pass reaches: start and end where it is crossed.
    const PassInfo above = predictor.pass(best.riseTime - 60, 10.0, true);
    EXPECT_LT(above.riseTime, above.startTime);
    EXPECT_LT(above.startTime, above.endTime);
    EXPECT_LT(above.endTime, above.setTime);
    for (std::int64_t edge : {above.startTime, above.endTime})
        EXPECT_NEAR(predictor.elevation(dayNumberFromCalendarTime(edge)), 10.0, 0.3);
    // One it does not reach, and one too small to count: rise and set.
    for (double m : {best.maxElevationDeg + 1.0, 0.05}) {
        const PassInfo p = predictor.pass(best.riseTime - 60, m, true);
        EXPECT_EQ(p.startTime, p.riseTime) << m;
        EXPECT_EQ(p.endTime, p.setTime) << m;
    }
}

TEST(PassPrediction, SunriseAndSunsetAtTheDefaultLocation) {
    // The Sun's centre on the true horizon, without refraction, from a full
    // ephemeris. (Almanacs' sunrise is the upper limb with refraction, 0.833°
    // lower, which comes 6 to 8 minutes earlier here.)
    struct Day {
        int year, month, day;
        int riseH, riseM, riseS, setH, setM, setS;
    };
    const Day days[] = {
        {2021, 1, 15, 8, 6, 7, 16, 8, 54},     {2021, 3, 20, 6, 5, 36, 18, 5, 50},
        {2021, 6, 21, 3, 43, 54, 20, 15, 23},  {2021, 9, 23, 5, 51, 3, 17, 48, 6},
        {2021, 12, 21, 8, 11, 35, 15, 40, 19}, {2026, 12, 14, 8, 6, 27, 15, 38, 18},
    };
    const SatState sun = stateOf(sunRecord(), true);
    const PassPredictor predictor(kDefaultObserver, sun);
    for (const Day& d : days) {
        const PassInfo p = predictor.pass(utcTime(d.year, d.month, d.day, 0, 0, 0), 0.0, true);
        EXPECT_NEAR(p.riseTime, utcTime(d.year, d.month, d.day, d.riseH, d.riseM, d.riseS), 60)
            << d.year << "-" << d.month << "-" << d.day;
        EXPECT_NEAR(p.setTime, utcTime(d.year, d.month, d.day, d.setH, d.setM, d.setS), 60)
            << d.year << "-" << d.month << "-" << d.day;
    }
}

TEST(PassPrediction, EventJustPastTheHorizonIsNotReported) {
    // The end of the polar night at 80° N: the first sunrise, then a search that
    // would reach it only with the sample beyond 7 days.
    const Observer arctic = makeObserver(80.0, 0.0);
    const SatState sun = stateOf(sunRecord(), true);
    const PassPredictor predictor(arctic, sun);
    const double from = dayNumberFromCalendarTime(utcTime(2021, 2, 20, 0, 0, 0));
    ASSERT_LT(predictor.elevation(from), 0.0);
    const double firstRise = predictor.nextEvent(from);
    ASSERT_LT(firstRise, from + 7.0);
    const double t0 = firstRise - 7.1;
    EXPECT_DOUBLE_EQ(predictor.nextEvent(t0), t0 + 14.0);
    EXPECT_NEAR(predictor.nextEvent(firstRise - 6.7), firstRise, 2 * kSecond);
}

} // namespace
} // namespace skorval::test
