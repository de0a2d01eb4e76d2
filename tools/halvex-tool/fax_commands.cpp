// halvex-tool commands on the radiofax decoder: decode-fax turns a recording
// of a short-wave receiver's audio into PNG charts; bench-fax measures the
// decoder on a synthesised 20-minute broadcast, in a child run of this program
// so that the peak memory reported is the decoding's own.

#include "process_usage.h"
#include "tool_command.h"

#include "audio/audio_reader.h"
#include "audio/audio_writer.h"
#include "audio/fax_decoder.h"
#include "audio/subcarrier_modulator.h"
#include "fax_commands.h"

#include "audio/audio_command.h"
#include "geo/fax_picture_file.h"
#include "geo/fax_reception_core.h"
#include "platform/station_dir.h"
#include "site/station_log.h"
#include "tools/rxsim/fax_synth.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// startSeconds stays -1 when no --start is given, which means no start is forced by hand. rateHz
// matters only for raw audio on standard input; a recording gives its own rate.
struct FaxOptions {
    QString input;
    int rateHz = 11025;
    audio::FaxSettings settings;
    double startSeconds = -1.0;
    QString outDir = QStringLiteral(".");
};

// Shared by the parser's usage errors and the command's registration, so both show the same text.
constexpr const char* kDecodeUsage =
    "FILE|- [--rate HZ] [--lpm 60|90|120|240] [--ioc 576|288] [--ppm PPM] [--start SECONDS] "
    "[--out DIR]";

// Each recognised option uses up its value through the ++i at the end of the loop, and only the
// input argument skips it with continue. An option whose value is missing or out of range falls
// through every branch to the usage error, because it starts with '-'; a second plain argument
// fails the same way. Example: "--ioc 100" matches no branch and prints the usage.
std::optional<FaxOptions> parseFaxOptions(const char* command, const QStringList& args) {
    FaxOptions o;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString v = i + 1 < args.size() ? args[i + 1] : QString();
        bool ok = false;
        // v.toInt(&ok) runs before ok is read because && evaluates left to right, so ok is already
        // set when it is tested.
        if (a == QLatin1String("--rate") && v.toInt(&ok) >= audio::kLowestRateHz && ok &&
            v.toInt() <= audio::kHighestRateHz) {
            o.rateHz = v.toInt();
        } else if (a == QLatin1String("--lpm") && audio::isFaxSpeed(v.toInt(&ok)) && ok) {
            o.settings.lpm = v.toInt();
        } else if (a == QLatin1String("--ioc") &&
                   (v == QLatin1String("576") || v == QLatin1String("288"))) {
            o.settings.ioc = v.toInt();
        } else if (a == QLatin1String("--ppm") && std::abs(v.toDouble(&ok)) <= 2000.0 && ok) {
            o.settings.correctionPpm = v.toDouble();
        } else if (a == QLatin1String("--start") && v.toDouble(&ok) >= 0.0 && ok) {
            o.startSeconds = v.toDouble();
        } else if (a == QLatin1String("--out") && !v.isEmpty()) {
            o.outDir = v;
        } else if (o.input.isEmpty() && (a == QLatin1String("-") || !a.startsWith('-'))) {
            o.input = a;
            continue;
        } else {
            tool::fail(command, QStringLiteral("usage: %1 %2").arg(command, kDecodeUsage));
            return std::nullopt;
        }
        ++i;
    }
    if (o.input.isEmpty()) {
        tool::fail(command, QStringLiteral("usage: %1 %2").arg(command, kDecodeUsage));
        return std::nullopt;
    }
    return o;
}

// "-" reads raw mono audio from standard input at o.rateHz, and anything else opens a recording
// file. On failure the reason is reported and a null reader is returned, which callers take as
// exit status 2.
std::unique_ptr<audio::AudioReader> openFaxInput(const char* command, const FaxOptions& o) {
    std::string why;
    std::unique_ptr<audio::AudioReader> reader =
        o.input == QLatin1String("-") ? audio::openRawAudio(STDIN_FILENO, o.rateHz, 1, &why)
                                      : audio::openRecording(o.input.toStdString(), &why);
    if (!reader)
        tool::fail(command, QStringLiteral("%1: %2").arg(o.input, QString::fromStdString(why)));
    return reader;
}

