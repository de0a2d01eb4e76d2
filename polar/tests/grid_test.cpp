// Geolocation of polar pictures: the frame from the picture's element set, the
// projection both ways, its agreement with the orbit library, the refusals, the
// outline map reader and the readouts.

#include "polar/polar_grid.h"

#include "skorval/day_number.h"
#include "skorval/propagator.h"

#include <QtEndian>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

#include <gtest/gtest.h>

namespace {

using namespace polar;

// NOAA 19 on 24 January 2021.
PolarElements noaa19() {
    PolarElements e;
    e.epochYear = 21;
    e.epochDay = 24.11321805;
    e.inclinationDeg = 99.1927;
    e.ascendingNodeDeg = 41.1717;
    e.eccentricity = 0.0014063;
    e.argPerigeeDeg = 173.6595;
    e.meanAnomalyDeg = 186.4756;
    e.meanMotionRevPerDay = 14.12449631;
    e.decayRevPerDay2 = 0.00000047;
    return e;
}

// A Meteor-like orbit: higher, not sun-synchronous.
PolarElements meteorLike() {
    PolarElements e = noaa19();
    e.inclinationDeg = 82.5;
    e.meanMotionRevPerDay = 13.84;
    e.ascendingNodeDeg = 120.0;
    return e;
}

// The "-a" passes begin at this first-line time; passes() starts the "-b" passes 3060 or 3120
// seconds later.
constexpr long long kNoon = 1611489600; // 2021-01-24 12:00:00 UTC

// Only the satellite type, element set and first-line time are set and no rows are stored, yet the
// tests below expect calculateGrid to succeed on such a picture.
std::unique_ptr<PolarPicture> picture(int type, const PolarElements& e, long long time) {
    auto p = std::make_unique<PolarPicture>(type);
    p->setElements(e);
    p->setFirstLineTime(time);
    return p;
}

// One pass to grid; name is printed with each failure so a broken case can be told apart.
struct PassCase {
    const char* name;
    int type;
    PolarElements elements;
    long long time;
};

// Half a revolution apart: one pass heads north, the other south.
std::vector<PassCase> passes() {
    // The offsets are about half an orbital period: 1440 / 14.12449631 ≈ 101.95 minutes for NOAA,
    // half of which is about 3058 s, and 1440 / 13.84 ≈ 104.05 minutes for the Meteor-like set,
    // half of which is about 3121 s.
    return {{"noaa-a", kNoaa, noaa19(), kNoon},
            {"noaa-b", kNoaa, noaa19(), kNoon + 3060},
            {"meteor-a", kMeteor, meteorLike(), kNoon},
            {"meteor-b", kMeteor, meteorLike(), kNoon + 3120}};
}

bool northbound(const GridFrame& f) {
    return f.A.z > 0;
}

// Each pixel is unprojected and projected back, once plainly and once with an offset of 17 columns
// and -40 lines added both to the pixel and to the shift arguments, so the round trip must land on
// the shifted pixel; one unit of slack allows for rounding.
TEST(PolarGrid, PixelToGroundAndBackStaysWithinOnePixel) {
    int north = 0, south = 0;
    for (const PassCase& c : passes()) {
        const auto pic = picture(c.type, c.elements, c.time);
        const GridCalculation g = calculateGrid(*pic);
        ASSERT_TRUE(g.ok()) << c.name << ": " << g.refusal.toStdString();
        (northbound(g.frame) ? north : south)++;
        // The columns run from near the left edge through both sides of the centre column to near
        // the right edge.
        const int wh = scanGeometryOf(c.type)->centre;
        for (const auto& [gx, gy] : {std::pair{0, 0}, std::pair{17, -40}}) {
            for (int x : {2, wh / 4, wh - 1, wh, wh + 1, 3 * wh / 2, 2 * wh - 2}) {
                for (int line : {0, 1, 700, 1200, 2399}) {
                    const auto ground = unprojectPoint(g.frame, x + gx, line + gy, gx, gy);
                    ASSERT_TRUE(ground) << c.name << " " << x << "," << line;
                    const auto back = projectPoint(g.frame, ground->latitudeDeg,
                                                   ground->westLongitudeDeg, gx, gy);
                    ASSERT_TRUE(back);
                    EXPECT_LE(std::abs(back->x - (x + gx)), 1) << c.name << " " << x << "," << line;
                    EXPECT_LE(std::abs(back->line - (line + gy)), 1)
                        << c.name << " " << x << "," << line;
                }
            }
        }
    }
    // Two northbound and two southbound passes are expected, so both directions of the projection
    // have been exercised.
    EXPECT_EQ(north, 2);
    EXPECT_EQ(south, 2);
}

TEST(PolarGrid, CentreColumnFollowsTheLibrarysSubSatellitePoint) {
    for (const PassCase& c : passes()) {
        const auto pic = picture(c.type, c.elements, c.time);
        const GridCalculation g = calculateGrid(*pic);
        ASSERT_TRUE(g.ok());
        // The picture's elements are copied field by field into the library's own element type,
        // with the epoch year narrowed to 16 bits.
        SatElements se{};
        se.epochYear = static_cast<std::int16_t>(c.elements.epochYear);
        se.epochDay = c.elements.epochDay;
        se.inclinationDeg = c.elements.inclinationDeg;
        se.ascendingNodeDeg = c.elements.ascendingNodeDeg;
        se.eccentricity = c.elements.eccentricity;
        se.argPerigeeDeg = c.elements.argPerigeeDeg;
        se.meanAnomalyDeg = c.elements.meanAnomalyDeg;
        se.meanMotionRevPerDay = c.elements.meanMotionRevPerDay;
        se.decayRevPerDay2 = c.elements.decayRevPerDay2;
        skorval::SatState state;
        skorval::deriveState(se, false, state);
        const int wh = scanGeometryOf(c.type)->centre;
        for (int line : {0, 400, 1200, 2398}) {
            const auto ground = unprojectPoint(g.frame, wh, line);
            ASSERT_TRUE(ground);
            const double t = skorval::dayNumberFromCalendarTime(c.time) + line / 2.0 / 86400.0;
            const skorval::OrbitPosition p = skorval::propagate(state, t);
            // The library gives geocentric latitudes.
            constexpr double kRad = std::numbers::pi / 180.0;
            // The grid's latitude is converted with tan(geocentric) = (1 − e²)·tan(latitude),
            // where 1 − e² ≈ 0.99331 for the Earth's ellipsoid, so both sides are geocentric.
            const double geocentric =
                std::atan(0.99331 * std::tan(ground->latitudeDeg * kRad)) / kRad;
            // The grid follows the mean motion along the pass; the small
            // eccentricity moves the satellite ahead or behind by up to a
            // tenth of a degree in ten minutes.
            const double tolerance = 0.02 + 0.09 * line / 1200.0;
            EXPECT_NEAR(geocentric, p.latitudeDeg, tolerance) << c.name << " line " << line;
            // The longitude difference is wrapped into ±180 by removing the nearest multiple of
            // 360 (359.5 becomes -0.5), then scaled by the cosine of the latitude so that it is
            // judged as a distance along the parallel, in degrees.
            double dl = ground->westLongitudeDeg - p.longitudeDeg;
            dl -= 360.0 * std::round(dl / 360.0);
            EXPECT_NEAR(dl * std::cos(p.latitudeDeg * kRad), 0.0, tolerance)
                << c.name << " line " << line;
        }
    }
}

TEST(PolarGrid, WestLiesLeftOnNorthUpPictures) {
    for (const PassCase& c : passes()) {
        const auto pic = picture(c.type, c.elements, c.time);
        const GridCalculation g = calculateGrid(*pic);
        ASSERT_TRUE(g.ok());
        const ScanGeometry& scan = *scanGeometryOf(c.type);
        const bool ascending = northbound(g.frame);
        const auto ground = unprojectPoint(g.frame, scan.centre, 1200);
        ASSERT_TRUE(ground);
        // Longitudes here count west as positive, so +3 is to the west and -3 to the east.
        const auto west = projectPoint(g.frame, ground->latitudeDeg, ground->westLongitudeDeg + 3);
        const auto east = projectPoint(g.frame, ground->latitudeDeg, ground->westLongitudeDeg - 3);
        const auto north = projectPoint(g.frame, ground->latitudeDeg + 2, ground->westLongitudeDeg);
        ASSERT_TRUE(west && east && north);
        EXPECT_LT(toPicture(scan, ascending, 0, *west).x, toPicture(scan, ascending, 0, *east).x)
            << c.name;
        const auto here = projectPoint(g.frame, ground->latitudeDeg, ground->westLongitudeDeg);
        ASSERT_TRUE(here);
        EXPECT_LT(toPicture(scan, ascending, 0, *north).row,
                  toPicture(scan, ascending, 0, *here).row)
            << c.name;
        // Picture to projection and back.
        const PictureXY p = toPicture(scan, ascending, 0, *west);
        // The picture-to-grid round trip is expected to be exact, not merely within a pixel.
        const GridPoint q = fromPicture(scan, ascending, p.x, p.row);
        EXPECT_EQ(q.x, west->x);
        EXPECT_EQ(q.line, west->line);
    }
}

// Columns on both sides outside the scan have no ground position, and a default-built frame yields
// nothing either way.
TEST(PolarGrid, PixelsOffTheScanHaveNoPosition) {
    const auto pic = picture(kNoaa, noaa19(), kNoon);
    const GridCalculation g = calculateGrid(*pic);
    ASSERT_TRUE(g.ok());
    for (int x : {-300, -1, 910, 1400})
        EXPECT_FALSE(unprojectPoint(g.frame, x, 100)) << x;
    EXPECT_FALSE(unprojectPoint(GridFrame{}, 454, 100));
    EXPECT_FALSE(projectPoint(GridFrame{}, 50, 0));
}

// Each case spoils one aspect of an otherwise griddable picture; a refusal must also leave the
// frame marked as not calculated.
TEST(PolarGrid, RefusesWhatCannotBeGriddedWithAReason) {
    struct Case {
        const char* name;
        std::function<void(PolarPicture&)> spoil;
    };
    const std::vector<Case> cases = {
        {"no elements", [](PolarPicture& p) { p.clearElements(); }},
        {"okean", [](PolarPicture& p) { p.setSatelliteType(kOkean); }},
        {"time zero", [](PolarPicture& p) { p.setFirstLineTime(0); }},
        {"eccentricity",
         [](PolarPicture& p) {
             auto e = noaa19();
             e.eccentricity = 1.2;
             p.setElements(e);
         }},
        {"mean motion",
         [](PolarPicture& p) {
             auto e = noaa19();
             e.meanMotionRevPerDay = 0;
             p.setElements(e);
         }},
        {"below the ground",
         [](PolarPicture& p) {
             auto e = noaa19();
             // By Kepler's third law, 18 revolutions a day gives an orbit radius of about 6150 km,
             // under the Earth's surface.
             e.meanMotionRevPerDay = 18;
             p.setElements(e);
         }},
        {"scan misses",
         [](PolarPicture& p) {
             auto e = noaa19();
             // One revolution a day gives a radius of about 42,000 km.
             e.meanMotionRevPerDay = 1;
             p.setElements(e);
         }},
    };
    for (const Case& c : cases) {
        auto pic = picture(kNoaa, noaa19(), kNoon);
        c.spoil(*pic);
        const GridCalculation g = calculateGrid(*pic);
        EXPECT_FALSE(g.ok()) << c.name;
        EXPECT_FALSE(g.frame.calculated) << c.name;
    }
    // A near-parabolic orbit still ends and never yields a NaN.
    auto e = noaa19();
    e.eccentricity = 0.999999;
    auto pic = picture(kNoaa, e, kNoon);
    const GridCalculation g = calculateGrid(*pic);
    if (g.ok()) {
        // A NaN fails every comparison, so this bound also catches NaN coordinates, not just
        // runaway ones.
        for (const GridPoint& p : g.table.points)
            EXPECT_LT(std::abs(p.x) + std::abs(p.line), 3000000);
    }
}

// Epoch distance is measured from the picture to the elements: a picture 400 days after the epoch
// gives about -400, and the text must say the elements are "before".
TEST(PolarGrid, ElementsFarFromThePictureStillGridAndSaySo) {
    // An archived picture gridded with a set loaded 400 days later, and one
    // whose set is 400 days older than the pass.
    for (const long long shiftDays : {-400LL, 400LL}) {
        const auto pic = picture(kNoaa, noaa19(), kNoon + shiftDays * 86400);
        const GridCalculation g = calculateGrid(*pic);
        ASSERT_TRUE(g.ok()) << g.refusal.toStdString();
        EXPECT_TRUE(g.frame.calculated);
        EXPECT_NEAR(g.epochDistanceDays, -static_cast<double>(shiftDays), 1.0);
        const QString said = epochDistanceText(g.epochDistanceDays);
        EXPECT_TRUE(said.contains(QStringLiteral("400 days"))) << said.toStdString();
        EXPECT_TRUE(
            said.contains(shiftDays > 0 ? QStringLiteral("before") : QStringLiteral("after")))
            << said.toStdString();
    }
    // A distance of 0.3 days is reported as elements of the picture's own day.
    EXPECT_EQ(epochDistanceText(0.3), QStringLiteral("Grid from elements of the picture's day"));
}

QByteArray mapOf(std::initializer_list<int> values) {
    // Each value becomes two little-endian bytes in order; for example 1001 becomes E9 03.
    QByteArray out(static_cast<qsizetype>(values.size() * 2), '\0');
    int k = 0;
    for (int v : values)
        qToLittleEndian<qint16>(static_cast<qint16>(v), out.data() + 2 * k++);
    return out;
}

TEST(PolarGrid, OutlineMapKeepsPointsByDetailAndType) {
    // A coast of five points (levels 5, 2, 3, 4), then a border of three.
    const QByteArray map = mapOf({1001, 600, -60,  5, 610, -50, 2,  620, -40, 3,  630, -30, 4,
                                  640,  -20, 2001, 0, 0,   7,   10, 10,  2,   20, 20,  9999});
    struct Case {
        int detail;
        bool boundaries;
        std::vector<std::size_t> sizes;
    };
    // The coast yields 3, 4 and 5 points at detail 0, 1 and 2 and the border 2, 2 and 3; with
    // boundaries off, only the coast line is returned.
    for (const Case& c : std::vector<Case>{
             {0, true, {3, 2}}, {1, true, {4, 2}}, {2, true, {5, 3}}, {0, false, {3}}}) {
        const auto lines = readOutlines(map, c.detail, c.boundaries);
        ASSERT_EQ(lines.size(), c.sizes.size()) << c.detail;
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].points.size(), c.sizes[i]) << c.detail << " line " << i;
    }
    const auto lines = readOutlines(map, 2, true);
    // The first point's stored 600 and -60 read back as 10 degrees latitude and 1 degree west.
    EXPECT_DOUBLE_EQ(lines[0].points[0].latitudeDeg, 10.0);
    EXPECT_DOUBLE_EQ(lines[0].points[0].westLongitudeDeg, 1.0); // 1 degree west
    EXPECT_EQ(lines[1].type, 2001);
    // Cut short anywhere, the reader keeps what is whole and never reads past.
    for (qsizetype cut = 0; cut < map.size(); ++cut)
        readOutlines(map.left(cut), 2, true);
}

