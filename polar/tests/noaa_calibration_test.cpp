// NOAA channel identification and infrared calibration: the telemetry frame is
// found at every phase of the 128-line frame and in either direction, never in
// noise (whose "wedges" would name a channel at random); wedge 16 names the channel; a simulated
// channel-4 scene, sent through the polar decoder, reads back as the temperatures it was painted
// with.

#include "polar/noaa_calibration.h"
#include "polar/polar_stream_decoder.h"

#include "platform/station_dir.h"
#include "tools/rxsim/apt_synth.h"

#include "apt_ir_model.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace polar;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The decoder starts each stored line inside sync A, at about this word.
constexpr int kLineStart = 20;

// A picture as the decoder stores a pass: each line from kLineStart words into
// sync A to the same place of the next, ascending passes turned by 180 degrees.
std::unique_ptr<PolarPicture> pictureOf(const synth::AptPass& pass) {
    auto picture = std::make_unique<PolarPicture>(kNoaa);
    picture->setAscending(pass.ascending);
    const synth::AptSynth apt(pass);
    Bytes words(2 * synth::kAptWordsPerLine);
    apt.renderWords(0, std::span<std::uint8_t, synth::kAptWordsPerLine>(words.data() + 2080, 2080));
    for (int k = 0; k < pass.lines; ++k) {
        std::copy(words.begin() + 2080, words.end(), words.begin());
        apt.renderWords(
            k + 1, std::span<std::uint8_t, synth::kAptWordsPerLine>(words.data() + 2080, 2080));
        picture->storeRow(picture->rowOfLine(k),
                          std::span<const std::uint8_t>(words.data() + kLineStart, 2080),
                          pass.ascending);
    }
    picture->setLineCount(pass.lines);
    return picture;
}

synth::AptPass infraredPass(int lines, int firstLine, bool ascending) {
    synth::AptPass pass;
    pass.lines = lines;
    pass.firstLine = firstLine;
    pass.ascending = ascending;
    pass.channelA = 2;
    pass.channelB = 4;
    pass.telemetry.prtStep = satviews::apt::kTypicalPrtStep;
    // Plain scenes: only the telemetry and the space view matter here.
    pass.pictureA = std::make_shared<synth::FlatPicture>(90);
    pass.pictureB = std::make_shared<synth::FlatPicture>(120);
    return pass;
}

// Channel B's half as stored: the right half going south, the left going north.
int halfOfChannelB(bool ascending) {
    return ascending ? 0 : 1;
}

QString dataDir() {
    return platform::StationDir::productDataDir();
}

} // namespace

TEST(NoaaCalibration, FrameFoundAtEveryPhaseInEitherDirection) {
    for (const bool ascending : {false, true}) {
        for (int phase = 0; phase < kTelemetryWedges * kLinesPerWedge; ++phase) {
            SCOPED_TRACE(testing::Message() << "ascending " << ascending << " phase " << phase);
            const auto picture = pictureOf(infraredPass(400, phase, ascending));
            const int half = halfOfChannelB(ascending);
            CalibrationStatus why = CalibrationStatus::NotTried;
            const auto frame = findTelemetryFrame(*picture, half, &why);
            ASSERT_TRUE(frame) << qPrintable(statusText(why));
            for (int w = 0; w < 8; ++w)
                EXPECT_EQ(frame->wedges[static_cast<std::size_t>(w)],
                          satviews::apt::kWedgeGrey[static_cast<std::size_t>(w)]);
            EXPECT_EQ(frame->wedges[8], 0);
            EXPECT_EQ(frame->wedges[15], satviews::apt::kWedgeGrey[3]);
            // Wedge 1 starts where the spacecraft's line count is a frame start.
            EXPECT_EQ((phase + frame->firstLine) % 128, 0);
            EXPECT_EQ(channelFromWedges(frame->wedges), 4);
        }
    }
}

TEST(NoaaCalibration, NoiseAndShortPassesAreNotCalibrated) {
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> noise(0, 255);
    PolarPicture picture(kNoaa);
    Bytes line(2080);
    for (int r = 0; r < 800; ++r) {
        for (auto& v : line)
            v = static_cast<std::uint8_t>(noise(rng));
        picture.storeRow(r, line);
    }
    picture.setLineCount(800);
    NoaaCalibration calibration;
    for (int half = 0; half < 2; ++half) {
        EXPECT_EQ(calibration.calibrateHalf(picture, half, dataDir()), 0);
        EXPECT_EQ(calibration.channel(half), -1);
        EXPECT_FALSE(calibration.hasTemperatures(half));
        EXPECT_EQ(calibration.kelvinAt(half * 1040, 100), 0);
    }

    // 329 lines are too few; 330 are tried.
    const auto shortPass = pictureOf(infraredPass(330, 0, false));
    CalibrationStatus why = CalibrationStatus::NotTried;
    shortPass->setLineCount(329);
    EXPECT_FALSE(findTelemetryFrame(*shortPass, 1, &why));
    EXPECT_EQ(why, CalibrationStatus::TooFewLines);
    shortPass->setLineCount(330);
    why = CalibrationStatus::NotTried;
    findTelemetryFrame(*shortPass, 1, &why);
    EXPECT_NE(why, CalibrationStatus::TooFewLines);
}

