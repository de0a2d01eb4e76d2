#include "skorval/day_number.h"
#include "skorval/observer.h"
#include "skorval/orbit_constants.h"
#include "skorval/propagator.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace skorval::test {
namespace {

TEST(DayNumber, CalendarRules) {
    EXPECT_EQ(baseDayNumber(1979), 2443874.0);
    EXPECT_EQ(baseDayNumber(1980), 2443874.0 + 365);
    EXPECT_EQ(baseDayNumber(1981), 2443874.0 + 365 + 366);
    EXPECT_EQ(fullYear(80), 1980);
    EXPECT_EQ(fullYear(79), 2079);
    EXPECT_EQ(fullYear(0), 2000);
    EXPECT_DOUBLE_EQ(epochDayNumber(0, 1.5), 2451544.5); // 12:00 UTC 1 January 2000
    EXPECT_DOUBLE_EQ(dayNumberFromCalendarTime(946728000), 2451544.5);
    SkorvalSystemTime t{2000, 1, 6, 1, 12, 0, 0, 500};
    EXPECT_NEAR(dayNumberFromSystemTime(t), 2451544.5 + 0.5 / 86400.0, 1e-9);
    // Calendar times survive the round trip whatever the local time zone is.
    // Past January 2038 the interface's 32 bits count on as unsigned.
    for (std::uint32_t s : {0u, 315532800u, 946728000u, 1611489600u, 2000000000u, 2147483648u,
                            3471292800u /* 2080-01-01 */})
        EXPECT_EQ(calendarTimeFromDayNumber(dayNumberFromCalendarTime(s)), s);
    for (std::uint32_t s = 600000000; s < 4200000000u; s += 74999)
        ASSERT_EQ(calendarTimeFromDayNumber(dayNumberFromCalendarTime(s)), s);
}

TEST(ObserverGeometry, SiderealAngleAtJ2000) {
    EXPECT_NEAR(siderealAngleDeg(2451544.5), 280.46, 0.005);
}

TEST(ObserverGeometry, LocalVectors) {
    const Observer o = makeObserver(0.0, 0.0);
    EXPECT_NEAR(o.east[0], 0.0, 1e-12);
    EXPECT_NEAR(o.east[1], -1.0, 1e-12); // y points to 90° west, so east is −y
    EXPECT_NEAR(o.east[2], 0.0, 1e-12);
    EXPECT_NEAR(o.up[0], 1.0, 1e-12);
    EXPECT_NEAR(o.south[2], -1.0, 1e-12);
    EXPECT_NEAR(o.position[0], 6378.14, 1e-6);

    EXPECT_DOUBLE_EQ(makeObserver(90.0, 0.0).latitudeDeg, 89.999);
    EXPECT_DOUBLE_EQ(makeObserver(-95.0, 0.0).latitudeDeg, -89.999);

    // A body straight above is at elevation 90; one on the northern horizon at
    // azimuth 0, the eastern at 90.
    const Observer p = makeObserver(52.16, -0.55);
    const Vec3 above = {p.position[0] + 1000 * p.up[0], p.position[1] + 1000 * p.up[1],
                        p.position[2] + 1000 * p.up[2]};
    EXPECT_NEAR(lookAngles(p, above[0], above[1], above[2]).elevationDeg, 90.0, 1e-6);
    const LookAngles north =
        lookAngles(p, p.position[0] - 1000 * p.south[0], p.position[1] - 1000 * p.south[1],
                   p.position[2] - 1000 * p.south[2]);
    EXPECT_NEAR(std::fmod(north.azimuthDeg + 180.0, 360.0) - 180.0, 0.0, 1e-6); // 0 or 360
    EXPECT_NEAR(north.elevationDeg, 0.0, 1e-6);
    const LookAngles east =
        lookAngles(p, p.position[0] + 1000 * p.east[0], p.position[1] + 1000 * p.east[1],
                   p.position[2] + 1000 * p.east[2]);
    EXPECT_NEAR(east.azimuthDeg, 90.0, 1e-6);
}

TEST(Propagation, ElementsGiveTheirOwnOrbit) {
    SatState s;
    deriveState(noaa19(), false, s);
    EXPECT_NEAR(s.periodSec, 86400.0 / 14.12449631, 1e-9);
    EXPECT_NEAR(s.semiMajorAxisKm, 7234.0, 5.0);
    // Sun-synchronous: the node turns east by about a degree a day.
    EXPECT_NEAR(s.nodeRateDegPerDay, 0.9856, 0.05);
    // At the epoch with no decay the body sits at the elements' mean anomaly (the
    // perigee having turned since the perigee passage); the argument of latitude
    // gives the latitude.
    SatElements e = noaa19();
    e.decayRevPerDay2 = 0.0;
    e.eccentricity = 0.0;
    e.argPerigeeDeg = 0.0;
    e.meanAnomalyDeg = 30.0;
    deriveState(e, false, s);
    const OrbitPosition p = propagate(s, s.epochDayNumber);
    const double u = 30.0 + (s.epochDayNumber - s.perigeeDayNumber) * s.perigeeRateDegPerDay;
    EXPECT_NEAR(p.latitudeDeg, std::asin(std::sin(u * kDegToRad) * s.sinIncl) * kRadToDeg, 1e-4);
    // Decay adds decay × Δ × (Δ − 1) revolutions.
    SatElements decaying = e;
    decaying.decayRevPerDay2 = 0.001;
    SatState d;
    deriveState(decaying, false, d);
    const double t = s.epochDayNumber + 3.0;
    const OrbitPosition slow = propagate(s, t);
    const double extraRev =
        0.001 * (3.0 + 30.0 / 360.0 / 14.12449631) * (3.0 + 30.0 / 360.0 / 14.12449631 - 1.0);
    const OrbitPosition fast = propagate(d, t - extraRev / 14.12449631);
    EXPECT_NEAR(fast.latitudeDeg, slow.latitudeDeg, 0.05);
}

TEST(Propagation, HostileElementsStayBounded) {
    SatElements low = noaa19();
    low.meanMotionRevPerDay = 16.5;
    low.eccentricity = 0.2; // perigee far inside the Earth
    SatState s;
    deriveState(low, false, s);
    double smallest = 1e9;
    for (int i = 0; i < 200; ++i)
        smallest = std::min(smallest, propagate(s, s.epochDayNumber + i * 0.001).radiusKm);
    EXPECT_DOUBLE_EQ(smallest, kMinimumRadiusKm);

    // Eccentricities at and near 1, a mean motion of 0 or of nonsense size: the
    // arithmetic ends and gives numbers.
    for (double e : {0.999999, 1.0}) {
        for (double n : {0.0, 14.0, 1e12}) {
            SatElements h = noaa19();
            h.eccentricity = e;
            h.meanMotionRevPerDay = n;
            deriveState(h, false, s);
            for (int i = 0; i < 50; ++i) {
                const OrbitPosition p = propagate(s, s.epochDayNumber + i * 0.37);
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.latitudeDeg)) << e << " " << n;
            }
        }
    }
}

} // namespace
} // namespace skorval::test
