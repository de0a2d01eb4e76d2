// halvex-tool bench-audio: the streaming demodulator's speed and memory on a
// synthesised 15-minute NOAA pass written as receiver audio: at exact rates, by
// a recorder whose clock runs 300 ppm fast, and as an SDR's 192 kHz I/Q with
// the carrier off the tuned frequency. Each recording is demodulated by a child
// run of this program, so that the peak memory reported is the demodulation's
// own and not that of the synthesis.
// halvex-tool encode-audio: a recorded sample stream (rxsim --write) written as
// the receiver audio that the interface would have turned into it, to try the
// recording paths with pictures of any kind.

#include "process_usage.h"
#include "tool_command.h"

#include "audio/demodulated_stream.h"
#include "audio/iq_reader.h"
#include "audio/subcarrier_modulator.h"
#include "tools/rxsim/apt_synth.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

// The rate of the demodulated byte stream. measure divides the bytes read by it to get seconds of
// signal, e.g. 4,320,000 bytes give 900 s.
constexpr int kInterfaceRate = 4800;

// Lines are minutes × 120, so the default 15 minutes give 1800 lines.
std::vector<std::uint8_t> synthesisedPass(int minutes) {
    synth::AptPass pass;
    pass.lines = minutes * 120;
    return synth::synthesizeApt(pass);
}

