// halvex-tool as a batch job or a service manager meets it: each command given a
// wrong file, a missing one, or a place it cannot work answers with a clear
// message and a failure status, and the commands that read pixels or predict
// passes count rows and choose the observer by one rule.

#include "app/halvex_settings.h"
#include "platform/settings_store.h"
#include "polar/noa_file.h"
#include "polar/polar_picture.h"
#include "tools/rxsim/apt_synth.h"

#include "apt_ir_model.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <random>

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

class ToolCommandsTest : public ::testing::Test {
protected:
    // If the temporary home cannot be made, the fatal assertion ends the test here, before any
    // command is run against a missing directory.
    void SetUp() override { ASSERT_TRUE(m_home.isValid()); }

    QString at(const QString& name) const { return m_home.filePath(name); }

    // Runs the tool once, always pointed at this test's own temporary home. With an empty
    // environment the child inherits the test's environment, and a given one replaces it whole.
    // Returns -1 as the exit code when the process did not finish normally, so a crash can never
    // pass for a status of 0 or 2.
    ToolRun tool(const QStringList& args, const QProcessEnvironment& env = {}) {
        QProcess p;
        if (!env.isEmpty())
            p.setProcessEnvironment(env);
        p.start(QStringLiteral(KELMORTH_HALVEX_TOOL),
                QStringList{QStringLiteral("--home"), m_home.path()} + args);
        // Two minutes per command; the arguments are printed on timeout so the stuck command can
        // be told apart.
        EXPECT_TRUE(p.waitForFinished(120000)) << qPrintable(args.join(' '));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // The fatal assertion inside this void helper only leaves the helper, so a test that calls it
    // goes on running even when the file could not be opened.
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(at(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir m_home;
};

// Bytes of a file of the right length that no program wrote.
QByteArray noise(std::size_t length, unsigned seed) {
    // Seeded, so every run writes the same bytes and a failure repeats. Each draw is narrowed to
    // char, keeping its low eight bits.
    std::mt19937 random(seed);
    QByteArray bytes(static_cast<qsizetype>(length), '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

TEST_F(ToolCommandsTest, NoiseIsNoPictureToAnyCommand) {
    // Lengths a real file could have, so only its contents give it away.
    write(QStringLiteral("noise.DAT"), noise(672124, 1));
    write(QStringLiteral("noise.NOA"), noise(160 + 900 * 2080, 2));
    write(QStringLiteral("short.DAT"), noise(5000, 3));
    // Every case must fail the same way: status 2, the expected phrase on standard error, and
    // nothing on standard output.
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        {{QStringLiteral("info"), at(QStringLiteral("noise.NOA"))}, "not a polar picture"},
        {{QStringLiteral("export"), at(QStringLiteral("noise.NOA")), at(QStringLiteral("o.png"))},
         "not a polar picture"},
        {{QStringLiteral("export"), at(QStringLiteral("noise.DAT")), at(QStringLiteral("o.bmp"))},
         "not a geostationary picture"},
        {{QStringLiteral("export"), at(QStringLiteral("short.DAT")), at(QStringLiteral("o.bmp"))},
         "5000 bytes"},
        {{QStringLiteral("temperature"), at(QStringLiteral("noise.NOA")), QStringLiteral("10"),
          QStringLiteral("10")},
         "not a polar picture"},
        {{QStringLiteral("process"), at(QStringLiteral("noise.DAT")), at(QStringLiteral("p.DAT")),
          QStringLiteral("--smooth")},
         "not a geostationary picture"},
        {{QStringLiteral("export"), at(QStringLiteral("absent.DAT")), at(QStringLiteral("o.bmp"))},
         "absent.DAT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.args.join(' ')));
        const ToolRun r = tool(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << qPrintable(r.err);
        EXPECT_TRUE(r.out.isEmpty()) << qPrintable(r.out);
    }
    // Checked after all cases: no failing command left a partial output file behind.
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("o.png"))));
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("o.bmp"))));
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("p.DAT"))));
}

