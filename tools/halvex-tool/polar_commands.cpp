// halvex-tool commands on the polar decoder and the .NOA picture file: decoding a
// recorded sample stream or a real APT recording into .NOA pictures, describing a
// .NOA file, exporting one through the export command, and the decoder's
// throughput benchmark.

#include "export_commands.h"
#include "picture_input.h"
#include "sample_input.h"
#include "tool_command.h"

#include "platform/station_dir.h"
#include "polar/noa_file.h"
#include "polar/noaa_calibration.h"
#include "polar/polar_bitmap.h"
#include "polar/polar_stream_decoder.h"
#include "tools/rxsim/apt_synth.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <chrono>
#include <cstdio>
#include <optional>

namespace {

using polar::PolarParameters;

// Everything a polar command reads from its arguments; the initialisers below are the defaults
// used when an option is absent.
struct PolarOptions {
    PolarParameters parameters;
    QString input;
    // The directory decode-polar writes its .NOA files into; it is created if missing.
    QString outDir = QStringLiteral(".");
    // Read only by bench-polar, which saves its benchmark stream there.
    QString writeTo;
    // The start time handed to the decoder, in milliseconds since the epoch. parseOptions sets it
    // to the current time, and --start overrides that.
    long long startMs = 0;
    // How long bench-polar keeps decoding; at least one pass always runs.
    double seconds = 2.0;
    // The length of the pass bench-polar synthesises when no stream is given.
    int minutes = 15;
    tool::InputOptions inputOptions;
};

// Options may come in any order, and every polar command accepts all of them. A usage error is
// printed through tool::fail and gives nullopt, which callers turn into exit code 2. inputRequired
// is false only for the benchmark, which can synthesise its own stream.
std::optional<PolarOptions> parseOptions(const char* command, const QStringList& args,
                                         bool inputRequired) {
    PolarOptions o;
    // Set before the loop so that a later --start can replace it.
    o.startMs = QDateTime::currentMSecsSinceEpoch();
    bool syncGiven = false;
    QString sync;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Takes the next argument as this option's value and moves i past it, so the loop never
        // reads it again as an option or as the input.
        auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size()) {
                tool::fail(command, QStringLiteral("%1 needs a value").arg(a));
                return std::nullopt;
            }
            return args[++i];
        };
        // Bounds are inclusive, so --minutes 20 passes and 20.5 fails. Text that is no number
        // fails with the same range message.
        auto number = [&](double low, double high) -> std::optional<double> {
            const auto v = value();
            bool ok = false;
            const double n = v ? v->toDouble(&ok) : 0;
            // A missing value was already reported by value(), so only nullopt is passed on.
            if (!v)
                return std::nullopt;
            if (!ok || n < low || n > high) {
                tool::fail(command, QStringLiteral("%1 takes %2 to %3").arg(a).arg(low).arg(high));
                return std::nullopt;
            }
            return n;
        };
        if (a == QLatin1String("--type")) {
            const auto v = value();
            if (!v)
                return std::nullopt;
            // Type names are matched without case, so NOAA and noaa are the same.
            const QString t = v->toLower();
            if (t == QLatin1String("noaa"))
                o.parameters.satelliteType = polar::kNoaa;
            else if (t == QLatin1String("meteor"))
                o.parameters.satelliteType = polar::kMeteor;
            else if (t == QLatin1String("okean"))
                o.parameters.satelliteType = polar::kOkean;
            else {
                tool::fail(command, QStringLiteral("unknown type '%1'").arg(*v));
                return std::nullopt;
            }
        } else if (a == QLatin1String("--every-line")) {
            o.parameters.noaaEveryLine = true;
        } else if (a == QLatin1String("--async")) {
            o.parameters.asynchronous = true;
        } else if (a == QLatin1String("--ascending")) {
            o.parameters.ascending = true;
        } else if (a == QLatin1String("--sync")) {
            const auto v = value();
            if (!v)
                return std::nullopt;
            sync = v->toLower();
            syncGiven = true;
        } else if (a == QLatin1String("--name")) {
            const auto v = value();
            if (!v)
                return std::nullopt;
            o.parameters.satelliteName = *v;
        } else if (a == QLatin1String("--start")) {
            const auto v = value();
            if (!v)
                return std::nullopt;
            // Parses ISO date-time text. setTimeSpec below makes the wall time it names count as
            // UTC, whatever the local zone is.
            QDateTime t = QDateTime::fromString(*v, Qt::ISODate);
            if (!t.isValid()) {
                tool::fail(command, QStringLiteral("--start takes a UTC time such as "
                                                   "2024-05-01T12:00:00"));
                return std::nullopt;
            }
            t.setTimeSpec(Qt::UTC);
            o.startMs = t.toMSecsSinceEpoch();
        } else if (a == QLatin1String("--out")) {
            const auto v = value();
            if (!v)
                return std::nullopt;
            o.outDir = *v;
        } else if (a == QLatin1String("--write")) {
            const auto v = value();
            if (!v)
                return std::nullopt;
            o.writeTo = *v;
        } else if (a == QLatin1String("--seconds")) {
            const auto n = number(0.01, 3600);
            if (!n)
                return std::nullopt;
            o.seconds = *n;
        } else if (a == QLatin1String("--rate")) {
            const auto n = number(8000, audio::kHighestIqRateHz);
            if (!n)
                return std::nullopt;
            // Truncated to a whole rate, so 8000.9 becomes 8000.
            o.inputOptions.rateHz = static_cast<int>(*n);
        } else if (a == QLatin1String("--iq")) {
            o.inputOptions.iq = true;
        } else if (a == QLatin1String("--format")) {
            const auto v = value();
            if (!v)
                return std::nullopt;
            // A raw format implies I/Q input, so --format works without --iq.
            o.inputOptions.rawIq = audio::iqFormatNamed(v->toLower().toStdString());
            if (!o.inputOptions.rawIq) {
                tool::fail(command, QStringLiteral("--format takes cu8, cs16 or cf32 (raw I/Q)"));
                return std::nullopt;
            }
            o.inputOptions.iq = true;
        } else if (a == QLatin1String("--minutes")) {
            const auto n = number(1, 20);
            if (!n)
                return std::nullopt;
            // Truncated, so --minutes 1.5 gives one minute.
            o.minutes = static_cast<int>(*n);
        } else if (a.startsWith(QLatin1String("--"))) {
            tool::fail(command, QStringLiteral("unknown option %1").arg(a));
            return std::nullopt;
        } else if (o.input.isEmpty()) {
            o.input = a;
        } else {
            tool::fail(command, QStringLiteral("one input only"));
            return std::nullopt;
        }
    }
    // --sync is checked only after every argument is read, because its meaning depends on --type,
    // which may come after it. It fails for NOAA, and for a value that belongs to the other type,
    // such as whitebar with Meteor.
    if (syncGiven) {
        const int type = o.parameters.satelliteType;
        if (type == polar::kMeteor &&
            (sync == QLatin1String("3-5") || sync == QLatin1String("2-21")))
            o.parameters.meteorSync = sync == QLatin1String("3-5") ? polar::MeteorSyncType::Type35
                                                                   : polar::MeteorSyncType::Type221;
        else if (type == polar::kOkean &&
                 (sync == QLatin1String("whitebar") || sync == QLatin1String("stripes")))
            o.parameters.okeanSync = sync == QLatin1String("whitebar")
                                         ? polar::OkeanSyncType::WhiteBar
                                         : polar::OkeanSyncType::Stripes;
        else {
            tool::fail(command, QStringLiteral("--sync takes 3-5 or 2-21 for Meteor, whitebar or "
                                               "stripes for Okean"));
            return std::nullopt;
        }
    }
    // Without an input, decode-polar has nothing to decode, while bench-polar synthesises a pass
    // instead.
    if (inputRequired && o.input.isEmpty()) {
        tool::fail(command, QStringLiteral("no stream or recording given"));
        return std::nullopt;
    }
    return o;
}

