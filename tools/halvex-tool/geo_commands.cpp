// halvex-tool commands on the geostationary decoder: decoding a recorded sample
// stream into .DAT pictures, and the decoder's throughput benchmark.

#include "sample_input.h"
#include "tool_command.h"

#include "geo/dat_file.h"
#include "geo/geo_picture.h"
#include "receiver/geo_decoder.h"
#include "tools/rxsim/wefax_synth.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

namespace {

using receiver::GeoDecoder;
using receiver::GeoDecoderSettings;
using receiver::GeoSatellite;

// pictures, seconds and writeTo are used only by the benchmark. rateHz stays 0 unless --rate is
// given and is passed on to SampleInput::open.
struct GeoOptions {
    GeoDecoderSettings decoder;
    QString stream;
    QString outDir = QStringLiteral(".");
    int pictures = 4;
    QString writeTo;
    double seconds = 2.0;
    int rateHz = 0;
};

// --type meteosat|goes|goes8|gms, --slip N (GMS pixels per picture).
std::optional<GeoOptions> parseOptions(const char* command, const QStringList& args,
                                       bool streamRequired) {
    GeoOptions o;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Moves i onto the value, so the loop's own ++i then skips past it. When the value is
        // missing, this reports the option and returns nullopt.
        auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= args.size()) {
                tool::fail(command, QStringLiteral("%1 needs a value").arg(a));
                return std::nullopt;
            }
            return args[++i];
        };
        if (a == QLatin1String("--type")) {
            const auto v = value();
            if (!v)
                return std::nullopt;
            const QString t = v->toLower();
            // Set from each --type, so a later "--type meteosat" clears a goes8 given earlier.
            o.decoder.goes8Mode = t == QLatin1String("goes8");
            if (t == QLatin1String("meteosat"))
                o.decoder.satellite = GeoSatellite::Meteosat;
            else if (t == QLatin1String("goes") || t == QLatin1String("goes8"))
                o.decoder.satellite = GeoSatellite::Goes;
            else if (t == QLatin1String("gms"))
                o.decoder.satellite = GeoSatellite::Gms;
            else {
                tool::fail(command, QStringLiteral("unknown type '%1'").arg(*v));
                return std::nullopt;
            }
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
        } else if (a == QLatin1String("--slip")) {
            const auto v = value();
            bool ok = false;
            // A missing value leaves ok false, so after the "needs a value" message the range
            // message is printed as well. A slip of 0 turns slip correction off.
            const int slip = v ? v->toInt(&ok) : 0;
            if (!ok || slip < -200 || slip > 200) {
                tool::fail(command, QStringLiteral("--slip takes -200 to 200 pixels"));
                return std::nullopt;
            }
            o.decoder.gmsSlipEnabled = slip != 0;
            o.decoder.gmsSlipValue = slip;
        } else if (a == QLatin1String("--pictures")) {
            const auto v = value();
            bool ok = false;
            o.pictures = v ? v->toInt(&ok) : 0;
            if (!ok || o.pictures < 1 || o.pictures > 100) {
                tool::fail(command, QStringLiteral("--pictures takes 1 to 100"));
                return std::nullopt;
            }
        } else if (a == QLatin1String("--seconds")) {
            const auto v = value();
            bool ok = false;
            o.seconds = v ? v->toDouble(&ok) : 0;
            if (!ok || o.seconds <= 0) {
                tool::fail(command, QStringLiteral("--seconds takes a positive number"));
                return std::nullopt;
            }
        } else if (a == QLatin1String("--rate")) {
            const auto v = value();
            bool ok = false;
            const int n = v ? v->toInt(&ok) : 0;
            // A missing value returns here before the range check, so only the "needs a value"
            // message is shown.
            if (!v)
                return std::nullopt;
            if (!ok || n < 8000 || n > 768000) {
                tool::fail(command, QStringLiteral("--rate takes 8000 to 768000 Hz"));
                return std::nullopt;
            }
            o.rateHz = n;
        } else if (a.startsWith(QLatin1String("--"))) {
            tool::fail(command, QStringLiteral("unknown option %1").arg(a));
            return std::nullopt;
        } else if (o.stream.isEmpty()) {
            o.stream = a;
        } else {
            tool::fail(command, QStringLiteral("one stream only"));
            return std::nullopt;
        }
    }
    if (streamRequired && o.stream.isEmpty()) {
        tool::fail(command, QStringLiteral("no stream given"));
        return std::nullopt;
    }
    return o;
}