// The child's part: demodulate one recording, throwing the samples away.
int measure(const QString& path, bool iq) {
    std::string why;
    auto reader =
        iq ? audio::openIqRecording(path.toStdString(), audio::IqFormat::Recording, 0, &why)
           : audio::openRecording(path.toStdString(), &why);
    if (!reader)
        return tool::fail("bench-audio",
                          QStringLiteral("%1: %2").arg(path, QString::fromStdString(why)));
    const int rate = reader->sourceRateHz();
    using Clock = std::chrono::steady_clock;
    // Both clocks start before the stream is constructed, so any setup it does is counted in the
    // timings.
    const auto start = Clock::now();
    const double processorStart = tool::processorSeconds();
    audio::DemodulatedStream stream(std::move(reader));
    std::vector<std::uint8_t> block(65536);
    long long samples = 0;
    for (;;) {
        const std::size_t n = stream.read(block);
        samples += static_cast<long long>(n);
        // A short read ends the loop. A stream whose length is an exact multiple of 65536
        // therefore needs one more read, which returns 0.
        if (n < block.size())
            break;
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // The processor time is floored at a microsecond, so the real-time factor never divides by
    // zero.
    const double processor = std::max(tool::processorSeconds() - processorStart, 1e-6);
    const double audioSeconds = static_cast<double>(samples) / kInterfaceRate;
    // The real-time factor is seconds of signal per processor second, e.g. 900 s demodulated in
    // 1.5 s of one core prints 600.
    std::printf("%6d Hz%s %7.1f s of signal in %6.3f s of one core (%6.3f s on the clock): "
                "%7.0f times real time, peak memory %5.1f MB",
                rate, iq ? " I/Q" : "    ", audioSeconds, processor, elapsed,
                audioSeconds / processor, tool::peakMegabytes());
    // The timing error is printed only when the stream has a subcarrier clock and that clock is
    // locked.
    if (const audio::SubcarrierClock* clock = stream.clock(); clock && clock->locked())
        std::printf(", timing followed at %+.0f ppm", clock->rateErrorPpm());
    std::printf("\n");
    if (!stream.error().empty())
        std::printf("         %s\n", stream.error().c_str());
    return 0;
}

// Run plainly, it synthesises one pass, writes it once for each case, and starts this same program
// with --measure on each file. The --measure form is that child run's entry point.
int benchAudio(const QStringList& args) {
    constexpr const char* kCommand = "bench-audio";
    // The child's --measure PATH [--iq] form is recognised before option parsing, so it never
    // reaches the usage check below.
    if (args.size() >= 2 && args[0] == QLatin1String("--measure"))
        return measure(args[1], args.size() == 3 && args[2] == QLatin1String("--iq"));
    int minutes = 15;
    QString format = QStringLiteral("wav16");
    QList<int> rates = {11025, 48000};
    bool rateGiven = false;
    QString keep;
    // Every option takes a value, which the ++i at the bottom consumes. An unknown option, or a
    // value that is missing or out of range, falls through to the usage failure. ok is read only
    // after toInt has set it, because && evaluates left to right.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString v = i + 1 < args.size() ? args[i + 1] : QString();
        bool ok = false;
        if (a == QLatin1String("--minutes") && v.toInt(&ok) >= 1 && ok && v.toInt() <= 240) {
            minutes = v.toInt();
        } else if (a == QLatin1String("--rate") && v.toInt(&ok) >= 8000 && ok &&
                   v.toInt() <= 768000) {
            // A given --rate replaces both default rates and also drops the two off-rate cases
            // below.
            rates = {v.toInt()};
            rateGiven = true;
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
    // With --keep, the files go to DIR, which mkpath creates if needed, and they stay there.
    // Otherwise they go to a temporary directory that is removed when temporary goes out of scope.
    const QString dir = keep.isEmpty() ? temporary.path() : keep;
    if (!QDir().mkpath(dir))
        return tool::fail(kCommand, QStringLiteral("cannot create %1").arg(dir));
    // The pass is synthesised once, in this parent, and reused for every case, so the child's
    // reported peak memory does not include it.
    const std::vector<std::uint8_t> pass = synthesisedPass(minutes);
    std::printf("a synthesised NOAA pass of %d minutes as %s audio, one core\n", minutes,
                qPrintable(format));
    struct Case {
        int rate;
        audio::SignalPath signal;
        const char* what;
    };
    std::vector<Case> cases;
    for (int rate : rates)
        cases.push_back({rate, {}, "exact rate"});
    // Without --rate there are four cases: 11025 and 48000 Hz at exact rates, 11025 Hz with the
    // clock 300 ppm fast, and 192 kHz I/Q.
    if (!rateGiven) {
        audio::SignalPath fast;
        fast.clockErrorPpm = 300.0;
        cases.push_back({11025, fast, "the recorder's clock 300 ppm fast"});
        audio::SignalPath sdr;
        sdr.clockErrorPpm = 20.0;
        sdr.iq = true;
        sdr.carrierOffsetHz = 4000.0;
        cases.push_back(
            {192000, sdr, "an SDR's I/Q, 16-bit, carrier 4 kHz off, clock 20 ppm fast"});
    }
    for (const Case& c : cases) {
        const bool iq = c.signal.iq;
        // The name carries the rate, any clock offset and I/Q, with the extension following only
        // the format's family. For example, the I/Q case in wav16 gives pass-192000-off-iq.wav,
        // and the 300 ppm case gives pass-11025-off.wav, so it does not overwrite pass-11025.wav.
        const QString path = QDir(dir).filePath(
            QStringLiteral("pass-%1%2%3.%4")
                .arg(c.rate)
                .arg(c.signal.clockErrorPpm != 0.0 ? QStringLiteral("-off") : QString())
                .arg(iq ? QStringLiteral("-iq") : QString())
                .arg(format.startsWith(QLatin1String("flac")) ? QStringLiteral("flac")
                     : format == QLatin1String("ogg")         ? QStringLiteral("ogg")
                                                              : QStringLiteral("wav")));
        audio::RecordingFormat f;
        f.rateHz = c.rate;
        f.sndfileFormat = audio::sndfileFormatNamed(format.toStdString());
        std::string why;
        if (!audio::writeModulatedRecording(path.toStdString(), pass, f, &why, c.signal))
            return tool::fail(
                kCommand,
                QStringLiteral("cannot write %1: %2").arg(path, QString::fromStdString(why)));
        std::printf("%s:\n", c.what);
        // The heading is flushed first because the child writes to the same forwarded standard
        // output, so its line would otherwise come out before this heading.
        std::fflush(stdout);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList childArgs = {QStringLiteral("bench-audio"), QStringLiteral("--measure"), path};
        if (iq)
            childArgs << QStringLiteral("--iq");
        child.start(QCoreApplication::applicationFilePath(), childArgs);
        // The wait has no timeout. A child that fails or exits non-zero stops the whole run, and
        // the remaining cases are not measured.
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            return tool::fail(kCommand, QStringLiteral("the measurement of %1 failed").arg(path));
        // A recording of a 15-minute I/Q pass is most of a gigabyte.
        if (keep.isEmpty())
            QFile::remove(path);
    }
    return 0;
}

// Reads the whole stream file and writes it modulated into the recording, using the format and
// signal path the options build. The format defaults to wav16, and the rate and channels keep
// RecordingFormat's defaults.
int encodeAudio(const QStringList& args) {
    constexpr const char* kCommand = "encode-audio";
    audio::RecordingFormat f;
    f.sndfileFormat = audio::sndfileFormatNamed("wav16");
    audio::SignalPath signal;
    QStringList files;
    // Each option consumes its own value with ++i, and options may sit anywhere among the file
    // names. A -- word that fails its check clears the files and stops parsing, so the usage
    // failure follows.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString v = i + 1 < args.size() ? args[i + 1] : QString();
        bool ok = false;
        if (a == QLatin1String("--rate") && v.toInt(&ok) >= 8000 && ok && v.toInt() <= 768000) {
            f.rateHz = v.toInt();
            ++i;
        } else if (a == QLatin1String("--channels") && v.toInt(&ok) >= 1 && ok && v.toInt() <= 8) {
            f.channels = v.toInt();
            ++i;
        } else if (a == QLatin1String("--format") && audio::sndfileFormatNamed(v.toStdString())) {
            f.sndfileFormat = audio::sndfileFormatNamed(v.toStdString());
            ++i;
        } else if (a == QLatin1String("--clock-ppm") && std::abs(v.toDouble(&ok)) <= 5000 && ok) {
            signal.clockErrorPpm = v.toDouble();
            ++i;
        } else if (a == QLatin1String("--doppler-ppm") && std::abs(v.toDouble(&ok)) <= 1000 && ok) {
            signal.dopplerPpm = v.toDouble();
            ++i;
        } else if (a == QLatin1String("--iq") && std::abs(v.toDouble(&ok)) <= 100000 && ok) {
            signal.iq = true;
            signal.carrierOffsetHz = v.toDouble();
            ++i;
        } else if (!a.startsWith(QLatin1String("--"))) {
            files << a;
        } else {
            files.clear();
            break;
        }
    }
    if (files.size() != 2)
        return tool::fail(kCommand, QStringLiteral("usage: encode-audio STREAM RECORDING "
                                                   "[--rate HZ] [--channels N] [--format "
                                                   "wav16|wav8|wav24|wavfloat|flac16|flac24|ogg] "
                                                   "[--clock-ppm PPM] [--doppler-ppm PPM] "
                                                   "[--iq CARRIER_HZ]"));
    const auto bytes = tool::readInputFile(kCommand, files[0]);
    // Exit code 2 follows a failed read. No further message is printed here beyond whatever
    // readInputFile reported with the command name.
    if (!bytes)
        return 2;
    // The QByteArray's bytes are passed as an unsigned byte span of the same length, without a
    // copy.
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->constData());
    std::string why;
    if (!audio::writeModulatedRecording(files[1].toStdString(),
                                        {data, static_cast<std::size_t>(bytes->size())}, f, &why,
                                        signal))
        return tool::fail(
            kCommand,
            QStringLiteral("cannot write %1: %2").arg(files[1], QString::fromStdString(why)));
    return 0;
}