// The autosave name: the title with ".NOA".
QString fileNameFor(const polar::PolarPicture& picture, QSet<QString>& used) {
    return tool::outputFileName(picture.title(false), QStringLiteral(".NOA"), used);
}

// Falls back to unknown for any value other than the three polar types.
const char* typeName(int type) {
    switch (type) {
    case polar::kNoaa:
        return "NOAA";
    case polar::kMeteor:
        return "Meteor";
    case polar::kOkean:
        return "Okean";
    default:
        return "unknown";
    }
}

// Exits 2 for bad options and 1 when the input cannot be opened, the stream breaks off or no
// picture is found; otherwise it exits 0. A write failure ends the command through tool::fail, so
// later pictures are not written.
int decodePolar(const QStringList& args) {
    constexpr const char* kCommand = "decode-polar";
    const auto options = parseOptions(kCommand, args, true);
    if (!options)
        return 2;
    // Input that cannot be read holds no picture.
    auto input = tool::SampleInput::open(kCommand, options->input, options->inputOptions);
    // SampleInput::open reports its own failure under this command's name.
    if (!input)
        return 1;
    // mkpath succeeds when the directory already exists, so reruns into the same directory work.
    if (!QDir().mkpath(options->outDir))
        return tool::fail(kCommand, QStringLiteral("cannot create %1").arg(options->outDir));

    polar::PolarStreamDecoder decoder(options->parameters, options->startMs);
    // The whole input is decoded before anything is written, so files appear only after the stream
    // has ended.
    auto pictures = decoder.decode(input->source());
    // A recording that breaks off still gives the pictures complete before it.
    const bool fault = input->reportFault(kCommand, options->input);
    // One set serves the whole run and is passed with every name, so outputFileName sees each name
    // already given to this run's pictures.
    QSet<QString> used;
    const QString name = options->parameters.satelliteName;
    for (auto& picture : pictures) {
        // A missing element set only produces a warning; the picture is still written without it.
        if (!name.isEmpty() && !picture->attachElements(name))
            std::fprintf(stderr, "decode-polar: no element set for '%s' in the database\n",
                         qPrintable(name));
        // Each name is joined to the output directory, not to the current directory.
        const QString path = QDir(options->outDir).filePath(fileNameFor(*picture, used));
        QString error;
        if (!polar::writeNoaFile(path, *picture, &error))
            return tool::fail(kCommand, QStringLiteral("cannot write %1: %2").arg(path, error));
        // One tab-separated line per picture goes to standard output: title, line count, path, and
        // either complete or the description of its signal gaps. Summaries go to standard error,
        // so standard output stays machine-readable.
        const QString report = picture->signalGaps().empty() ? QStringLiteral("complete")
                                                             : picture->signalGaps().describe();
        std::printf("%s\t%d lines\t%s\t%s\n", qPrintable(picture->title(false)),
                    picture->lineCount(), qPrintable(path), report.toUtf8().constData());
    }
    std::fprintf(stderr, "decode-polar: %s, %zu picture%s\n", qPrintable(input->describe()),
                 pictures.size(), pictures.size() == 1 ? "" : "s");
    // Zero pictures is a failure even when the stream itself was read without fault.
    if (pictures.empty()) {
        std::fprintf(stderr, "decode-polar: no picture found in the stream\n");
        return 1;
    }
    return fault ? 1 : 0;
}

