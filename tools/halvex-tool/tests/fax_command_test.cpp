// halvex-tool decode-fax as a user runs it: a recording of a broadcast gives
// one PNG and one line, whether read from a file or as raw audio on standard
// input; a recording of hiss gives nothing and exit status 1. receive --fax
// keeps what its schedule asks for.

#include "audio/audio_writer.h"
#include "audio/subcarrier_modulator.h"
#include "geo/fax_picture_file.h"
#include "tools/rxsim/fax_synth.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

namespace {

// One sample rate serves the synthesizer, the WAV file and the --rate given with standard input,
// so the raw bytes are decoded at the rate they were made at.
constexpr int kRateHz = 11025;

// exitCode stays -1 for a run that did not end normally. out holds only standard output, so
// nothing the tool writes to standard error is ever compared.
struct ToolRun {
    int exitCode = -1;
    QString out;
};

// Puts decode-fax before args. When input is given, it is written to the tool's standard input and
// the channel is then closed; with no input nothing is written. A timeout is recorded as a
// failure, but the run still returns what was read.
ToolRun decodeFax(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(QStringLiteral(KELMORTH_HALVEX_TOOL), QStringList{QStringLiteral("decode-fax")} + args);
    if (!input.isEmpty()) {
        p.write(input);
        // Closing the write channel gives the tool end of file. A tool reading '-' would otherwise
        // wait for more audio until the two-minute limit.
        p.closeWriteChannel();
    }
    EXPECT_TRUE(p.waitForFinished(120000));
    // After a crash the exit status is CrashExit and exitCode means nothing, so it maps to -1,
    // which can match neither 0 nor 1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput())};
}

// The broadcast as a WAV recording and as raw 16-bit audio.
void makeRecording(const synth::FaxBroadcast& b, const QString& wav, QByteArray* raw) {
    synth::FaxSynth synth(b, kRateHz);
    audio::AudioWriter writer;
    std::string why;
    // An ASSERT inside this void helper returns from the helper only. The failure is recorded, and
    // the calling test goes on and then fails on the missing file or output.
    ASSERT_TRUE(writer.open(wav.toStdString(), kRateHz, audio::sndfileFormatNamed("wav16"), &why))
        << why;
    std::vector<float> block(4096);
    // generate fills at most the block and returns how many samples it wrote; 0 ends the broadcast
    // and the loop.
    while (const std::size_t n = synth.generate(block)) {
        // Only the first n samples are written: the last block is usually short, and the rest of
        // the buffer still holds the previous block's samples.
        writer.write(std::span<const float>(block).first(n));
        for (std::size_t i = 0; i < n; ++i) {
            // Scales to 16 bits and rounds to the nearest value: 0.5 becomes lround(16383.5) =
            // 16384, and -1.0 becomes -32767.
            const auto s = static_cast<std::int16_t>(std::lround(block[i] * 32767.0f));
            // The bytes go little-endian, low byte first: -2 is 0xFFFE and is appended as 0xFE
            // then 0xFF.
            raw->append(static_cast<char>(s & 0xff));
            raw->append(static_cast<char>((s >> 8) & 0xff));
        }
    }
    // close reports whether the file could be finished; an unfinished WAV could fail to open when
    // it is decoded.
    ASSERT_TRUE(writer.close(&why)) << why;
}

// Both cases feed the same broadcast, once as the WAV and once as the raw bytes, and each must
// give the same one-line report and a single PNG.
TEST(DecodeFaxCommand, RecordingAndStandardInputGiveTheChart) {
    QTemporaryDir dir;
    synth::FaxBroadcast b;
    b.lines = 100;
    b.noise = 0.2;
    // A sample clock off by 150 ppm makes the line timing drift, so a complete 100-line result
    // shows the decoder follows the drift.
    b.clockErrorPpm = 150.0;
    QByteArray raw;
    makeRecording(b, dir.filePath(QStringLiteral("fax.wav")), &raw);
    struct Case {
        const char* what;
        QStringList args;
        QByteArray input;
    };
    const Case cases[] = {
        {"recording", {dir.filePath(QStringLiteral("fax.wav"))}, {}},
        {"standard input",
         {QStringLiteral("-"), QStringLiteral("--rate"), QString::number(kRateHz)},
         raw},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes to its own directory, named from its label with spaces turned to
        // underscores ('standard_input'), so each case counts only its own PNG.
        const QString out = dir.filePath(QString::fromLatin1(c.what).replace(' ', '_'));
        const ToolRun run = decodeFax(c.args + QStringList{QStringLiteral("--out"), out}, c.input);
        ASSERT_EQ(run.exitCode, 0) << qPrintable(run.out);
        // SkipEmptyParts drops the empty piece after the final newline, so one printed line counts
        // as one.
        const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << qPrintable(run.out);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("FAX_"))) << qPrintable(lines[0]);
        EXPECT_TRUE(lines[0].contains(QStringLiteral("100 lines, 120 lpm, IOC 576, complete")))
            << qPrintable(lines[0]);
        const QStringList files = QDir(out).entryList({QStringLiteral("*.png")}, QDir::Files);
        ASSERT_EQ(files.size(), 1);
        QString why;
        const auto picture = fax::loadFaxPng(QDir(out).filePath(files[0]), &why);
        ASSERT_TRUE(picture) << qPrintable(why);
        // 1810 is 576 × π (1809.6) rounded, the line width that the IOC 576 in the report gives.
        EXPECT_EQ(picture->width, 1810);
        EXPECT_EQ(picture->lines(), 100);
    }
}

