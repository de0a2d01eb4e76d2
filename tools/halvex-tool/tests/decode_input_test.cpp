// The decode commands on the inputs users give them by mistake: each is
// refused with a message that says what is wrong, and exit status 1; a
// recording without a picture is a failure too, one with a picture a success.

#include "audio/subcarrier_modulator.h"
#include "tools/rxsim/apt_synth.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

#if defined(KELMORTH_HALVEX_TOOL)

struct Outcome {
    int exitCode = -1;
    QString errors;
};

Outcome run(const QStringList& args) {
    QProcess tool;
    tool.start(QStringLiteral(KELMORTH_HALVEX_TOOL), args);
    Outcome o;
    if (!tool.waitForFinished(120000))
        return o;
    o.exitCode = tool.exitCode();
    o.errors = QString::fromLocal8Bit(tool.readAllStandardError());
    return o;
}

std::vector<std::uint8_t> shortPass(int lines) {
    std::vector<std::uint8_t> s(4800, 128);
    synth::AptPass pass;
    pass.lines = lines;
    const auto apt = synth::synthesizeApt(pass);
    s.insert(s.end(), apt.begin(), apt.end());
    return s;
}

TEST(DecodeInput, MistakesAreRefusedAndNoPictureIsAFailure) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto file = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
    audio::RecordingFormat wav;
    wav.sndfileFormat = audio::sndfileFormatNamed("wav16");
    std::string why;

    // An SDR capture, and one whose carrier lies beyond the search.
    audio::RecordingFormat iqFormat = wav;
    iqFormat.rateHz = 192000;
    audio::SignalPath iq;
    iq.iq = true;
    iq.carrierOffsetHz = 3000.0;
    const auto grey = std::vector<std::uint8_t>(2 * 4800, 128);
    ASSERT_TRUE(
        audio::writeModulatedRecording(file("iq.wav").toStdString(), grey, iqFormat, &why, iq));
    iq.carrierOffsetHz = -30000.0;
    ASSERT_TRUE(
        audio::writeModulatedRecording(file("far.wav").toStdString(), grey, iqFormat, &why, iq));
    {
        QFile raw(file("pairs.cs16"));
        ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
        raw.write(QByteArray(4096, '\0'));
    }
    // Audio with no picture in it, and audio with one.
    ASSERT_TRUE(audio::writeModulatedRecording(file("grey.wav").toStdString(), grey, wav, &why));
    ASSERT_TRUE(
        audio::writeModulatedRecording(file("pass.wav").toStdString(), shortPass(30), wav, &why));

    const QString out = dir.filePath(QStringLiteral("out"));
    const struct {
        QStringList args;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"decode-polar", file("iq.wav"), "--out", out}, 1, "decode it with --iq"},
        {{"decode-polar", file("pairs.cs16"), "--format", "cs16", "--out", out},
         1,
         "raw I/Q needs --rate"},
        {{"decode-polar", file("far.wav"), "--iq", "--out", out},
         1,
         "no carrier within 10.0 kHz of the tuned frequency: the signal lies 30.0 kHz below"},
        {{"decode-polar", file("grey.wav"), "--out", out}, 1, "no picture"},
        {{"decode-geo", file("grey.wav"), "--out", out}, 1, "no picture"},
        {{"decode-polar", file("iq.wav"), "--iq", "--out", out},
         1,
         "I/Q pairs at 192000 Hz (2.0 s)"},
        {{"decode-polar", file("pass.wav"), "--out", out}, 0, "frames at 11025 Hz (16.0 s)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const Outcome o = run(c.args);
        EXPECT_EQ(o.exitCode, c.exitCode);
        EXPECT_TRUE(o.errors.contains(QString::fromUtf8(c.says))) << o.errors.toStdString();
    }
}

// decode-lrpt as a user meets it: noise is "no LRPT signal found" (1), a file
// of no known kind is refused (2), and a real pass gives a picture a channel
// and a composite (0), with one line for each.
TEST(DecodeInput, LrptNoSignalUnknownInputAndARealPass) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray noise(200000, '\0');
    for (int n = 0; n < noise.size(); ++n)
        noise[n] = static_cast<char>((n * 7919 + n / 13) & 0xFF);
    for (const char* name : {"noise.s", "noise.bin"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(noise);
    }
    struct Case {
        QStringList args;
        int exitCode;
        const char* says; // on standard output or error
    };
    const QString out = dir.filePath(QStringLiteral("pictures"));
    std::vector<Case> cases = {
        {{"decode-lrpt", dir.filePath("noise.s"), "--out", out}, 1, "no LRPT signal found"},
        {{"decode-lrpt", dir.filePath("noise.bin"), "--out", out}, 2, "--soft, --hard or --frames"},
        {{"decode-lrpt", dir.filePath("absent.s"), "--out", out}, 2, "absent.s"},
    };
    const QString real = QStringLiteral(KELMORTH_LRPT_TESTDATA_DIR "/m2_72k_qpsk_soft.s");
    if (QFile::exists(real)) {
        cases.push_back({{"decode-lrpt", real, "--name", "M2", "--out", out},
                         0,
                         "APID 68 (channel 5): 56 rows, 48 with data"});
        // Cut in the middle of a frame: the frames before it, and where it stopped.
        QFile whole(real);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        QFile cut(dir.filePath(QStringLiteral("cut.s")));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(whole.read(500001));
        cut.close();
        cases.push_back({{"decode-lrpt", cut.fileName(), "--out", out},
                         0,
                         "of 500001: the rest holds no whole frame"});
    } else {
        std::printf("%s is absent: the real LRPT cases are skipped\n", qPrintable(real));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        QProcess tool;
        tool.start(QStringLiteral(KELMORTH_HALVEX_TOOL), c.args);
        ASSERT_TRUE(tool.waitForFinished(120000));
        const QString said = QString::fromLocal8Bit(tool.readAllStandardOutput()) +
                             QString::fromLocal8Bit(tool.readAllStandardError());
        EXPECT_EQ(tool.exitCode(), c.exitCode);
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.says))) << said.toStdString();
    }
    if (QFile::exists(real)) {
        for (const char* name :
             {"M2_apid_64.png", "M2_apid_65.png", "M2_apid_68.png", "M2_rgb.png"})
            EXPECT_TRUE(QFile::exists(QDir(out).filePath(QString::fromLatin1(name)))) << name;
    }
}

#endif

} // namespace