int polarInfo(const QStringList& args) {
    constexpr const char* kCommand = "info";
    // Exactly one argument is accepted, and no options.
    if (args.size() != 1)
        return tool::fail(kCommand, QStringLiteral("usage: info FILE.NOA"));
    const QString& path = args.first();
    // Only the suffix is tested here, without case. The content is checked by readNoaPicture, so a
    // file that is no picture is refused rather than described.
    if (!path.endsWith(QLatin1String(".noa"), Qt::CaseInsensitive))
        return tool::fail(kCommand, QStringLiteral("%1: describes .NOA polar pictures").arg(path));
    polar::PolarPicture picture;
    polar::NoaReadResult r;
    QString error;
    if (!tool::readNoaPicture(path, picture, &r, &error))
        return tool::fail(kCommand, QStringLiteral("cannot read %1: %2").arg(path, error));
    const char* form = r.form == polar::NoaForm::Current ? "current"
                       : r.form == polar::NoaForm::Older ? "older (1200-byte lines)"
                                                         : "empty (shorter than 1200 bytes)";
    std::printf("file        %s\n", qPrintable(path));
    std::printf("form        %s\n", form);
    if (r.typeOutOfRange)
        std::printf("type        %d in the header, read as NOAA\n", r.header.satelliteType);
    else
        std::printf("type        %d %s\n", picture.satelliteType(),
                    typeName(picture.satelliteType()));
    // Direction, time and width come from the picture as read, not straight from the header.
    std::printf("direction   %s\n", picture.ascending() ? "ascending" : "descending");
    const polar::PolarDate& d = picture.date();
    std::printf("first line  %04d-%02d-%02d %02d:%02d:%02d UTC\n", d.year, d.month, d.day, d.hour,
                d.minute, d.second);
    // The header's own figures are printed beside those the reader found, so any difference
    // between them shows up.
    std::printf("line width  %d (header %d)\n", picture.width(), r.header.lineWidth);
    std::printf("lines       %d (header %d)\n", picture.lineCount(), r.announcedLines);
    if (picture.elementsPresent()) {
        const polar::PolarElements& e = picture.elements();
        // %g: a damaged header may hold any doubles at all.
        std::printf("elements    epoch %02d %.10g\n", e.epochYear, e.epochDay);
        std::printf("            inclination %.8g  node %.8g  eccentricity %.8g\n",
                    e.inclinationDeg, e.ascendingNodeDeg, e.eccentricity);
        std::printf("            perigee %.8g  mean anomaly %.8g  motion %.10g  decay %.6g\n",
                    e.argPerigeeDeg, e.meanAnomalyDeg, e.meanMotionRevPerDay, e.decayRevPerDay2);
        // The grid offset is printed only together with an element set.
        std::printf("grid offset %d, %d\n", picture.gridX(), picture.gridY());
    } else {
        std::printf("elements    none\n");
    }
    // For example, channel 4 prints as IR4, channel 2 as VIS2, and 0 or below as unknown.
    if (picture.satelliteType() == polar::kNoaa) {
        // Each half's telemetry names its channel; infrared halves get a table.
        polar::NoaaCalibration calibration;
        for (int half = 0; half < 2; ++half) {
            // calibrateHalf fills the channel and status for that half, using files from the
            // station directory, before they are read just below; one object serves both halves.
            calibration.calibrateHalf(picture, half, platform::StationDir::path());
            const int channel = calibration.channel(half);
            const QString name = channel >= 3   ? QStringLiteral("IR%1").arg(channel)
                                 : channel >= 1 ? QStringLiteral("VIS%1").arg(channel)
                                                : QStringLiteral("unknown");
            std::printf("half %d      channel %s, %s\n", half, qPrintable(name),
                        qPrintable(polar::statusText(calibration.status(half))));
        }
    }
    return 0;
}

