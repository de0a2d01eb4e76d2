// The Earth pictures: land where the programs' land masks say land, infrared
// grey values that the programs' calibrations read back as the scene's
// temperatures, passes over the station, and the same pictures for the same seed.

#include "tools/rxsim/apt_synth.h"
#include "tools/rxsim/earth_data.h"
#include "tools/rxsim/earth_scene.h"
#include "tools/rxsim/geo_earth_picture.h"
#include "tools/rxsim/polar_earth_picture.h"
#include "tools/rxsim/polar_track.h"
#include "tools/rxsim/programme.h"
#include "tools/rxsim/scenario.h"

#include "imaging/meteosat_calibration.h"
#include "imaging/overlay_mask.h"
#include "platform/station_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>

namespace {

using synth::SensorChannel;

// Every table, mask and raster the tests read comes from the station's product data directory,
// found by name without regard to letter case.
QString productFile(const char* name) {
    return platform::caseInsensitivePath(platform::StationDir::productDataDir(),
                                         QString::fromLatin1(name));
}

// Loads the product copy of the Earth raster on each call;
// SameSeedSameSkyAndTheChartWithoutTheRaster asserts the result before using it, the other tests
// hand it straight to EarthScene.
std::shared_ptr<const satviews::EarthRaster> earth() {
    return synth::loadEarthRaster(productFile(synth::kEarthRasterName).toStdString());
}

// Noon over Greenwich on the first of May.
constexpr std::time_t kNoonMay1 = 1714564800;

// Prepends a start clock of noon on 1 May 2024 and the product Earth raster to the given items, so
// every item is dated and painted from the real raster; on a parse error the failure shows the
// error's line and message, and an empty Scenario keeps the test running instead of throwing from
// value().
synth::Programme programmeOf(const std::string& text, std::string* warnings = nullptr) {
    synth::ScenarioError error;
    auto scenario =
        synth::parseScenario("start 2024-05-01T12:00\nearth " +
                                 productFile(synth::kEarthRasterName).toStdString() + "\n" + text,
                             &error);
    EXPECT_TRUE(scenario.has_value()) << error.line << ": " << error.message;
    return synth::Programme(scenario.value_or(synth::Scenario{}), 0, warnings);
}

// Reads whitespace-separated integers until end of file or the first token that is not one; a
// missing file gives an empty vector, which the size assertions in the calibration test then
// reject.
std::vector<int> readNumbers(const QString& path) {
    std::vector<int> values;
    std::ifstream in(path.toStdString());
    int v = 0;
    while (in >> v)
        values.push_back(v);
    return values;
}

} // namespace

// Each case sets family, code and the two letters on a picture and checks what earthViewFor
// returns: a null name means no Earth view at all (ADMN, TE01, MAN), otherwise the view's name and
// sensor channel; the GOES names differ with the letters, not only with the code.
TEST(EarthPicture, ViewAndChannelFollowThePictureName) {
    struct Case {
        synth::WefaxFamily family;
        const char* code;
        char satellite;
        char sensor;
        const char* name; // nullptr: no view of the Earth
        SensorChannel channel;
    };
    using F = synth::WefaxFamily;
    const Case cases[] = {
        {F::Meteosat, "C03", 'I', 'I', "C03", SensorChannel::Visible},
        {F::Meteosat, "D2", 'I', 'I', "D2", SensorChannel::Infrared},
        {F::Meteosat, "E3", 'I', 'I', "E3", SensorChannel::WaterVapour},
        {F::Meteosat, "CTOT", 'I', 'I', "CTOT", SensorChannel::Visible},
        {F::Meteosat, "ADMN", 'I', 'I', nullptr, SensorChannel::Infrared},
        {F::NewGoes, "NH01", 'J', 'V', "GOES9_NHVS", SensorChannel::Visible},
        {F::NewGoes, "FD", 'I', 'W', "GOES8_FDWV", SensorChannel::WaterVapour},
        {F::NewGoes, "TE01", 'I', 'I', nullptr, SensorChannel::Infrared},
        {F::NewGoes, "D4", 'I', 'I', "D4", SensorChannel::Infrared},
        {F::Goes, "", 'K', 'I', "GOES10FDIR", SensorChannel::Infrared},
        {F::Gms, "A", 'I', 'I', "A", SensorChannel::Infrared},
        {F::Gms, "I", 'I', 'I', "I", SensorChannel::Visible},
        {F::Gms, "K", 'I', 'I', "K", SensorChannel::WaterVapour},
        {F::Gms, "MAN", 'I', 'I', nullptr, SensorChannel::Infrared},
    };
    for (const Case& c : cases) {
        // The GOES case has an empty code, so its trace label is blank.
        SCOPED_TRACE(c.code);
        synth::WefaxPicture p;
        p.family = c.family;
        p.code = c.code;
        p.goesSatellite = c.satellite;
        p.goesChannel = c.sensor;
        const auto view = synth::earthViewFor(p);
        ASSERT_EQ(view.has_value(), c.name != nullptr);
        if (view) {
            EXPECT_EQ(view->name, c.name);
            EXPECT_EQ(view->channel, c.channel);
        }
    }
}

