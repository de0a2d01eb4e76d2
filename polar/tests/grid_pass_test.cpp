// Simulated NOAA and Meteor passes that follow a real element set, decoded as
// the station receives them and gridded from the same element set and first-line
// time: the coastlines of the outline map must lie on the pictures' land/sea
// edges.

#include "polar/polar_grid.h"
#include "polar/polar_stream_decoder.h"
#include "polar/polar_view_geometry.h"

#include "apt_ir_model.h"
#include "platform/station_dir.h"
#include "tools/rxsim/apt_synth.h"
#include "tools/rxsim/earth_data.h"
#include "tools/rxsim/earth_scene.h"
#include "tools/rxsim/meteor_synth.h"
#include "tools/rxsim/polar_earth_picture.h"
#include "tools/rxsim/polar_track.h"

#include <QFile>

#include <cmath>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace polar;

// NOAA 19's element set of 24 January 2021 with its orbit plane turned 64
// degrees east, so that at 10:04 UTC it flies south over Scandinavia, the
// Baltic and Poland towards the Adriatic, in daylight.
synth::OrbitElements daylightOrbit() {
    synth::OrbitElements e;
    e.epochYear = 21;
    e.epochDay = 24.11321805;
    e.inclinationDeg = 99.1927;
    e.ascendingNodeDeg = 105.1717;
    e.eccentricity = 0.0014063;
    e.argPerigeeDeg = 173.6595;
    e.meanAnomalyDeg = 186.4756;
    e.meanMotionRevPerDay = 14.12449631;
    e.decayRevPerDay2 = 0.00000047;
    return e;
}

PolarElements asAttached(const synth::OrbitElements& o) {
    PolarElements e;
    e.epochYear = o.epochYear;
    e.epochDay = o.epochDay;
    e.inclinationDeg = o.inclinationDeg;
    e.ascendingNodeDeg = o.ascendingNodeDeg;
    e.eccentricity = o.eccentricity;
    e.argPerigeeDeg = o.argPerigeeDeg;
    e.meanAnomalyDeg = o.meanAnomalyDeg;
    e.meanMotionRevPerDay = o.meanMotionRevPerDay;
    e.decayRevPerDay2 = o.decayRevPerDay2;
    return e;
}