// A saved polar picture is named by its title, the satellite (or the
// reception's name prefix) and " HHMM DD-MM-YYYY"; "Polar" when the name is
// not one of these.
QString satelliteOfFileName(const QString& path) {
    // The greedy (.*\S) backtracks to leave whitespace before the four-digit time, and \S keeps
    // trailing spaces out of the name. For example, a base name of NOAA 19 0930 followed by a
    // DD-MM-YYYY stamp gives NOAA 19.
    static const QRegularExpression titled(
        QStringLiteral("^(.*\\S)\\s+\\d{4} \\d\\d-\\d\\d-\\d{4}$"));
    // completeBaseName drops only the last suffix, so a title containing dots stays whole.
    const QRegularExpressionMatch m = titled.match(QFileInfo(path).completeBaseName());
    return m.hasMatch() ? m.captured(1) : QStringLiteral("Polar");
}

// The export command's reader for .NOA pictures: rows as the bitmap export
// writes them, bottom row of the shown picture first, in grey.
bool readNoaForExport(const QString& path, tool::ExportPicture& out, QString* error) {
    polar::PolarPicture picture;
    // No read result is asked for, but every header check still applies.
    if (!tool::readNoaPicture(path, picture, nullptr, error))
        return false;
    // A picture with no lines would export as an empty image, so it is refused with its own
    // reason.
    if (picture.lineCount() == 0) {
        if (error)
            *error = QStringLiteral("the picture holds no lines");
        return false;
    }
    // Encoded with the grey table, so the exported rows are the same ones the bitmap export would
    // write.
    const std::vector<std::uint8_t> bmp =
        polar::encodePolarBitmap(picture, platform::greyColourTable());
    out.width = picture.width();
    out.height = picture.lineCount();
    // Everything after the first kBitmapHeaderBytes is kept as the rows, in the encoder's
    // bottom-up order.
    out.rowsBottomUp.assign(bmp.begin() + polar::kBitmapHeaderBytes, bmp.end());
    // Reset to a default-constructed table rather than carrying over the grey table used for
    // encoding.
    out.colours = CColourTable();
    out.name = satelliteOfFileName(path);
    out.title = QFileInfo(path).completeBaseName();
    // The header's first-line time stamps the export.
    out.timeUtc = picture.firstLineTime();
    out.polar = true;
    return true;
}

