/*
 * Tests GeoProjection: the centre and limb positions, the sign of map x and y, round trips for
 * both scan kinds, lines of sight that miss the disc, and how far the two scan kinds drift apart.
 */
#include "geo_projection.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace satviews;

namespace {

TEST(GeoProjection, SubSatellitePointIsTheCentreAndTheLimbIsAt6400) {
    const GeoProjection meteosat(0.0, ScanKind::SpinStabilised);
    const auto centre = meteosat.toMap({0.0, 0.0});
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x, 0.0, 1e-9);
    EXPECT_NEAR(centre->y, 0.0, 1e-9);

    // Just inside the equatorial limb (81.3 degrees away) the east-west angle is
    // close to the limb's.
    const auto east = meteosat.toMap({0.0, 81.0});
    ASSERT_TRUE(east);
    // 81 E lies to the east, so x is negative, just short of -6400.
    EXPECT_LT(east->x, -6390.0);
    EXPECT_GT(east->x, -6400.0);
    EXPECT_FALSE(meteosat.toMap({0.0, 82.0}));
    EXPECT_FALSE(meteosat.toMap({0.0, 180.0}));
}

TEST(GeoProjection, WestIsPositiveXAndNorthIsPositiveY) {
    const GeoProjection goes(-75.0, ScanKind::ThreeAxis);
    // 90 W is west of a 75 W satellite and 30 N is north, so both coordinates are positive.
    const auto p = goes.toMap({30.0, -90.0});
    ASSERT_TRUE(p);
    EXPECT_GT(p->x, 0.0);
    EXPECT_GT(p->y, 0.0);
}

TEST(GeoProjection, RoundTripsEveryVisiblePoint) {
    for (ScanKind kind : {ScanKind::SpinStabilised, ScanKind::ThreeAxis}) {
        const GeoProjection geo(140.0, kind);
        for (double lat = -75.0; lat <= 75.0; lat += 5.0) {
            for (double dLon = -75.0; dLon <= 75.0; dLon += 5.0) {
                // remainder folds the longitude into -180..180, so 140 + 75 = 215 becomes -145.
                const LatLon point{lat, std::remainder(140.0 + dLon, 360.0)};
                // Keep to points well inside the limb (81 degrees from the centre).
                if (std::cos(lat * 0.0174533) * std::cos(dLon * 0.0174533) < 0.2)
                    continue;
                const auto map = geo.toMap(point);
                ASSERT_TRUE(map) << lat << " " << dLon;
                const auto back = geo.fromMap(*map);
                ASSERT_TRUE(back);
                EXPECT_NEAR(back->latDeg, point.latDeg, 1e-7);
                // Longitudes are compared modulo 360, so -145 and 215 count as equal.
                EXPECT_NEAR(std::remainder(back->lonEastDeg - point.lonEastDeg, 360.0), 0.0, 1e-7);
            }
        }
    }
}

TEST(GeoProjection, LinesOfSightOffTheDiscMissTheEarth) {
    const GeoProjection geo(0.0, ScanKind::SpinStabilised);
    EXPECT_FALSE(geo.fromMap({6500.0, 0.0}));
    // The diagonal radius is about 6505 units, beyond the limb; 4400 on both axes gives about
    // 6223, which is inside.
    EXPECT_FALSE(geo.fromMap({4600.0, 4600.0}));
    EXPECT_TRUE(geo.fromMap({4400.0, 4400.0}));
}

TEST(GeoProjection, ScanKindsAgreeNearTheCentreAndDifferTowardsTheLimb) {
    const GeoProjection spin(0.0, ScanKind::SpinStabilised);
    const GeoProjection axis(0.0, ScanKind::ThreeAxis);
    const auto a = spin.toMap({5.0, 5.0});
    const auto b = axis.toMap({5.0, 5.0});
    EXPECT_NEAR(a->x, b->x, 1.0);
    const auto c = spin.toMap({60.0, 60.0});
    const auto d = axis.toMap({60.0, 60.0});
    // At (60 N, 60 E) the two scan kinds differ by more than 20 map units in total, against under
    // 1 unit at (5 N, 5 E).
    EXPECT_GT(std::abs(c->x - d->x) + std::abs(c->y - d->y), 20.0);
}

} // namespace