// The usage text repeats the one encodeAudio prints when it is not given exactly two files.
const tool::ToolCommandRegistration kEncodeAudio{{
    "encode-audio",
    "STREAM RECORDING [--rate HZ] [--channels N] [--format wav16|wav8|wav24|wavfloat|flac16|"
    "flac24|ogg] [--clock-ppm PPM] [--doppler-ppm PPM] [--iq CARRIER_HZ]",
    "a recorded sample stream as the receiver audio it was demodulated from "
    "(11025 Hz 16-bit WAV unless told otherwise), as a recorder PPM off its rate would have "
    "recorded it, through a pass's Doppler curve of PPM at its start, or as an SDR's I/Q with the "
    "carrier CARRIER_HZ off the tuned frequency",
    encodeAudio,
}};

// The default cases described here are the ones benchAudio builds when no --rate is given.
const tool::ToolCommandRegistration kBenchAudio{{
    "bench-audio",
    "[--minutes N] [--rate HZ] [--format wav16|wav8|wav24|wavfloat|flac16|flac24|ogg] [--keep DIR]",
    "streaming demodulator speed and peak memory on a synthesised pass written as audio "
    "(15 minutes at 11025 and 48000 Hz, at 11025 Hz with the clock 300 ppm fast and as 192 kHz "
    "I/Q unless --rate is given)",
    benchAudio,
}};

} // namespace