// Runs the whole input through the decoder; the audio's frames are counted in
// *frames.
std::vector<audio::FaxPicture> decodeAll(audio::AudioReader& reader, const FaxOptions& o,
                                         long long* frames) {
    audio::FaxDecoder decoder(reader.rateHz(), o.settings);
    // The start second is rounded to a frame: 12.5 s at 11025 Hz is 137812.5, which llround makes
    // 137813.
    const long long startFrame =
        o.startSeconds >= 0.0 ? std::llround(o.startSeconds * reader.rateHz()) : -1;
    std::vector<float> block(16384);
    std::vector<audio::FaxPicture> pictures;
    long long taken = 0;
    for (;;) {
        std::size_t wanted = block.size();
        // Reads are shortened so that one block ends exactly on startFrame; without this, taken
        // could jump past it and startNow would never fire. With a start at frame 20000, the reads
        // are 16384 and then 3616 frames, and after that the blocks are full again.
        if (startFrame > taken)
            wanted = static_cast<std::size_t>(
                std::min<long long>(static_cast<long long>(wanted), startFrame - taken));
        const std::size_t n = reader.read(std::span<float>(block).first(wanted));
        // A zero read means the end of the input or a read error; the caller checks reader.error()
        // afterwards.
        if (n == 0)
            break;
        decoder.push(std::span<const float>(block).first(n));
        taken += static_cast<long long>(n);
        // If the input ends before startFrame, startNow is never called.
        if (taken == startFrame)
            decoder.startNow();
        // Pictures are collected after each block as they complete, not only at the end.
        for (audio::FaxPicture& p : decoder.takeFinished())
            pictures.push_back(std::move(p));
    }
    // finish closes any picture still in progress, so the last chart of a recording cut short is
    // kept too.
    decoder.finish();
    for (audio::FaxPicture& p : decoder.takeFinished())
        pictures.push_back(std::move(p));
    *frames = taken;
    return pictures;
}

// Exit status 2 means bad options, an unopenable input or any picture that could not be saved; 1
// means the input held no picture; 0 means every picture was saved.
int decodeFax(const QStringList& args) {
    constexpr const char* kCommand = "decode-fax";
    const auto o = parseFaxOptions(kCommand, args);
    if (!o)
        return 2;
    const auto reader = openFaxInput(kCommand, *o);
    if (!reader)
        return 2;
    if (!QDir().mkpath(o->outDir))
        return tool::fail(kCommand, QStringLiteral("cannot create %1").arg(o->outDir));
    // Taken before decoding, because for standard input the end time is worked out from this
    // moment plus the audio's length.
    const QDateTime began = QDateTime::currentDateTimeUtc();
    long long frames = 0;
    const std::vector<audio::FaxPicture> pictures = decodeAll(*reader, *o, &frames);
    // A read error is only reported; the pictures decoded before it are still saved.
    if (!reader->error().empty())
        std::fprintf(stderr, "halvex-tool %s: %s: %s\n", kCommand, qPrintable(o->input),
                     reader->error().c_str());
    // The recording ended when the file was last written; each picture started
    // that long before as the audio after its first line lasts.
    const QDateTime ended = o->input == QLatin1String("-")
                                ? began.addMSecs(std::llround(1000.0 * frames / reader->rateHz()))
                                : QFileInfo(o->input).lastModified().toUTC();
    int saved = 0;
    for (const audio::FaxPicture& p : pictures) {
        // For example, a 600 s recording at 11025 Hz whose picture starts at frame 1102500 (100 s
        // in) gives 500 s, so the name is taken from the end time minus 500 s.
        const double beforeEndSeconds =
            static_cast<double>(frames - p.startFrame) / reader->rateHz();
        const QString name =
            fax::faxPictureName(ended.addMSecs(-std::llround(beforeEndSeconds * 1000.0)), {});
        QString why;
        const QString path = fax::saveFaxPicture(o->outDir, name, p, &why);
        // An empty path means the save failed; the loop goes on, so one failure does not lose the
        // other pictures.
        if (path.isEmpty()) {
            std::fprintf(stderr, "halvex-tool %s: %s not saved: %s\n", kCommand, qPrintable(name),
                         qPrintable(why));
            continue;
        }
        ++saved;
        std::printf("%s  %s  %d lines, %d lpm, IOC %d, %s\n", qPrintable(name), qPrintable(path),
                    p.lines(), p.lpm, p.ioc, p.describe().c_str());
    }
    // Checked after the loop, so an empty result prints no picture lines and exits with 1 instead
    // of 0.
    if (pictures.empty()) {
        std::fprintf(stderr, "halvex-tool %s: %s holds no radiofax picture\n", kCommand,
                     qPrintable(o->input));
        return 1;
    }
    // Any save failure turns the status to 2, even when other pictures were saved.
    return saved == static_cast<int>(pictures.size()) ? 0 : 2;
}