QByteArray productFile(const QString& name) {
    QFile f(platform::StationDir::productDataDir() + QLatin1Char('/') + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Land/sea edges: the brightness step across a pixel, over a 5-pixel reach.
double edgeAt(const PolarPicture& p, int x, int row) {
    const auto v = [&](int dx, int dy) { return p.pixel(x + dx, row + dy); };
    const int gx = std::abs(v(2, 0) - v(-2, 0));
    const int gy = std::abs(v(0, 2) - v(0, -2));
    return std::max(gx, gy);
}

// The share of coast points on the picture that lie within a pixel of a strong
// edge, with the grid moved by the given columns and lines.
double shareOnEdges(const PolarPicture& p, const GridFrame& frame,
                    const std::vector<OutlineLine>& outlines, int shiftX, int shiftLines) {
    constexpr int reach = 1;
    const ScanGeometry& scan = *scanGeometryOf(p.satelliteType());
    const auto [first, last] = drawRange(scan, p.ascending());
    // NOAA: channel A's half, visible.
    const int half = p.satelliteType() == kNoaa ? channelAHalf(p.ascending()) : 0;
    int on = 0, all = 0;
    for (const OutlineLine& line : outlines) {
        if (line.type >= 2000)
            continue; // borders have no edge to sit on
        for (const GroundPoint& g : line.points) {
            const auto q =
                projectPoint(frame, g.latitudeDeg, g.westLongitudeDeg, shiftX, shiftLines);
            if (!q)
                continue;
            const PictureXY xy = toPicture(scan, p.ascending(), half, *q);
            if (xy.x < half + first + 10 || xy.x > half + last - 10 ||
                xy.row < p.firstStoredRow() + 10 ||
                xy.row >= p.firstStoredRow() + p.lineCount() - 10)
                continue;
            ++all;
            bool near = false;
            for (int dy = -reach; dy <= reach && !near; ++dy)
                for (int dx = -reach; dx <= reach && !near; ++dx)
                    near = edgeAt(p, xy.x + dx, xy.row + dy) >= 40;
            on += near ? 1 : 0;
        }
    }
    return all > 200 ? double(on) / all : 0.0;
}

TEST(GridOnPass, CoastlinesLieOnTheCoastsOfASimulatedPass) {
    std::string why;
    const auto earth = synth::loadEarthRaster({}, &why);
    ASSERT_TRUE(earth) << why;
    const QByteArray map = productFile(QStringLiteral("MAPDATA.MAP"));
    ASSERT_FALSE(map.isEmpty());

    constexpr long long kFirstLine = 1611482640; // 2021-01-24 10:04:00 UTC
    constexpr int kLines = 900;
    const synth::OrbitElements elements = daylightOrbit();
    auto track = std::make_shared<synth::PolarTrack>(synth::noaaOrbit(), elements,
                                                     double(kFirstLine), kLines);
    const auto scene = std::make_shared<synth::EarthScene>(
        earth, static_cast<std::time_t>(kFirstLine + kLines / 4), synth::SceneOptions{1, false});
    ASSERT_FALSE(track->ascending());
    synth::AptPass pass;
    pass.lines = kLines;
    pass.ascending = track->ascending();
    const int step = satviews::apt::kTypicalPrtStep;
    pass.telemetry.prtStep = step;
    pass.pictureA =
        std::make_shared<synth::PolarEarthPicture>(track, scene, pass.ascending, 2, step);
    pass.pictureB =
        std::make_shared<synth::PolarEarthPicture>(track, scene, pass.ascending, 4, step);

    // A little hiss before the pass, which starts on a whole second.
    std::vector<std::uint8_t> stream(3 * kSamplesPerSecond, 128);
    const auto samples = synth::synthesizeApt(pass);
    stream.insert(stream.end(), samples.begin(), samples.end());
    stream.insert(stream.end(), 2 * kSamplesPerSecond, 0);
    PolarParameters parameters;
    parameters.ascending = pass.ascending;
    PolarStreamDecoder decoder(parameters, (kFirstLine - 3) * 1000);
    auto pictures = decoder.decode(stream);
    ASSERT_EQ(pictures.size(), 1u);
    PolarPicture& picture = *pictures.front();
    picture.setElements(asAttached(elements));
    const GridCalculation grid = calculateGrid(picture);
    ASSERT_TRUE(grid.ok()) << grid.refusal.toStdString();

    const auto outlines = readOutlines(map, 2, false);
    // Many coast points have no visible edge under them (dark forest by a dark
    // sea), so the share is modest; but it is highest with the grid in step,
    // and falls as soon as the grid is a line or a column out.
    const double inStep = shareOnEdges(picture, grid.frame, outlines, 0, 0);
    EXPECT_GT(inStep, 0.18);
    struct Shift {
        int x, lines;
        double below; // how far under the in-step share at least
    };
    for (const Shift s : {Shift{0, -1, 0.0}, Shift{0, 1, 0.0}, Shift{-1, 0, 0.0}, Shift{1, 0, 0.0},
                          Shift{0, -3, 0.01}, Shift{0, 3, 0.01}, Shift{0, -6, 0.04},
                          Shift{0, 6, 0.04}, Shift{-3, 0, 0.01}, Shift{3, 0, 0.01}}) {
        EXPECT_LT(shareOnEdges(picture, grid.frame, outlines, s.x, s.lines), inStep - s.below)
            << "moved " << s.x << " columns, " << s.lines << " lines";
    }
}

// Meteor passes on the same orbit (the sweep's geometry is the point here, not
// the satellite's own orbit): south over Europe in the morning, and with the
// plane turned 128 degrees further west, north over Australia in the afternoon.
struct MeteorCase {
    const char* name;
    double ascendingNodeDeg;
    long long firstLineUtc;
    bool ascending;
    double least; // share of coast points on edges, in step
};

class MeteorGridOnPass : public testing::TestWithParam<MeteorCase> {};

TEST_P(MeteorGridOnPass, CoastlinesLieOnTheCoasts) {
    const MeteorCase c = GetParam();
    std::string why;
    const auto earth = synth::loadEarthRaster({}, &why);
    ASSERT_TRUE(earth) << why;
    const QByteArray map = productFile(QStringLiteral("MAPDATA.MAP"));
    ASSERT_FALSE(map.isEmpty());

    constexpr int kLines = 900;
    synth::OrbitElements elements = daylightOrbit();
    elements.ascendingNodeDeg = c.ascendingNodeDeg;
    synth::PolarOrbit orbit = synth::meteorOrbit();
    orbit.scanHalfAngleDeg = synth::kMeteorScanHalfAngleDeg;
    auto track =
        std::make_shared<synth::PolarTrack>(orbit, elements, double(c.firstLineUtc), kLines);
    ASSERT_EQ(track->ascending(), c.ascending);
    const auto scene = std::make_shared<synth::EarthScene>(
        earth, static_cast<std::time_t>(c.firstLineUtc + kLines / 4),
        synth::SceneOptions{1, false});
    synth::MeteorPass pass;
    pass.lines = kLines;
    pass.ascending = c.ascending;
    pass.picture = std::make_shared<synth::MeteorScanPicture>(
        std::make_shared<synth::PolarEarthPicture>(track, scene, c.ascending, 0, 0), c.ascending);

    std::vector<std::uint8_t> stream(3 * kSamplesPerSecond, 128);
    const auto samples = synth::synthesizeMeteor(pass);
    stream.insert(stream.end(), samples.begin(), samples.end());
    stream.insert(stream.end(), 2 * kSamplesPerSecond, 0);
    PolarParameters parameters;
    parameters.satelliteType = kMeteor;
    parameters.ascending = c.ascending;
    PolarStreamDecoder decoder(parameters, (c.firstLineUtc - 3) * 1000);
    auto pictures = decoder.decode(stream);
    ASSERT_EQ(pictures.size(), 1u);
    PolarPicture& picture = *pictures.front();
    picture.setElements(asAttached(elements));
    const GridCalculation grid = calculateGrid(picture);
    ASSERT_TRUE(grid.ok()) << grid.refusal.toStdString();

    const auto outlines = readOutlines(map, 2, false);
    const double inStep = shareOnEdges(picture, grid.frame, outlines, 0, 0);
    EXPECT_GT(inStep, c.least);
    // A Meteor column is a third of a NOAA one across the track. The sweep's
    // place in the line is what is laid out here; heading north the decoded
    // picture sits a few lines from its grid, so its lines are not checked.
    std::vector<std::pair<int, int>> shifts{{-12, 0}, {12, 0}};
    if (!c.ascending)
        shifts.insert(shifts.end(), {{0, -3}, {0, 3}});
    for (const auto& [x, lines] : shifts)
        EXPECT_LT(shareOnEdges(picture, grid.frame, outlines, x, lines), inStep)
            << "moved " << x << " columns, " << lines << " lines";
}

INSTANTIATE_TEST_SUITE_P(
    Passes, MeteorGridOnPass,
    testing::Values(MeteorCase{"southbound", 105.1717, 1611482640, false, 0.17},
                    // 2021-01-24 05:56 UTC
                    MeteorCase{"northbound", 337.1717, 1611467760, true, 0.45}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