TEST(NoaaCalibration, ChannelFromWedgeSixteen) {
    WedgeLevels v{31, 63, 95, 127, 159, 191, 223, 255, 0, 100, 100, 100, 100, 60, 80, 0};
    for (int channel = 1; channel <= 5; ++channel) {
        v[15] = v[static_cast<std::size_t>(channel - 1)] + 3;
        EXPECT_EQ(channelFromWedges(v), channel);
    }
    // Every wedge the same and wedge 16 far away: no channel.
    WedgeLevels flat{};
    flat[15] = 255;
    EXPECT_EQ(channelFromWedges(flat), -1);
    EXPECT_EQ(calibrationGroup(3), 0);
    EXPECT_EQ(calibrationGroup(5), 1);
    EXPECT_EQ(calibrationGroup(2), -1);
}

TEST(NoaaCalibration, LinearisationFollowsTheGreyScale) {
    const WedgeLevels v{31, 63, 95, 127, 159, 191, 223, 255, 0, 0, 0, 0, 0, 0, 0, 0};
    GreyTable q{};
    fillLinearisation(v, q);
    for (int g = 0; g < 256; ++g)
        EXPECT_EQ(q[static_cast<std::size_t>(g)], satviews::apt::linearLevel(g)) << g;
}

TEST(NoaaCalibration, SimulatedChannelFourSceneReadsBack) {
    const std::vector<double> kelvins{215.0, 240.0, 265.0, 290.0, 310.0};
    const int step = satviews::apt::kTypicalPrtStep;
    synth::AptPass pass = infraredPass(400, 37, false);
    pass.pictureB = std::make_shared<synth::TemperatureBands>(
        kelvins, [step](double k) { return satviews::apt::sceneGrey(4, k, step); });
    // Through the receiver's samples and the polar decoder, as a pass arrives.
    PolarParameters parameters;
    PolarStreamDecoder decoder(parameters, 1714564800000LL);
    Bytes stream(3 * 4800, 128);
    const Bytes samples = synth::synthesizeApt(pass);
    stream.insert(stream.end(), samples.begin(), samples.end());
    stream.insert(stream.end(), 2 * 4800, 0);
    auto pictures = decoder.decode(stream);
    ASSERT_EQ(pictures.size(), 1u);
    const PolarPicture& picture = *pictures.front();

    NoaaCalibration calibration;
    EXPECT_EQ(calibration.calibrateHalf(picture, 0, dataDir()), 0);
    EXPECT_EQ(calibration.channel(0), 2);
    EXPECT_EQ(calibration.status(0), CalibrationStatus::VisibleChannel);
    ASSERT_EQ(calibration.calibrateHalf(picture, 1, dataDir()), 1)
        << qPrintable(statusText(calibration.status(1)));
    EXPECT_EQ(calibration.channel(1), 4);

    const std::span<const std::uint8_t> middle = picture.row(picture.rowOfLine(200));
    for (double k : kelvins) {
        SCOPED_TRACE(k);
        const int grey = satviews::apt::sceneGrey(4, k, step);
        // The band came through the decoder with its grey value.
        EXPECT_GT(std::count(middle.begin() + 1040, middle.end(), grey), 100);
        // One step of the calibration index is about 1-2 K here.
        EXPECT_NEAR(calibration.kelvinAt(1500, grey), k, 2.0);
    }
    // Colder than the space view: no temperature.
    EXPECT_EQ(calibration.kelvinAt(1500, 255), 0);
    EXPECT_EQ(kelvinToDisplay(300, false), 27);
    EXPECT_EQ(kelvinToDisplay(300, true), 80);
    EXPECT_EQ(kelvinToDisplay(0, false), 1000);
}

TEST(NoaaCalibration, MissingOrShortFilesLeaveNoTemperatures) {
    const auto picture = pictureOf(infraredPass(400, 5, false));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    NoaaCalibration calibration;
    EXPECT_EQ(calibration.calibrateHalf(*picture, 1, dir.path()), 0);
    // The channel is known from the wedges all the same.
    EXPECT_EQ(calibration.channel(1), 4);
    EXPECT_EQ(calibration.status(1), CalibrationStatus::NoCalibrationFiles);

    // A temperature file cut short is no calibration either.
    QFile temps(dir.filePath(QStringLiteral("TEMP1.NUM")));
    ASSERT_TRUE(temps.open(QIODevice::WriteOnly));
    temps.write("250 251 252\n");
    temps.close();
    QFile::copy(dataDir() + QStringLiteral("/POS1.NUM"), dir.filePath(QStringLiteral("POS1.NUM")));
    EXPECT_EQ(calibration.calibrateHalf(*picture, 1, dir.path()), 0);
    EXPECT_FALSE(calibration.hasTemperatures(1));

    std::array<int, 4> values{7, 7, 7, 7};
    EXPECT_EQ(readIntegerFile(dir.filePath(QStringLiteral("TEMP1.NUM")), values), 3);
    EXPECT_EQ(values[3], 7);
    EXPECT_EQ(readIntegerFile(dir.filePath(QStringLiteral("NONE.NUM")), values), -1);
}