TEST_F(ToolCommandsTest, PaletteOptionTellsAMissingFileFromABadOne) {
    // A picture with every byte the same, which the plain export at the end accepts, so the two
    // palette failures can only come from the palette option.
    write(QStringLiteral("D2.DAT"), QByteArray(672000, '\x40'));
    write(QStringLiteral("bad.PLT"), "xyz");
    const ToolRun missing =
        tool({QStringLiteral("export"), at(QStringLiteral("D2.DAT")), QStringLiteral("--palette"),
              at(QStringLiteral("none.PLT")), at(QStringLiteral("o.png"))});
    EXPECT_EQ(missing.exitCode, 2);
    // A missing palette must be told apart from a malformed one: the first reports it cannot read
    // the file and why, the second that its contents are not a palette.
    EXPECT_TRUE(missing.err.contains(QLatin1String("cannot read"))) << qPrintable(missing.err);
    EXPECT_TRUE(missing.err.contains(QLatin1String("no such file"))) << qPrintable(missing.err);
    const ToolRun bad =
        tool({QStringLiteral("export"), at(QStringLiteral("D2.DAT")), QStringLiteral("--palette"),
              at(QStringLiteral("bad.PLT")), at(QStringLiteral("o.png"))});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains(QLatin1String("is not a palette file"))) << qPrintable(bad.err);
    // The picture itself is fine: without the option it exports.
    const ToolRun plain =
        tool({QStringLiteral("export"), at(QStringLiteral("D2.DAT")), at(QStringLiteral("o.png"))});
    EXPECT_EQ(plain.exitCode, 0) << qPrintable(plain.err);
}

TEST_F(ToolCommandsTest, AnimationIsWrittenOnlyUnderAGifName) {
    // seq.ANM is never written, yet the error must be about the output name, and nothing may be
    // left under the .png name.
    const ToolRun r = tool(
        {QStringLiteral("animate"), at(QStringLiteral("seq.ANM")), at(QStringLiteral("out.png"))});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QLatin1String(".gif"))) << qPrintable(r.err);
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("out.png"))));
}

TEST_F(ToolCommandsTest, HomeThatDoesNotExistIsRefusedNotCreated) {
    // Started by hand rather than through tool(), which would pass the valid temporary home ahead
    // of this one.
    QProcess p;
    const QString missing = at(QStringLiteral("no/such/station"));
    p.start(
        QStringLiteral(KELMORTH_HALVEX_TOOL),
        {QStringLiteral("--home"), missing, QStringLiteral("elements"), QStringLiteral("list")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(missing));
    // Checks the first missing level, so no part of the path was created.
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("no"))));
}

TEST_F(ToolCommandsTest, StationOnAPortThatCannotOpenFails) {
    // Inherits the whole environment and only adds the variable that maps the port name COM2 to a
    // path that does not exist.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString device = at(QStringLiteral("no-such-tty"));
    env.insert(QStringLiteral("HALVEX_COM2"), device);
    const ToolRun r =
        tool({QStringLiteral("receive"), QStringLiteral("--port"), QStringLiteral("COM2"),
              QStringLiteral("--geo"), QStringLiteral("--for"), QStringLiteral("30s")},
             env);
    EXPECT_NE(r.exitCode, 0);
    // A port that cannot open fails with status 1, not the status 2 the bad-input cases give, and
    // the message names both the port and the path it stands for.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(device)) << qPrintable(r.err);
    EXPECT_TRUE(r.err.contains(QLatin1String("COM2"))) << qPrintable(r.err);
}

// An ascending NOAA pass of a few hundred lines with a calibrated channel 4 at
// one brightness temperature, held and saved as the reception would.
void writeAscendingPass(const QString& path, int lines, double kelvin) {
    synth::AptPass pass;
    pass.lines = lines;
    pass.firstLine = 37;
    pass.ascending = true;
    // Channel 2 goes on side A as a flat scene and channel 4 on side B at the single requested
    // temperature, turned into grey words by the same model and step the tool will invert.
    pass.channelA = 2;
    pass.channelB = 4;
    pass.telemetry.prtStep = satviews::apt::kTypicalPrtStep;
    const int step = satviews::apt::kTypicalPrtStep;
    pass.pictureA = std::make_shared<synth::FlatPicture>(90);
    pass.pictureB =
        std::make_shared<synth::TemperatureBands>(std::vector<double>{kelvin}, [step](double k) {
            return satviews::apt::sceneGrey(4, k, step);
        });
    const synth::AptSynth apt(pass);
    polar::PolarPicture picture(polar::kNoaa);
    picture.setAscending(true);
    // Each stored line starts inside sync A, as the decoder stores it.
    constexpr int kLineStart = 20;
    // Holds two consecutive lines: the first half is the line being stored, the second half the
    // line after it.
    std::vector<std::uint8_t> words(2 * synth::kAptWordsPerLine);
    auto second = [&words] {
        // Assumes the line length constant is 2080, the width the offsets below use.
        return std::span<std::uint8_t, synth::kAptWordsPerLine>(words.data() + 2080, 2080);
    };
    apt.renderWords(0, second());
    for (int k = 0; k < lines; ++k) {
        std::copy(words.begin() + 2080, words.end(), words.begin());
        apt.renderWords(k + 1, second());
        picture.storeRow(picture.rowOfLine(k),
                         std::span<const std::uint8_t>(words.data() + kLineStart, 2080), true);
    }
    picture.setLineCount(lines);
    picture.setFirstLineTime(1797000000);
    QString error;
    // As in write(), a failure here only returns from this helper.
    ASSERT_TRUE(polar::writeNoaFile(path, picture, &error)) << qPrintable(error);
}