// A picture is named by its title, or by its name when the title is empty.
QString fileNameFor(const QString& title, const QString& name, QSet<QString>& used) {
    // A title of only spaces counts as empty, so the trimmed name is used. The same used set is
    // passed for every picture of a run, so outputFileName sees the names already given.
    return tool::outputFileName(title.trimmed().isEmpty() ? name.trimmed() : title,
                                QStringLiteral(".DAT"), used);
}

// Exit status 2 means bad options, and 1 means unreadable input, no picture or a stream fault.
// Each picture goes to stdout as one tab-separated line of name, title, path and completeness,
// while the summary goes to stderr.
int decodeGeo(const QStringList& args) {
    constexpr const char* kCommand = "decode-geo";
    const auto options = parseOptions(kCommand, args, true);
    if (!options)
        return 2;
    // Input that cannot be read holds no picture.
    auto input = tool::SampleInput::open(kCommand, options->stream, options->rateHz);
    if (!input)
        return 1;
    if (!QDir().mkpath(options->outDir))
        return tool::fail(kCommand, QStringLiteral("cannot create %1").arg(options->outDir));

    receiver::GeoOutputs outputs;
    // Each decoding starts waiting for the start tone.
    outputs.state = receiver::GeoState::WaitingForTone;
    receiver::GeoDecoderEnvironment environment;
    GeoDecoder decoder(input->source(), outputs, options->decoder, environment);
    // receivePicture is handed this buffer, but the pixels saved come from outputs.takeFinished.
    std::vector<std::uint8_t> buffer(receiver::kGeoPixels);
    QSet<QString> used;
    int written = 0;
    int incomplete = 0;
    bool more = true;
    while (more) {
        // A recording is never suspended: anything but a picture is its end. A
        // picture the recording cuts short is still written, marked incomplete.
        const GeoDecoder::Outcome outcome = decoder.receivePicture(buffer.data());
        // Decoding goes on after a complete or a cut picture; any other outcome ends it.
        more = outcome == GeoDecoder::Outcome::Complete || outcome == GeoDecoder::Outcome::Cut;
        for (const receiver::FinishedPicture& finished : outputs.takeFinished()) {
            const receiver::PictureText& text = finished.text;
            geodoc::GeoPicture picture;
            // The finished pixels are copied into the picture's own storage, which is assumed to
            // hold at least as many pixels.
            std::copy(finished.pixels.begin(), finished.pixels.end(), picture.bits());
            picture.setPictureInfo(text.name.toStdString(), 0, finished.pictureType,
                                   text.title.toStdString());
            const QString path =
                QDir(options->outDir).filePath(fileNameFor(text.title, text.name, used));
            QString error;
            // One failed write aborts the whole command, including any pictures still to come.
            if (!geodoc::writeDatFile(path, picture, &error))
                return tool::fail(kCommand, QStringLiteral("cannot write %1: %2").arg(path, error));
            const QString report =
                finished.complete() ? QStringLiteral("complete") : finished.gaps.describe();
            std::printf("%s\t%s\t%s\t%s\n", qPrintable(text.name), qPrintable(text.title),
                        qPrintable(path), report.toUtf8().constData());
            ++written;
            if (!finished.complete())
                ++incomplete;
        }
    }
    // The summary goes to stderr, so stdout holds only the per-picture lines.
    std::fprintf(stderr, "decode-geo: %s, %d picture%s", qPrintable(input->describe()), written,
                 written == 1 ? "" : "s");
    if (incomplete > 0)
        std::fprintf(stderr, ", %d incomplete", incomplete);
    std::fprintf(stderr, "\n");
    // A recording that breaks off still gives the pictures complete before it,
    // and says so; one without any picture has failed.
    const bool fault = input->reportFault(kCommand, options->stream);
    if (written == 0) {
        std::fprintf(stderr, "decode-geo: no picture found in the stream\n");
        return 1;
    }
    return fault ? 1 : 0;
}

// goes8Mode matters only for GOES, where it selects the newer family.
synth::WefaxFamily familyOf(const GeoDecoderSettings& s) {
    switch (s.satellite) {
    case GeoSatellite::Meteosat:
        return synth::WefaxFamily::Meteosat;
    case GeoSatellite::Goes:
        return s.goes8Mode ? synth::WefaxFamily::NewGoes : synth::WefaxFamily::Goes;
    case GeoSatellite::Gms:
        return synth::WefaxFamily::Gms;
    }
    // Reached only for a satellite value outside the enum's cases.
    return synth::WefaxFamily::Meteosat;
}