// Zero latitude and longitude carry a trailing space where a hemisphere letter would go, ±180
// carries none, and a negative longitude is east; positionText rounds to one decimal, 52.16 to
// 52.2 and -0.55 to 0.6 E.
TEST(PolarGrid, LabelsAndReadouts) {
    const QString deg(QChar(0xB0));
    EXPECT_EQ(latitudeLabel(-85), "85" + deg + "S");
    EXPECT_EQ(latitudeLabel(0), "0" + deg + " ");
    EXPECT_EQ(longitudeLabel(180), "180" + deg);
    EXPECT_EQ(longitudeLabel(-180), "180" + deg);
    EXPECT_EQ(longitudeLabel(0), "0" + deg + " ");
    EXPECT_EQ(longitudeLabel(-5), "5" + deg + "E");
    EXPECT_EQ(positionText({52.16, -0.55}), "52.2" + deg + "N  0.6" + deg + "E");

    struct Case {
        GroundPoint to;
        double km, bearing;
    };
    const GroundPoint from{0, 0};
    // One degree of arc is 2π·6371 / 360 ≈ 111.2 km; west longitude -1 is one degree east, hence
    // bearing 90.
    for (const Case& c : std::vector<Case>{{{1, 0}, 111.2, 0},
                                           {{0, -1}, 111.2, 90},
                                           {{-1, 0}, 111.2, 180},
                                           {{0, 1}, 111.2, 270}}) {
        const DistanceBearing d = distanceAndBearing(from, c.to);
        EXPECT_NEAR(d.distanceKm, c.km, 0.1);
        EXPECT_NEAR(d.bearingDeg, c.bearing, 0.01);
    }
    // A point to itself gives exactly zero for both distance and bearing.
    const DistanceBearing same = distanceAndBearing({52, 1}, {52, 1});
    EXPECT_EQ(same.distanceKm, 0.0);
    EXPECT_EQ(same.bearingDeg, 0.0);
}

} // namespace