TEST_F(ToolCommandsTest, TemperatureRowsAreThePicturesOwnLinesFromTheTop) {
    constexpr int kLines = 400;
    const QString path = at(QStringLiteral("pass.NOA"));
    // Four hundred lines, all at 260 K.
    writeAscendingPass(path, kLines, 260.0);
    // Channel 4 of an ascending pass is the left half as the picture is held.
    const QRegularExpression kelvin(QStringLiteral(R"(: (\d+) K)"));
    // First, middle and last row, each read at x = 500, must give back about 260 K, within 3 K.
    for (const int y : {0, 200, kLines - 1}) {
        SCOPED_TRACE(y);
        const ToolRun r =
            tool({QStringLiteral("temperature"), path, QStringLiteral("500"), QString::number(y)});
        ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
        const auto m = kelvin.match(r.out);
        ASSERT_TRUE(m.hasMatch()) << qPrintable(r.out);
        EXPECT_NEAR(m.captured(1).toInt(), 260, 3) << qPrintable(r.out);
    }
    // One past the last row, a far larger row and a negative row are all refused. The message
    // gives the height as the 400 lines written.
    for (const int y : {kLines, 2399, -1}) {
        SCOPED_TRACE(y);
        const ToolRun r =
            tool({QStringLiteral("temperature"), path, QStringLiteral("500"), QString::number(y)});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QStringLiteral("outside the 2080 x %1 picture").arg(kLines)))
            << qPrintable(r.err);
    }
}

TEST_F(ToolCommandsTest, PassesAndLookSeeFromTheStationUnlessTold) {
    {
        platform::SettingsStore store(QString::fromLatin1(app::kHalvexTitle));
        app::HalvexSettings s = app::readHalvexSettings(store);
        s.locationIndex = 0;
        // By the west-positive rule, a longitude of -18.96 is 18.96 east, which is how the passes
        // header below prints it.
        s.locations[0] = {QStringLiteral("Tromso"), 69.65, -18.96};
        app::writeHalvexSettings(store, s);
    }
    const QString when = QStringLiteral("2026-12-14T12:00:00");
    const ToolRun station = tool({QStringLiteral("look"), QStringLiteral("NOAA 19"), when});
    const ToolRun same =
        tool({QStringLiteral("look"), QStringLiteral("NOAA 19"), when, QStringLiteral("--lat"),
              QStringLiteral("69.65"), QStringLiteral("--lon"), QStringLiteral("-18.96")});
    const ToolRun elsewhere =
        tool({QStringLiteral("look"), QStringLiteral("NOAA 19"), when, QStringLiteral("--lat"),
              QStringLiteral("-33.9"), QStringLiteral("--lon"), QStringLiteral("-18.4")});
    ASSERT_EQ(station.exitCode, 0) << qPrintable(station.err);
    ASSERT_EQ(same.exitCode, 0) << qPrintable(same.err);
    ASSERT_EQ(elsewhere.exitCode, 0) << qPrintable(elsewhere.err);
    // Without --lat and --lon the observer is the saved station: the output matches explicit
    // station coordinates and differs from a far-away place.
    EXPECT_EQ(station.out, same.out);
    EXPECT_NE(station.out, elsewhere.out);

    const ToolRun passes = tool({QStringLiteral("passes"), QStringLiteral("NOAA 19")});
    ASSERT_EQ(passes.exitCode, 0) << qPrintable(passes.err);
    EXPECT_TRUE(passes.out.contains(QLatin1String("69.650N 18.960E"))) << qPrintable(passes.out);
    // A latitude without a longitude is refused rather than completed from the station.
    const ToolRun half = tool({QStringLiteral("look"), QStringLiteral("NOAA 19"), when,
                               QStringLiteral("--lat"), QStringLiteral("10")});
    EXPECT_EQ(half.exitCode, 2);
    EXPECT_TRUE(half.err.contains(QLatin1String("go together"))) << qPrintable(half.err);
}