// Decodes the same stream again and again in memory for at least --seconds and reports the speed;
// with no stream given, it synthesises --pictures charts of the chosen family.
int benchGeo(const QStringList& args) {
    constexpr const char* kCommand = "bench-geo";
    const auto options = parseOptions(kCommand, args, false);
    if (!options)
        return 2;
    std::vector<std::uint8_t> stream;
    if (!options->stream.isEmpty()) {
        auto input = tool::SampleInput::open(kCommand, options->stream, options->rateHz);
        if (!input)
            return 2;
        // The whole input is read into memory, so file reading is left out of the timing.
        stream = input->readAll();
    } else {
        // Without a recording, a stream of synthesised pictures of the family.
        const bool goes8 = familyOf(options->decoder) == synth::WefaxFamily::NewGoes;
        // Codes are used in turn by i % 4; six pictures get D2, C03, E2, D3, D2, C03. GMS pictures
        // always get "A".
        const char* codes[] = {"D2", "C03", "E2", "D3"};
        const char* sectors[] = {"FD", "NH01", "US02", "D4"};
        for (int i = 0; i < options->pictures; ++i) {
            synth::WefaxPicture p;
            p.family = familyOf(options->decoder);
            p.code = p.family == synth::WefaxFamily::Gms ? "A" : (goes8 ? sectors : codes)[i % 4];
            p.picture = synth::defaultChart(i);
            const auto s = synth::synthesizeWefax(p);
            stream.insert(stream.end(), s.begin(), s.end());
        }
    }
    if (stream.empty())
        return tool::fail(kCommand, QStringLiteral("the stream is empty"));
    // The stream is saved exactly as it will be decoded, and a short write counts as a failure by
    // comparing the byte counts.
    if (!options->writeTo.isEmpty()) {
        QFile out(options->writeTo);
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(reinterpret_cast<const char*>(stream.data()),
                      static_cast<qint64>(stream.size())) != static_cast<qint64>(stream.size()))
            return tool::fail(kCommand, QStringLiteral("cannot write %1").arg(options->writeTo));
    }

    using Clock = std::chrono::steady_clock;
    std::vector<std::uint8_t> buffer(receiver::kGeoPixels);
    long long samples = 0;
    int passes = 0;
    int pictures = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    // At least one pass always runs, however small --seconds is. Each pass builds a fresh decoder
    // and source over the same bytes, so earlier passes leave no state behind.
    while (passes == 0 || elapsed < options->seconds) {
        receiver::GeoOutputs outputs;
        outputs.state = receiver::GeoState::WaitingForTone;
        receiver::GeoDecoderEnvironment environment;
        receiver::MemorySampleSource source(stream);
        GeoDecoder decoder(source, outputs, options->decoder, environment);
        int found = 0;
        // Only complete pictures are counted, and pictures keeps the count from the last pass.
        while (decoder.receivePicture(buffer.data()) == GeoDecoder::Outcome::Complete)
            ++found;
        pictures = found;
        samples += static_cast<long long>(stream.size());
        ++passes;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    // The stream is treated as 4800 samples a second, so 48000 samples print as 10.0 s of signal.
    std::printf("stream: %zu samples (%.1f s of signal), %d picture%s decoded per pass\n",
                stream.size(), static_cast<double>(stream.size()) / 4800.0, pictures,
                pictures == 1 ? "" : "s");
    std::printf("decoded %lld samples in %.3f s over %d pass%s: %.1f million samples/s "
                "(%.0f times real time)\n",
                samples, elapsed, passes, passes == 1 ? "" : "es", samples / elapsed / 1e6,
                samples / elapsed / 4800.0);
    return 0;
}

// decode-geo is registered at static initialisation.
const tool::ToolCommandRegistration kDecodeGeo{{
    "decode-geo",
    "STREAM|RECORDING|- [--type meteosat|goes|goes8|gms] [--slip PIXELS] [--out DIR] [--rate HZ]",
    "decode a recorded geostationary sample stream or a receiver's audio (WAV, FLAC, OGG, or raw "
    "16-bit audio on standard input as - with --rate); writes each picture as TITLE.DAT",
    decodeGeo,
}};

// bench-geo is registered; unlike decode-geo, its stream is optional.
const tool::ToolCommandRegistration kBenchGeo{{
    "bench-geo",
    "[STREAM] [--type meteosat|goes|goes8|gms] [--pictures N] [--seconds S] [--write FILE]",
    "geostationary decoder throughput over a stream (synthesised pictures when none given; "
    "--write saves the stream)",
    benchGeo,
}};

} // namespace
