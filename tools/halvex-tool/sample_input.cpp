/*
 * Turns a tool command's input path into samples in one of three ways: an I/Q recording
 * demodulated into an audio stream, an audio recording or raw audio from standard input, or, when
 * neither applies, the file's bytes held in memory as interface samples. Every refusal is printed
 * through fail, with a hint about what the input seems to be, and the caller gets an empty
 * optional. describe, reportFault and readAll then work from whichever of m_audio or m_stream open
 * set.
 */
#include "sample_input.h"

#include "tool_command.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace tool {

namespace {

// A file that announces itself as audio is never taken for a sample stream.
bool looksLikeAudio(const QString& path) {
    // Compared with the lower-cased suffix, so "WAV" and "Wav" match too.
    static const QStringList suffixes = {
        QStringLiteral("wav"), QStringLiteral("flac"), QStringLiteral("ogg"), QStringLiteral("oga"),
        QStringLiteral("aif"), QStringLiteral("aiff"), QStringLiteral("au"),  QStringLiteral("w64"),
        QStringLiteral("caf"), QStringLiteral("rf64")};
    if (suffixes.contains(QFileInfo(path).suffix().toLower()))
        return true;
    // Without a known suffix the first four bytes are checked against container signatures; a file
    // that cannot be opened counts as not audio.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    return head == "RIFF" || head == "RIFX" || head == "fLaC" || head == "OggS" || head == "FORM" ||
           head == "RF64";
}

} // namespace

std::optional<SampleInput> SampleInput::open(const char* command, const QString& path,
                                             const InputOptions& options) {
    SampleInput input;
    std::string why;
    // Either I/Q flag takes this branch. Raw I/Q has no header, so it needs the rate it was
    // recorded at; without rawIq the recording format is assumed.
    if (options.iq || options.rawIq) {
        if (path == QLatin1String("-")) {
            fail(command, QStringLiteral("I/Q is read from a file, not standard input"));
            return std::nullopt;
        }
        if (options.rawIq && options.rateHz <= 0) {
            fail(command, QStringLiteral("%1: raw I/Q needs --rate HZ, the rate it was recorded at")
                              .arg(path));
            return std::nullopt;
        }
        const auto format = options.rawIq.value_or(audio::IqFormat::Recording);
        auto reader = audio::openIqRecording(path.toStdString(), format, options.rateHz, &why);
        if (!reader) {
            QString text = QStringLiteral("%1: %2").arg(path, QString::fromStdString(why));
            // The raw I/Q hint is added only for an existing file with no audio suffix or
            // signature, so a damaged WAV file does not get it.
            if (!options.rawIq && format == audio::IqFormat::Recording && QFileInfo::exists(path) &&
                !looksLikeAudio(path))
                text += QStringLiteral(" (raw I/Q needs --format cu8|cs16|cf32 and --rate HZ)");
            fail(command, text);
            return std::nullopt;
        }
        input.m_audio = std::make_shared<audio::DemodulatedStream>(std::move(reader));
        // Makes describe count I/Q pairs rather than frames.
        input.m_iq = true;
        return input;
    }
    if (path == QLatin1String("-")) {
        // Standard input carries no header, so it is read as raw single-channel audio at the given
        // rate.
        if (options.rateHz <= 0) {
            fail(command, QStringLiteral("raw audio on standard input needs --rate HZ"));
            return std::nullopt;
        }
        auto reader = audio::openRawAudio(STDIN_FILENO, options.rateHz, 1, &why);
        if (!reader) {
            fail(command, QStringLiteral("standard input: %1").arg(QString::fromStdString(why)));
            return std::nullopt;
        }
        input.m_audio = std::make_shared<audio::DemodulatedStream>(std::move(reader));
        return input;
    }
    if (auto reader = audio::openRecording(path.toStdString(), &why)) {
        // Averaged as audio, I and Q give noise: say what the file is instead.
        if (audio::looksLikeIq(reader->rateHz(), reader->channels())) {
            fail(command, QStringLiteral("%1 looks like an SDR's I/Q recording (%2 channels at %3 "
                                         "Hz), not audio: decode it with --iq")
                              .arg(path)
                              .arg(reader->channels())
                              .arg(reader->rateHz()));
            return std::nullopt;
        }
        input.m_audio = std::make_shared<audio::DemodulatedStream>(std::move(reader));
        return input;
    }
    // A file that looks like audio but would not open as a recording is refused with the reader's
    // error instead of being read as raw samples.
    if (QFileInfo::exists(path) && looksLikeAudio(path)) {
        fail(command, QStringLiteral("%1: %2").arg(path, QString::fromStdString(why)));
        return std::nullopt;
    }
    const auto bytes = readInputFile(command, path);
    if (!bytes)
        return std::nullopt;
    // Anything else is read whole; m_memory is built over the bytes that m_stream holds.
    input.m_stream = std::make_shared<std::vector<std::uint8_t>>(bytes->begin(), bytes->end());
    input.m_memory = std::make_shared<receiver::MemorySampleSource>(*input.m_stream);
    return input;
}

QString SampleInput::describe() const {
    // For memory input the duration is the sample count divided by kInterfaceRateHz, shown with
    // one decimal.
    if (!m_audio)
        return QStringLiteral("%1 samples (%2 s)")
            .arg(samples())
            .arg(static_cast<double>(samples()) / audio::kInterfaceRateHz, 0, 'f', 1);
    const audio::AudioReader& reader = m_audio->reader();
    const long long frames = reader.framesRead();
    const double rate = reader.sourceRateHz();
    QString text = QStringLiteral("%1 %2 at %3 Hz (%4 s)")
                       .arg(frames)
                       .arg(m_iq ? QStringLiteral("I/Q pairs") : QStringLiteral("frames"))
                       .arg(std::lround(rate))
                       .arg(static_cast<double>(frames) / std::max(rate, 1.0), 0, 'f', 1);
    // Added only when the stream has a subcarrier clock and that clock has locked; a positive ppm
    // error is shown as fast, a negative one as slow.
    if (const audio::SubcarrierClock* clock = m_audio->clock(); clock && clock->locked())
        text +=
            QStringLiteral(", its timing %1 ppm %2 of the satellite's")
                .arg(std::abs(clock->rateErrorPpm()), 0, 'f', 0)
                .arg(clock->rateErrorPpm() >= 0 ? QStringLiteral("fast") : QStringLiteral("slow"));
    return text;
}

bool SampleInput::reportFault(const char* command, const QString& path) const {
    // Memory input never reports a fault; audio input reports one only when its stream has a
    // non-empty error.
    if (!m_audio || m_audio->error().empty())
        return false;
    std::fprintf(stderr, "%s: %s: %s\n", command, qPrintable(path), m_audio->error().c_str());
    return true;
}

std::vector<std::uint8_t> SampleInput::readAll() {
    // Memory input returns a copy of its bytes.
    if (m_stream)
        return *m_stream;
    std::vector<std::uint8_t> all;
    std::vector<std::uint8_t> block(65536);
    for (;;) {
        const std::size_t n = m_audio->read(block);
        all.insert(all.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
        // A short read ends the loop. A read that fills the block exactly is followed by another,
        // which returns zero at the end.
        if (n < block.size())
            break;
    }
    return all;
}

} // namespace tool