// Today's feeds come as OMM: imported from the command line, and the list tells
// a set more than 30 days old from a fresh one.
TEST_F(ToolCommandsTest, OmmImportAndOldSetsFlaggedInTheList) {
    // %1 is the name, %2 the epoch and %3 the catalogue number; the two-argument arg() fills the
    // first two, the next arg() the third.
    const QString set = QStringLiteral(
        R"({"OBJECT_NAME":"%1","EPOCH":"%2","MEAN_MOTION":14.13,"ECCENTRICITY":0.0013,)"
        R"("INCLINATION":98.96,"RA_OF_ASC_NODE":152,"ARG_OF_PERICENTER":276,"MEAN_ANOMALY":83,)"
        R"("NORAD_CAT_ID":%3})");
    // Stamped with the current time, so the NOAA 19 set stays fresh on whatever day the test runs,
    // while NOAA 18 keeps a fixed epoch long past.
    const QString today =
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    write(QStringLiteral("feed.json"),
          (QLatin1Char('[') + set.arg(QStringLiteral("NOAA 19"), today).arg(33591) +
           QLatin1Char(',') +
           set.arg(QStringLiteral("NOAA 18"), QStringLiteral("2025-01-01T00:00:00")).arg(28654) +
           QLatin1Char(']'))
              .toUtf8());
    const ToolRun imported = tool({QStringLiteral("elements"), QStringLiteral("import"),
                                   at(QStringLiteral("feed.json")), QStringLiteral("--omm")});
    ASSERT_EQ(imported.exitCode, 0) << qPrintable(imported.err) << qPrintable(imported.out);
    const ToolRun list = tool({QStringLiteral("elements"), QStringLiteral("list")});
    ASSERT_EQ(list.exitCode, 0) << qPrintable(list.err);
    int fresh = 0, old = 0;
    // A fresh line must carry no OLD mark at all, and the old set must carry the full phrase with
    // its 30-day limit.
    for (const QString& line : list.out.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("NOAA 19")) && !line.contains(QLatin1String("OLD")))
            ++fresh;
        if (line.contains(QLatin1String("NOAA 18")) &&
            line.contains(QLatin1String("OLD: more than 30 days")))
            ++old;
    }
    EXPECT_GE(fresh, 1) << qPrintable(list.out);
    EXPECT_GE(old, 1) << qPrintable(list.out);
}

// Predictions start at any moment of the calendar, past 2038 too, and every
// prediction command reads a longitude by the same rule: a signed number is
// west positive, a suffix names the side.
TEST_F(ToolCommandsTest, PredictionsStartAtAnyMomentAndReadLongitudesAlike) {
    const QString from = QStringLiteral("2040-06-01T00:00");
    auto run = [&](const QString& command, const QString& lon) {
        // Only schedule is given a span, half a day, so its output stays small; the other commands
        // take just the satellite name.
        const QStringList name = command == QLatin1String("schedule")
                                     ? QStringList{QStringLiteral("NOAA 19"),
                                                   QStringLiteral("--days"), QStringLiteral("0.5")}
                                     : QStringList{QStringLiteral("NOAA 19")};
        return tool(QStringList{command} + name +
                    QStringList{QStringLiteral("--from"), from, QStringLiteral("--lat"),
                                QStringLiteral("52.2"), QStringLiteral("--lon"), lon});
    };
    for (const char* command : {"passes", "schedule", "look"}) {
        SCOPED_TRACE(command);
        // A plain -12.5 must read as east, the same as 12.5E, while 12.5W must give a different
        // answer. The output must also mention the year the run started from.
        const ToolRun suffix = run(QLatin1String(command), QStringLiteral("12.5E"));
        const ToolRun sign = run(QLatin1String(command), QStringLiteral("-12.5"));
        const ToolRun west = run(QLatin1String(command), QStringLiteral("12.5W"));
        ASSERT_EQ(suffix.exitCode, 0) << qPrintable(suffix.err);
        EXPECT_EQ(suffix.out, sign.out);
        EXPECT_NE(suffix.out, west.out);
        EXPECT_TRUE(suffix.out.contains(QLatin1String("2040"))) << qPrintable(suffix.out);
    }
    const ToolRun passes = run(QStringLiteral("passes"), QStringLiteral("12.5E"));
    // The header echoes the observer with its side spelled out and the start moment in UTC.
    EXPECT_TRUE(passes.out.contains(QLatin1String("52.200N 12.500E from 2040-06-01 00:00:00 UTC")))
        << qPrintable(passes.out);
    // An unknown side suffix is refused, and the message states the west-positive rule.
    const ToolRun outside = run(QStringLiteral("passes"), QStringLiteral("12.5X"));
    EXPECT_EQ(outside.exitCode, 2);
    EXPECT_TRUE(outside.err.contains(QLatin1String("west positive"))) << qPrintable(outside.err);
}

} // namespace