// A 15-minute NOAA pass (or --minutes) after a few seconds of hiss.
std::vector<std::uint8_t> synthesisedPass(int minutes) {
    synth::AptPass pass;
    // 120 lines per minute, so the default 15 minutes gives 1800 lines.
    pass.lines = minutes * 120;
    std::vector<std::uint8_t> stream;
    // A fixed seed makes the hiss, and so the whole benchmark stream, identical on every run.
    std::uint32_t seed = 12345;
    // Five seconds of samples at kSamplesPerSecond come before the pass, so the decoder must find
    // the signal after noise.
    for (int i = 0; i < 5 * polar::kSamplesPerSecond; ++i) {
        seed = seed * 1103515245u + 12345u;
        // The generator's upper bits are folded into the range 96 to 159, giving noise in a band
        // around the middle of the byte range.
        stream.push_back(static_cast<std::uint8_t>(96 + (seed >> 16) % 64));
    }
    const auto samples = synth::synthesizeApt(pass);
    stream.insert(stream.end(), samples.begin(), samples.end());
    return stream;
}

// Uses the same options as decode-polar. Unlike decode-polar, input that cannot be opened exits 2
// here rather than 1.
int benchPolar(const QStringList& args) {
    constexpr const char* kCommand = "bench-polar";
    const auto options = parseOptions(kCommand, args, false);
    if (!options)
        return 2;
    std::vector<std::uint8_t> stream;
    if (!options->input.isEmpty()) {
        auto input = tool::SampleInput::open(kCommand, options->input, options->inputOptions);
        if (!input)
            return 2;
        // The whole input is held in memory, so every pass decodes the same bytes and file reading
        // stays out of the timing.
        stream = input->readAll();
    } else {
        stream = synthesisedPass(options->minutes);
    }
    // An empty stream would give a zero-sample rate, so it is refused before timing starts.
    if (stream.empty())
        return tool::fail(kCommand, QStringLiteral("the stream is empty"));
    // --write saves exactly the stream being timed, whether synthesised or read, so the same run
    // can be repeated from a file.
    if (!options->writeTo.isEmpty()) {
        QFile out(options->writeTo);
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(reinterpret_cast<const char*>(stream.data()),
                      static_cast<qint64>(stream.size())) != static_cast<qint64>(stream.size()))
            return tool::fail(kCommand, QStringLiteral("cannot write %1").arg(options->writeTo));
    }

    using Clock = std::chrono::steady_clock;
    long long samples = 0;
    int passes = 0;
    int lines = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    // At least one pass runs even when --seconds is shorter than a pass. The clock is read only
    // between passes, so the total can overrun by up to one pass.
    while (passes == 0 || elapsed < options->seconds) {
        // A fresh decoder each pass, so no state carries from one pass into the next.
        polar::PolarStreamDecoder decoder(options->parameters, options->startMs);
        const auto pictures = decoder.decode(stream);
        // Reset on every pass, so the report shows the lines of a single pass, not a running
        // total.
        lines = 0;
        for (const auto& p : pictures)
            lines += p->lineCount();
        // Each byte of the stream counts as one sample, matching the division by kSamplesPerSecond
        // in the report.
        samples += static_cast<long long>(stream.size());
        ++passes;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    std::printf("stream: %zu samples (%.1f s of signal), %d lines decoded per pass\n",
                stream.size(), static_cast<double>(stream.size()) / polar::kSamplesPerSecond,
                lines);
    // Throughput is total samples over elapsed time. For example, 3 passes of 10 million samples
    // in 2 s gives 15 million samples/s; dividing that by kSamplesPerSecond gives the real-time
    // factor.
    std::printf("decoded %lld samples in %.3f s over %d pass%s: %.1f million samples/s "
                "(%.0f times real time)\n",
                samples, elapsed, passes, passes == 1 ? "" : "es", samples / elapsed / 1e6,
                samples / elapsed / polar::kSamplesPerSecond);
    return 0;
}