// The child's part: decode one recording and say how fast and how big.
int measureFax(const QString& path) {
    // Runs in the child process started by benchFax, so the peak memory it prints covers only this
    // decoding.
    constexpr const char* kCommand = "bench-fax";
    // Default options: no forced start, and the recording sets its own rate.
    FaxOptions o;
    o.input = path;
    const auto reader = openFaxInput(kCommand, o);
    if (!reader)
        return 2;
    const auto wall = std::chrono::steady_clock::now();
    const double start = tool::processorSeconds();
    long long frames = 0;
    const auto pictures = decodeAll(*reader, o, &frames);
    // Floored at one microsecond so the real-time ratio below never divides by zero.
    const double processor = std::max(tool::processorSeconds() - start, 1e-6);
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    const double seconds = static_cast<double>(frames) / reader->rateHz();
    std::printf("%6d Hz %7.1f s of audio in %6.3f s of one core (%6.3f s on the clock): "
                "%6.0f times real time, peak memory %5.1f MB\n",
                reader->rateHz(), seconds, processor, elapsed, seconds / processor,
                tool::peakMegabytes());
    for (const audio::FaxPicture& p : pictures)
        std::printf("         picture: %d lines of %d, %d lpm, IOC %d, clock %+.0f ppm, %s\n",
                    p.lines(), p.width, p.lpm, p.ioc, p.clockPpm, p.describe().c_str());
    // The synthesised broadcast holds one chart, so the measurement passes only when exactly one
    // picture is found; anything else gives 1, which the parent passes on. An open failure gives
    // 2, which the parent reports as a failed measurement.
    return pictures.size() == 1 ? 0 : 1;
}

int benchFax(const QStringList& args) {
    constexpr const char* kCommand = "bench-fax";
    // Only the exact form "--measure PATH" is the child's call; every other argument list is
    // parsed as options below.
    if (args.size() == 2 && args[0] == QLatin1String("--measure"))
        return measureFax(args[1]);
    int minutes = 20;
    int rate = 11025;
    QString keep;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString v = i + 1 < args.size() ? args[i + 1] : QString();
        bool ok = false;
        // Minutes must be 2 to 40, and the rate must run from the lowest audio rate up to 192000
        // Hz.
        if (a == QLatin1String("--minutes") && v.toInt(&ok) >= 2 && ok && v.toInt() <= 40)
            minutes = v.toInt();
        else if (a == QLatin1String("--rate") && v.toInt(&ok) >= audio::kLowestRateHz && ok &&
                 v.toInt() <= 192000)
            rate = v.toInt();
        else if (a == QLatin1String("--keep") && !v.isEmpty())
            keep = v;
        else
            return tool::fail(kCommand, QStringLiteral("usage: bench-fax [--minutes N] [--rate HZ] "
                                                       "[--keep DIR]"));
        ++i;
    }
    // The temporary directory and the WAV file in it are removed when this object is destroyed at
    // return, unless --keep sent the file elsewhere.
    QTemporaryDir temporary;
    const QString dir = keep.isEmpty() ? temporary.path() : keep;
    if (!QDir().mkpath(dir))
        return tool::fail(kCommand, QStringLiteral("cannot create %1").arg(dir));
    // A 120-lpm chart that fills the minutes with its tones and phasing, heard
    // through hiss by a recorder 200 ppm fast.
    synth::FaxBroadcast broadcast;
    broadcast.noise = 0.2;
    broadcast.clockErrorPpm = 200.0;
    // A first synthesiser with zero lines measures the fixed tones and phasing, and the lines then
    // fill the rest of the minutes. For example, an overhead of 60 s over 20 minutes at 120 lpm
    // gives (1200-60)*120/60 = 2280 lines.
    broadcast.lines = 0;
    const double overhead = synth::FaxSynth(broadcast, rate).broadcastSeconds();
    broadcast.lines = static_cast<int>((minutes * 60.0 - overhead) * broadcast.lpm / 60.0);
    synth::FaxSynth synth(broadcast, rate);
    const QString path = QDir(dir).filePath(QStringLiteral("fax-%1.wav").arg(rate));
    audio::AudioWriter writer;
    std::string why;
    if (!writer.open(path.toStdString(), rate, audio::sndfileFormatNamed("wav16"), &why))
        return tool::fail(
            kCommand, QStringLiteral("cannot write %1: %2").arg(path, QString::fromStdString(why)));
    std::vector<float> block(65536);
    // generate returns 0 once the broadcast is fully written, which ends the loop.
    while (const std::size_t n = synth.generate(block))
        writer.write(std::span<const float>(block).first(n));
    if (!writer.close(&why))
        return tool::fail(
            kCommand, QStringLiteral("cannot write %1: %2").arg(path, QString::fromStdString(why)));
    std::printf("a synthesised %d-minute radiofax broadcast (120 lpm, IOC 576, %d lines, hiss, "
                "the recorder 200 ppm fast) as %d Hz 16-bit audio, one core:\n",
                minutes, broadcast.lines, rate);
    // Flushed so this heading appears before the child's output, which goes straight to the same
    // terminal.
    std::fflush(stdout);
    QProcess child;
    // The child's standard output and error are forwarded to this process's own, so its report
    // lines print directly.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("bench-fax"), QStringLiteral("--measure"), path});
    // The wait has no timeout. A crash or exit status 2 counts as a failure; status 0 or 1 is
    // returned as the benchmark's own result.
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() == 2)
        return tool::fail(kCommand, QStringLiteral("the measurement of %1 failed").arg(path));
    return child.exitCode();
}