// The visible picture of sector 2 (whose land mask is D2X.ORL) under clear skies
// at noon: bright land, dark sea, exactly where the reception window burns its
// mask in.
TEST(EarthPicture, MeteosatLandFallsOnTheLandMask) {
    imaging::OverlayMask mask;
    ASSERT_TRUE(mask.load(productFile("D2X.ORL")));
    const auto scene =
        std::make_shared<synth::EarthScene>(earth(), kNoonMay1, synth::SceneOptions{1, false});
    synth::WefaxPicture p;
    p.code = "C2";
    const auto picture = synth::makeGeoEarthPicture(p, scene);
    ASSERT_TRUE(picture);
    // The projection maps picture pixels to Earth points; holdsColumn and an empty fromPicture
    // exclude pixels off the disc, so only Earth pixels are counted.
    const satviews::PictureProjection projection = synth::earthViewFor(p)->projection;
    int agree = 0, total = 0, land = 0;
    std::array<std::uint8_t, synth::kWefaxPictureWidth> row{};
    for (int y = 0; y < synth::kWefaxPictureLines; y += 8) {
        picture->renderRow(y, synth::kWefaxPictureLines, row);
        for (int x = 0; x < synth::kWefaxPictureWidth; ++x) {
            if (!projection.holdsColumn(x) || !projection.fromPicture({double(x), double(y)}))
                continue;
            // A pixel brighter than 60 counts as land; agree counts pixels where that matches the
            // mask bit.
            const bool bright = row[static_cast<std::size_t>(x)] > 60;
            const bool masked = mask.bit(x, y) != 0;
            agree += bright == masked;
            land += masked;
            ++total;
        }
    }
    // At least 40000 sampled Earth pixels (every eighth line), over a fifth of them land, and
    // above 98.5% agreement, so a coastline shifted by even a few pixels fails.
    ASSERT_GT(total, 40000);
    EXPECT_GT(land, total / 5);
    EXPECT_GT(static_cast<double>(agree) / total, 0.985) << agree << " of " << total;
}