// A namespace-scope object, built during static initialisation from the command's name, usage
// line, help text and handler. The help text's exit 1 when no picture is found matches
// decodePolar.
const tool::ToolCommandRegistration kDecodePolar{{
    "decode-polar",
    "STREAM|RECORDING|- --type noaa|meteor|okean [--every-line] [--async] [--ascending] "
    "[--sync 3-5|2-21|whitebar|stripes] [--name SATELLITE] [--start UTC] [--out DIR] [--rate HZ] "
    "[--iq [--format cu8|cs16|cf32]]",
    "decode a recorded polar sample stream or a receiver's audio (WAV, FLAC, OGG, or raw 16-bit "
    "audio on standard input as - with --rate), or with --iq an SDR's I/Q recording (a stereo "
    "file, I left and Q right, or raw pairs of --format at --rate); writes each picture as "
    "TITLE.NOA (--name: title prefix and element set); exits 1 when no picture was found",
    decodePolar,
}};

// Same form as above for info; the handler refuses any file without a .noa suffix.
const tool::ToolCommandRegistration kInfo{{
    "info",
    "FILE.NOA",
    "describe a polar picture file: form, type, direction, time, lines, element set, and for "
    "NOAA each half's channel and temperature calibration",
    polarInfo,
}};

// Same form for bench-polar; its options go through the same parseOptions, with the input
// optional.
const tool::ToolCommandRegistration kBenchPolar{{
    "bench-polar",
    "[STREAM] [--type noaa|meteor|okean] [--every-line] [--minutes N] [--seconds S] "
    "[--write FILE]",
    "polar decoder throughput over a stream (a synthesised 15-minute NOAA pass when none "
    "given; --write saves the stream)",
    benchPolar,
}};

// Pairs the .noa suffix with readNoaForExport for the export command, also at static
// initialisation.
const tool::ExportTypeRegistration kNoaExport(QStringLiteral(".noa"), &readNoaForExport);

} // namespace
