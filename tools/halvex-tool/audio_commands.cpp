// halvex-tool bench-audio: the streaming demodulator's speed and memory on a
// synthesised 15-minute NOAA pass written as receiver audio. Each recording is
// demodulated by a child run of this program, so that the peak memory reported
// is the demodulation's own and not that of the synthesis.

#include "tool_command.h"

#include "audio/demodulated_stream.h"
#include "audio/subcarrier_modulator.h"
#include "tools/rxsim/apt_synth.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr int kInterfaceRate = 4800;

// The peak resident memory of this process, in megabytes.
double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

std::vector<std::uint8_t> synthesisedPass(int minutes) {
    synth::AptPass pass;
    pass.lines = minutes * 120;
    return synth::synthesizeApt(pass);
}

// The child's part: demodulate one recording, throwing the samples away.
int measure(const QString& path) {
    std::string why;
    auto reader = audio::openRecording(path.toStdString(), &why);
    if (!reader)
        return tool::fail("bench-audio",
                          QStringLiteral("%1: %2").arg(path, QString::fromStdString(why)));
    const int rate = reader->rateHz();
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    audio::DemodulatedStream stream(std::move(reader));
    std::vector<std::uint8_t> block(65536);
    long long samples = 0;
    for (;;) {
        const std::size_t n = stream.read(block);
        samples += static_cast<long long>(n);
        if (n < block.size())
            break;
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const double audioSeconds = static_cast<double>(samples) / kInterfaceRate;
    std::printf(
        "%6d Hz  %7.1f s of audio in %6.3f s: %7.0f times real time, peak memory %5.1f MB\n", rate,
        audioSeconds, elapsed, audioSeconds / elapsed, peakMegabytes());
    if (!stream.error().empty())
        std::printf("         %s\n", stream.error().c_str());
    return 0;
}

int benchAudio(const QStringList& args) {
    constexpr const char* kCommand = "bench-audio";
    if (args.size() == 2 && args[0] == QLatin1String("--measure"))
        return measure(args[1]);
    int minutes = 15;
    QString format = QStringLiteral("wav16");
    QList<int> rates = {11025, 48000};
    QString keep;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString v = i + 1 < args.size() ? args[i + 1] : QString();
        bool ok = false;
        if (a == QLatin1String("--minutes") && v.toInt(&ok) >= 1 && ok && v.toInt() <= 240) {
            minutes = v.toInt();
        } else if (a == QLatin1String("--rate") && v.toInt(&ok) >= 8000 && ok &&
                   v.toInt() <= 768000) {
            rates = {v.toInt()};
        } else if (a == QLatin1String("--format") && audio::sndfileFormatNamed(v.toStdString())) {
            format = v;
        } else if (a == QLatin1String("--keep") && !v.isEmpty()) {
            keep = v;
        } else {
            return tool::fail(kCommand, QStringLiteral("usage: bench-audio [--minutes N] "
                                                       "[--rate HZ] [--format wav16|wav8|wav24|"
                                                       "wavfloat|flac16|flac24|ogg] [--keep DIR]"));
        }
        ++i;
    }
    QTemporaryDir temporary;
    const QString dir = keep.isEmpty() ? temporary.path() : keep;
    if (!QDir().mkpath(dir))
        return tool::fail(kCommand, QStringLiteral("cannot create %1").arg(dir));
    const std::vector<std::uint8_t> pass = synthesisedPass(minutes);
    std::printf("a synthesised NOAA pass of %d minutes as %s audio, one core\n", minutes,
                qPrintable(format));
    for (int rate : rates) {
        const QString path = QDir(dir).filePath(
            QStringLiteral("pass-%1.%2")
                .arg(rate)
                .arg(format.startsWith(QLatin1String("flac")) ? QStringLiteral("flac")
                     : format == QLatin1String("ogg")         ? QStringLiteral("ogg")
                                                              : QStringLiteral("wav")));
        audio::RecordingFormat f;
        f.rateHz = rate;
        f.sndfileFormat = audio::sndfileFormatNamed(format.toStdString());
        std::string why;
        if (!audio::writeModulatedRecording(path.toStdString(), pass, f, &why))
            return tool::fail(
                kCommand,
                QStringLiteral("cannot write %1: %2").arg(path, QString::fromStdString(why)));
        std::fflush(stdout);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("bench-audio"), QStringLiteral("--measure"), path});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            return tool::fail(kCommand, QStringLiteral("the measurement of %1 failed").arg(path));
    }
    return 0;
}

const tool::ToolCommandRegistration kBenchAudio{{
    "bench-audio",
    "[--minutes N] [--rate HZ] [--format wav16|wav8|wav24|wavfloat|flac16|flac24|ogg] [--keep DIR]",
    "streaming demodulator speed and peak memory on a synthesised pass written as audio "
    "(15 minutes at 11025 and 48000 Hz unless told otherwise)",
    benchAudio,
}};

} // namespace
