#include "sample_input.h"

#include "tool_command.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

namespace tool {

namespace {

// A file that announces itself as audio is never taken for a sample stream.
bool looksLikeAudio(const QString& path) {
    static const QStringList suffixes = {
        QStringLiteral("wav"), QStringLiteral("flac"), QStringLiteral("ogg"), QStringLiteral("oga"),
        QStringLiteral("aif"), QStringLiteral("aiff"), QStringLiteral("au"),  QStringLiteral("w64"),
        QStringLiteral("caf"), QStringLiteral("rf64")};
    if (suffixes.contains(QFileInfo(path).suffix().toLower()))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    return head == "RIFF" || head == "RIFX" || head == "fLaC" || head == "OggS" || head == "FORM" ||
           head == "RF64";
}

} // namespace

std::optional<SampleInput> SampleInput::open(const char* command, const QString& path, int rateHz) {
    SampleInput input;
    std::string why;
    if (path == QLatin1String("-")) {
        if (rateHz <= 0) {
            fail(command, QStringLiteral("raw audio on standard input needs --rate HZ"));
            return std::nullopt;
        }
        auto reader = audio::openRawAudio(STDIN_FILENO, rateHz, 1, &why);
        if (!reader) {
            fail(command, QStringLiteral("standard input: %1").arg(QString::fromStdString(why)));
            return std::nullopt;
        }
        input.m_audio = std::make_shared<audio::DemodulatedStream>(std::move(reader));
        return input;
    }
    if (auto reader = audio::openRecording(path.toStdString(), &why)) {
        input.m_audio = std::make_shared<audio::DemodulatedStream>(std::move(reader));
        return input;
    }
    if (QFileInfo::exists(path) && looksLikeAudio(path)) {
        fail(command, QStringLiteral("%1: %2").arg(path, QString::fromStdString(why)));
        return std::nullopt;
    }
    const auto bytes = readInputFile(command, path);
    if (!bytes)
        return std::nullopt;
    input.m_stream = std::make_shared<std::vector<std::uint8_t>>(bytes->begin(), bytes->end());
    input.m_memory = std::make_shared<receiver::MemorySampleSource>(*input.m_stream);
    return input;
}

bool SampleInput::reportFault(const char* command, const QString& path) const {
    if (!m_audio || m_audio->error().empty())
        return false;
    std::fprintf(stderr, "%s: %s: %s\n", command, qPrintable(path), m_audio->error().c_str());
    return true;
}

std::vector<std::uint8_t> SampleInput::readAll() {
    if (m_stream)
        return *m_stream;
    std::vector<std::uint8_t> all;
    std::vector<std::uint8_t> block(65536);
    for (;;) {
        const std::size_t n = m_audio->read(block);
        all.insert(all.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
        if (n < block.size())
            break;
    }
    return all;
}

} // namespace tool