TEST(DecodeFaxCommand, HissHoldsNoPicture) {
    QTemporaryDir dir;
    synth::FaxBroadcast b;
    b.lines = 40;
    b.noise = 0.4;
    // With the signal lost from second zero, the recording holds only the noise.
    b.signalLostAtSeconds = 0.0;
    QByteArray raw;
    makeRecording(b, dir.filePath(QStringLiteral("hiss.wav")), &raw);
    const QString out = dir.filePath(QStringLiteral("out"));
    const ToolRun run =
        decodeFax({dir.filePath(QStringLiteral("hiss.wav")), QStringLiteral("--out"), out});
    EXPECT_EQ(run.exitCode, 1);
    // Only standard output is read, so this shows that no result line was printed; a message on
    // standard error is not seen here.
    EXPECT_TRUE(run.out.isEmpty());
    // This holds whether or not the tool made the out directory, because entryList on a missing
    // directory is empty.
    EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
}

// halvex-tool receive --fax as an unattended station: rxsim plays a broadcast
// as an audio command, and the schedule decides whether the chart is kept and
// under which label.
TEST(ReceiveFaxCommand, ScheduledChartIsSavedUnattended) {
    struct Case {
        const char* what;
        int minutesFromNow;
        bool saved;
    };
    // Both cases play the same broadcast; only the schedule's time differs, either now or ten
    // hours on.
    for (const Case& c : {Case{"scheduled now", 0, true}, Case{"scheduled later", 600, false}}) {
        SCOPED_TRACE(c.what);
        QTemporaryDir home;
        // Only the time of day is kept, as HH:mm. Ten hours on can wrap past midnight and is still
        // not now.
        const QTime at = QDateTime::currentDateTimeUtc().addSecs(c.minutesFromNow * 60).time();
        QFile schedule(home.filePath(QStringLiteral("FAXSCHED.TXT")));
        ASSERT_TRUE(schedule.open(QIODevice::WriteOnly));
        // One schedule line after a comment line: time, 120, 576, frequency and label. The label
        // is what a kept chart's file name must start with.
        schedule.write(QStringLiteral("# the station's day\n%1 120 576 7880kHz DDK-analysis\n")
                           .arg(at.toString(QStringLiteral("HH:mm")))
                           .toUtf8());
        schedule.close();
        QProcess p;
        // The receiver runs the --command line and reads its output as audio; rxsim with '--fax -'
        // writes a 60-line chart there, with noise and clock error.
        p.start(QStringLiteral(KELMORTH_HALVEX_TOOL),
                {QStringLiteral("--home"), home.path(), QStringLiteral("receive"),
                 QStringLiteral("--fax"), QStringLiteral("--command"),
                 QStringLiteral("%1 --fax - --fax-set 'lines=60 noise=0.2 ppm=120' --speed 40")
                     .arg(QStringLiteral(KELMORTH_RXSIM)),
                 QStringLiteral("--schedule"), schedule.fileName()});
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_EQ(p.exitCode(), 0) << qPrintable(out);
        // Both cases decode and report the chart; the schedule decides only whether the PNG is
        // kept.
        EXPECT_TRUE(out.contains(QStringLiteral("60 lines, complete"))) << qPrintable(out);
        const QStringList saved =
            QDir(home.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
        // The events are in the station log too.
        QFile log(home.filePath(QStringLiteral("STATION.LOG")));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        // The log is in the --home directory, and it gets the same report whether or not the chart
        // was kept.
        EXPECT_TRUE(log.readAll().contains("60 lines, complete"));
        if (c.saved) {
            ASSERT_EQ(saved.size(), 1) << qPrintable(out);
            EXPECT_TRUE(saved[0].startsWith(QStringLiteral("DDK-analysis_")))
                << qPrintable(saved[0]);
        } else {
            EXPECT_TRUE(saved.isEmpty()) << qPrintable(out);
        }
    }
}

} // namespace