// Infrared pictures read back through the programs' own calibrations: the
// Meteosat table HALVEX.TRX with the default two points, and the NOAA wedge
// calibration with TEMP/POS tables of both groups.
TEST(EarthPicture, InfraredReadsBackAsTheSceneTemperature) {
    imaging::MeteosatCalibration calibration;
    ASSERT_TRUE(calibration.load(productFile("HALVEX.TRX")));
    const auto scene =
        std::make_shared<synth::EarthScene>(earth(), kNoonMay1, synth::SceneOptions{3, true});
    synth::WefaxPicture p;
    p.code = "DTOT";
    const auto picture = synth::makeGeoEarthPicture(p, scene);
    const satviews::PictureProjection projection = synth::earthViewFor(p)->projection;
    std::array<std::uint8_t, synth::kWefaxPictureWidth> row{};
    double worst = 0.0;
    for (int y = 100; y < 700; y += 25) {
        picture->renderRow(y, synth::kWefaxPictureLines, row);
        for (int x = 0; x < 800; x += 5) {
            const auto point = projection.fromPicture({double(x), double(y)});
            if (!point)
                continue;
            const double truth = scene->at(*point).temperatureK;
            // Whole degrees, and an 8-bit scale that coarsens to 2 K a step in
            // the coldest cloud.
            const int readC = calibration.temperatureC(row[static_cast<std::size_t>(x)], false, {});
            // 2 K above 230 K, 3 K in colder cloud where the 8-bit scale is coarser.
            const double tolerance = truth > 230.0 ? 2.0 : 3.0;
            EXPECT_NEAR(readC + 273.15, truth, tolerance) << x << "," << y;
            worst = std::max(worst, std::abs(readC + 273.15 - truth));
        }
    }
    // Records the largest error seen as a test property, so the margin against the tolerances
    // shows in the report.
    RecordProperty("worst_meteosat_error_k", std::to_string(worst));

    // A NOAA pass with channel 3 beside channel 4, through the calibration of a
    // polar picture half: linearise on wedges 9 and 1-8, place the black body by
    // the thermometer wedges, scale between it and the space view.
    auto programme = programmeOf("noaa lines=140 first=0 chA=3 chB=4 clouds=no\n");
    // The pass is rendered word by word into 140 lines, so the test reads the telemetry, space
    // view and image words directly.
    const synth::AptPass pass = programme.aptPass(0);
    const synth::AptSynth apt(pass);
    std::vector<std::array<std::uint8_t, synth::kAptWordsPerLine>> lines(140);
    for (int k = 0; k < 140; ++k)
        apt.renderWords(k, lines[static_cast<std::size_t>(k)]);
    // Half 0 is channel A (channel 3) with the group 0 tables TEMP0/POS0, half 1 is channel B
    // (channel 4) with TEMP1/POS1.
    for (int half = 0; half < 2; ++half) {
        SCOPED_TRACE(half);
        const int group = half == 0 ? 0 : 1;
        const auto temps = readNumbers(productFile(group == 0 ? "TEMP0.NUM" : "TEMP1.NUM"));
        const auto pos = readNumbers(productFile(group == 0 ? "POS0.NUM" : "POS1.NUM"));
        ASSERT_GE(temps.size(), 100u);
        ASSERT_GE(pos.size(), 320u);
        const int telemetry = half == 0 ? synth::apt::kTelemetryA : synth::apt::kTelemetryB;
        const int space = half == 0 ? synth::apt::kSpaceA : synth::apt::kSpaceB;
        const int image = half == 0 ? synth::apt::kImageA : synth::apt::kImageB;
        std::array<int, 16> v{};
        for (int w = 0; w < 16; ++w)
            v[static_cast<std::size_t>(w)] = lines[static_cast<std::size_t>(8 * w + 3)]
                                                  [static_cast<std::size_t>(telemetry + 20)];
        const int m = lines[10][static_cast<std::size_t>(space + 20)];
        std::array<int, 256> q{};
        // Wedge 9 (v[8]) and wedges 1 to 8 give nine ascending levels; a grey between levels i and
        // i+1 maps linearly to 100*i up to 100*(i+1), e.g. levels 30 and 60 take grey 45 to 50.
        const std::array<int, 9> levels = {v[8], v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
        for (int i = 0; i + 1 < 9; ++i)
            for (int g = levels[i]; g < levels[i + 1]; ++g)
                q[static_cast<std::size_t>(g)] =
                    100 * i + (g - levels[i]) * 100 / (levels[i + 1] - levels[i]);
        // Above wedge 8 the scale runs on from 800 to 1000 at grey 255; when wedge 8 already reads
        // 255 every grey from there maps to 800, which avoids dividing by zero.
        for (int g = v[7]; g < 256; ++g)
            q[static_cast<std::size_t>(g)] =
                v[7] < 255 ? 800 + (g - v[7]) * 200 / (255 - v[7]) : 800;
        // Wedges 10 to 13 are averaged into one thermometer reading, which picks the black body's
        // index b from POS.
        const int prt = (v[9] + v[10] + v[11] + v[12]) / 4;
        const int b = pos[static_cast<std::size_t>(277 + q[static_cast<std::size_t>(prt)] / 15)];
        const int r = pos[group == 0 ? 240u : 150u];
        const int qb = q[static_cast<std::size_t>(v[14])];
        const int qr = q[static_cast<std::size_t>(m)];
        // qr equal to qb would divide by zero in the interpolation below.
        ASSERT_NE(qr, qb);
        const auto source = std::dynamic_pointer_cast<const synth::PolarEarthPicture>(
            half == 0 ? pass.pictureA : pass.pictureB);
        ASSERT_TRUE(source);
        // Channel 3's table steps 1.5-2 K an index near 290 K, and the calibration
        // truncates by up to an index: it reads to 3 K, channel 4 to 2 K.
        const double tolerance = half == 0 ? 3.0 : 2.0;
        std::vector<double> truth(synth::kAptImageWords);
        int checked = 0;
        for (int k = 20; k < 140; k += 30) {
            source->temperatureRow(k, pass.lines, truth);
            for (int x = 0; x < synth::kAptImageWords; x += 7) {
                const int g =
                    lines[static_cast<std::size_t>(k)][static_cast<std::size_t>(image + x)];
                // Scene pixels must never render brighter than the space view.
                ASSERT_LE(g, m);
                // The index runs linearly from b at the black body's q to r at the space view's q,
                // clamped to 1..98 so it stays inside the TEMP table, whose size was checked
                // above.
                const int c = std::clamp(
                    b + (r - b) * (q[static_cast<std::size_t>(g)] - qb) / (qr - qb), 1, 98);
                EXPECT_NEAR(temps[static_cast<std::size_t>(c)], truth[static_cast<std::size_t>(x)],
                            tolerance)
                    << "line " << k << " pixel " << x;
                ++checked;
            }
        }
        EXPECT_GT(checked, 500);
    }
}

TEST(EarthPicture, PassesFlyOverTheStationAndScanAcrossTheTrack) {
    const satviews::LatLon station{52.2, 0.12};
    for (const bool ascending : {false, true}) {
        SCOPED_TRACE(ascending);
        // The test treats sample 600 as the middle of a ten-minute pass and 1200 as its end.
        const synth::PolarTrack track(synth::noaaOrbit(), station, ascending, 1201);
        const auto middle = track.subSatellitePoint(600);
        EXPECT_NEAR(middle.latDeg, station.latDeg, 0.01);
        EXPECT_NEAR(middle.lonEastDeg, station.lonEastDeg, 0.01);
        // Ten minutes take the satellite some 36 degrees along its orbit.
        const auto first = track.subSatellitePoint(0), last = track.subSatellitePoint(1200);
        EXPECT_NEAR(std::abs(first.latDeg - last.latDeg), 35.0, 3.0);
        // A descending pass starts north of where it ends.
        EXPECT_EQ(first.latDeg > last.latDeg, !ascending);
        // The scan runs west to east and reaches some 1450 km either side.
        std::array<satviews::LatLon, 909> scan{};
        track.scanLine(600, scan);
        // A degree of longitude at 52.2 N is about 111.2 * 0.613 = 68.2 km, so 2900 km of scan
        // spans about 42.5 degrees.
        const double kmPerDegLon = 111.2 * std::cos(station.latDeg * 3.14159265 / 180.0);
        EXPECT_LT(scan.front().lonEastDeg, station.lonEastDeg);
        EXPECT_GT(scan.back().lonEastDeg, station.lonEastDeg);
        EXPECT_NEAR((scan.back().lonEastDeg - scan.front().lonEastDeg) * kmPerDegLon, 2900.0,
                    350.0);
    }
}

TEST(EarthPicture, SameSeedSameSkyAndTheChartWithoutTheRaster) {
    const auto raster = earth();
    ASSERT_TRUE(raster);
    synth::WefaxPicture p;
    p.code = "D2";
    auto rowsOf = [&](std::uint64_t seed) {
        const auto scene =
            std::make_shared<synth::EarthScene>(raster, kNoonMay1, synth::SceneOptions{seed, true});
        const auto picture = synth::makeGeoEarthPicture(p, scene);
        std::vector<std::uint8_t> rows(synth::kWefaxPictureWidth * 4);
        for (int i = 0; i < 4; ++i)
            picture->renderRow(
                150 + 150 * i, synth::kWefaxPictureLines,
                std::span(rows.data() + i * synth::kWefaxPictureWidth, synth::kWefaxPictureWidth));
        return rows;
    };
    EXPECT_EQ(rowsOf(7), rowsOf(7));
    // Equal seeds must give identical rows, different seeds a different sky.
    EXPECT_NE(rowsOf(7), rowsOf(8));

    // Earth pictures by default and with picture=earth; the chart on request;
    // the chart, with a warning, when the raster cannot be found.
    std::string warnings;
    // Items 0, 1 and 2 of the programme are read back by the same indices below; the NOAA item
    // asks for a flat picture on A and the Earth on B.
    auto programme = programmeOf("meteosat code=D2\nmeteosat code=D2 picture=chart\n"
                                 "noaa pictureB=earth pictureA=flat:9 lines=10\n",
                                 &warnings);
    // With the raster present no warning is expected.
    EXPECT_TRUE(warnings.empty()) << warnings;
    EXPECT_TRUE(
        std::dynamic_pointer_cast<const synth::GeoEarthPicture>(programme.wefaxPicture(0).picture));
    EXPECT_FALSE(
        std::dynamic_pointer_cast<const synth::GeoEarthPicture>(programme.wefaxPicture(1).picture));
    const auto pass = programme.aptPass(2);
    EXPECT_FALSE(std::dynamic_pointer_cast<const synth::PolarEarthPicture>(pass.pictureA));
    EXPECT_TRUE(std::dynamic_pointer_cast<const synth::PolarEarthPicture>(pass.pictureB));

    synth::ScenarioError error;
    // Parsing succeeds with a missing raster; only building the Programme finds it missing, warns
    // about the test chart, and leaves the Meteosat item without a picture.
    auto missing = synth::parseScenario("earth /nonexistent/EARTH.RAS\nmeteosat code=D2\n", &error);
    ASSERT_TRUE(missing.has_value());
    synth::Programme fallback(*missing, 0, &warnings);
    EXPECT_NE(warnings.find("test chart"), std::string::npos) << warnings;
    EXPECT_FALSE(fallback.wefaxPicture(0).picture);
}