// Set by the signal handler and polled by the reception loop, so a signal only asks for a stop and
// the loop does the stopping.
std::atomic<bool> g_faxStop{false};

void onFaxSignal(int) {
    g_faxStop.store(true);
}

} // namespace

namespace tool {

// Exactly one of --recording and --command must be given. Events are printed with a UTC timestamp
// and added to the station log. The loop ends when the audio ends, on SIGINT or SIGTERM, or after
// --for seconds; the exit status is 1 if any chart failed to save, and 0 otherwise.
int receiveFax(const QStringList& args) {
    constexpr const char* kCommand = "receive --fax";
    const QString usage = QStringLiteral(
        "usage: receive --fax (--recording FILE [--speed N] | --command CMD [--rate HZ]) "
        "[--schedule FILE] [--lpm N] [--ioc N] [--ppm PPM] [--for SECONDS]");
    fax::FaxReceptionSettings settings;
    settings.saveDirectory = platform::StationDir::path();
    QString recording;
    QString command;
    QString schedulePath;
    int rate = 11025;
    double seconds = 0.0;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString v = i + 1 < args.size() ? args[i + 1] : QString();
        bool ok = false;
        if (a == QLatin1String("--recording") && !v.isEmpty())
            recording = v;
        else if (a == QLatin1String("--command") && !v.isEmpty())
            command = v;
        else if (a == QLatin1String("--schedule") && !v.isEmpty())
            schedulePath = v;
        else if (a == QLatin1String("--speed") && v.toDouble(&ok) > 0.0 && ok &&
                 v.toDouble() <= 1000.0)
            settings.speed = v.toDouble();
        else if (a == QLatin1String("--rate") && v.toInt(&ok) >= audio::kLowestRateHz && ok &&
                 v.toInt() <= audio::kHighestRateHz)
            rate = v.toInt();
        else if (a == QLatin1String("--lpm") && audio::isFaxSpeed(v.toInt(&ok)) && ok)
            settings.decoder.lpm = v.toInt();
        else if (a == QLatin1String("--ioc") &&
                 (v == QLatin1String("576") || v == QLatin1String("288")))
            settings.decoder.ioc = v.toInt();
        else if (a == QLatin1String("--ppm") && std::abs(v.toDouble(&ok)) <= 2000.0 && ok)
            settings.decoder.correctionPpm = v.toDouble();
        else if (a == QLatin1String("--for") && v.toDouble(&ok) > 0.0 && ok)
            seconds = v.toDouble();
        else
            return tool::fail(kCommand, usage);
        ++i;
    }
    // Both or neither of --recording and --command is rejected.
    if (recording.isEmpty() == command.isEmpty())
        return tool::fail(kCommand, usage);
    // With a schedule only the scheduled charts are saved, and an empty schedule is refused, since
    // nothing would be saved; without one every chart is saved.
    if (!schedulePath.isEmpty()) {
        QString why;
        const auto schedule = fax::FaxSchedule::load(schedulePath, &why);
        if (!schedule)
            return tool::fail(kCommand, QStringLiteral("%1: %2").arg(schedulePath, why));
        if (schedule->isEmpty())
            return tool::fail(kCommand, QStringLiteral("%1 has no broadcasts").arg(schedulePath));
        settings.schedule = *schedule;
        settings.saving = fax::FaxSaving::Schedule;
    } else {
        settings.saving = fax::FaxSaving::All;
    }
    if (!recording.isEmpty()) {
        // The core is given a way to open the audio rather than an open reader; the recording path
        // and command are captured by value so the callbacks do not depend on these locals.
        settings.open = [recording](QString* why) {
            std::string error;
            auto reader = audio::openRecording(recording.toStdString(), &error);
            if (!reader)
                *why = QString::fromStdString(error);
            return reader;
        };
    } else {
        settings.open = [command, rate](QString* why) {
            return audio::openCommandAudio(command, rate, why);
        };
    }
    // Each event on standard output and in the station log, as the
    // geostationary and polar station keeps them.
    const QString directory = settings.saveDirectory;
    // Standard output is flushed after every event, so a pipe or log viewer sees each line at
    // once; the same text goes to the station log with the same UTC second.
    auto say = [directory](const QString& text) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        std::printf("%s %s\n", qPrintable(now.toString(Qt::ISODate)), qPrintable(text));
        std::fflush(stdout);
        station::appendLogLine(directory, now.toSecsSinceEpoch(), text);
    };
    fax::FaxReceptionCore core;
    // Set by the ended event, which stops the polling loop below.
    bool ended = false;
    int failures = 0;
    fax::FaxReceptionEvents events;
    // These callbacks capture by reference, so they update ended and failures and use say from
    // this function's frame.
    events.pictureStarted = [&](int width, int lpm, int ioc) {
        say(QStringLiteral("chart started: %1 lpm, IOC %2, %3 pixels a line")
                .arg(lpm)
                .arg(ioc)
                .arg(width));
    };
    events.pictureFinished = [&](const fax::FaxPictureDone& d) {
        say(QStringLiteral("chart %1 ended: %2 lines, %3")
                .arg(d.name)
                .arg(d.picture.lines())
                .arg(QString::fromStdString(d.picture.describe())));
    };
    events.pictureSaved = [&](const fax::FaxPictureDone&, const QString& path) {
        say(QStringLiteral("saved %1").arg(path));
    };
    events.saveFailed = [&](const fax::FaxPictureDone& d, const QString& why) {
        ++failures;
        say(QStringLiteral("chart %1 not saved: %2").arg(d.name, why));
    };
    events.ended = [&](const QString& why) {
        ended = true;
        say(why.isEmpty() ? QStringLiteral("the audio has ended")
                          : QStringLiteral("the audio has ended: %1").arg(why));
    };
    core.setEvents(events);
    // Cleared before the handlers are installed, so a stop from an earlier run in this process
    // does not end this one at once.
    g_faxStop.store(false);
    std::signal(SIGINT, onFaxSignal);
    std::signal(SIGTERM, onFaxSignal);
    if (!core.start(settings))
        return tool::fail(kCommand, QStringLiteral("the reception could not start"));
    say(QStringLiteral("radiofax reception started, saving %1 into %2")
            .arg(settings.saving == fax::FaxSaving::All ? QStringLiteral("every chart")
                                                        : QStringLiteral("the scheduled charts"))
            .arg(settings.saveDirectory));
    const auto began = std::chrono::steady_clock::now();
    QString lastStatus;
    // The core is polled every 250 ms, and the loop also checks for stop requests and the --for
    // limit.
    while (!ended) {
        QThread::msleep(250);
        core.poll();
        const QString status = fax::faxStatusText(core.status());
        if (status.section(QLatin1Char(':'), 0, 0) != lastStatus.section(QLatin1Char(':'), 0, 0) &&
            !ended)
            say(status);
        lastStatus = status;
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        // A --for of 0, the default, means there is no time limit; only the end of the audio or a
        // signal stops the reception.
        if (g_faxStop.load() || (seconds > 0.0 && elapsed >= seconds)) {
            core.stop();
            break;
        }
    }
    // The default handlers are restored, so a later signal ends the process as usual.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    // A failed save only counts toward the exit status; reception goes on after it.
    return failures == 0 ? 0 : 1;
}

} // namespace tool

namespace {

// decode-fax is registered at static initialisation with the shared usage text.
const tool::ToolCommandRegistration kDecodeFax{{
    "decode-fax",
    kDecodeUsage,
    "HF radiofax charts from a receiver's audio (a recording, or raw 16-bit audio on standard "
    "input at --rate, 11025 Hz unless told): one PNG per picture in DIR (default .), one line "
    "each; --start takes a picture by hand from that second; exit 1 when there is none",
    decodeFax,
}};

// bench-fax is registered; its --measure form is internal and not shown in the usage.
const tool::ToolCommandRegistration kBenchFax{{
    "bench-fax",
    "[--minutes N] [--rate HZ] [--keep DIR]",
    "radiofax decoder speed and peak memory on a synthesised broadcast (20 minutes at 11025 Hz "
    "unless told)",
    benchFax,
}};

} // namespace
