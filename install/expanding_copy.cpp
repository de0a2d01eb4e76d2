/*
 * Copies one source file into a staged target, expanding it on the way when its first bytes carry
 * a compressed header and passing the bytes through unchanged otherwise. copyExpanded opens the
 * target's folder and hands over to copyExpandedInto. That function reads the header-sized start,
 * picks the path, then loops over 64 KiB pieces with a stop check before each. It commits only
 * after the whole source has been read and, when compressed, the expander reports its declared
 * length reached. The committed mode depends on the first four bytes written, and
 * describeCopyFailure turns each outcome into the user's sentence.
 */
#include "expanding_copy.h"

#include "staged_file.h"
#include "szdd_expander.h"

#include "platform/file_io.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <vector>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace installer {

namespace {

constexpr qint64 kPieceSize = 64 * 1024;
// Read-only clears 0222, so a program ends as 0555 and any other file as 0444.
constexpr unsigned kFileMode = 0644;
constexpr unsigned kProgramMode = 0755;
constexpr unsigned kWriteBits = 0222;

// An ELF magic number or a "#!" start marks a program; fewer than two bytes never do.
bool isProgram(std::span<const std::uint8_t> start) {
    static constexpr std::uint8_t kElf[] = {0x7F, 'E', 'L', 'F'};
    if (start.size() >= 4 && std::equal(std::begin(kElf), std::end(kElf), start.begin()))
        return true;
    return start.size() >= 2 && start[0] == '#' && start[1] == '!';
}

// Gathers the first bytes written, to tell programs from other files.
class TargetWriter {
public:
    // Keeps only the first four bytes across calls: a 2-byte write followed by a 10-byte one keeps
    // 2 and then 2.
    bool write(std::span<const std::uint8_t> bytes) {
        if (m_start.size() < kStartSize) {
            const auto keep = std::min(bytes.size(), kStartSize - m_start.size());
            m_start.insert(m_start.end(), bytes.begin(), bytes.begin() + static_cast<long>(keep));
        }
        return m_file.write(bytes);
    }
    StagedFile& file() { return m_file; }
    unsigned mode(bool readOnly) const {
        const unsigned mode = isProgram(m_start) ? kProgramMode : kFileMode;
        return readOnly ? mode & ~kWriteBits : mode;
    }

private:
    static constexpr std::size_t kStartSize = 4;
    StagedFile m_file;
    std::vector<std::uint8_t> m_start;
};

// Without a flag the copy cannot be stopped.
bool stopped(const CopyOptions& options) {
    return options.stop && options.stop->load(std::memory_order_relaxed);
}

CopyResult failure(CopyOutcome outcome, const QString& detail = {}) {
    return CopyResult{outcome, detail};
}

std::span<const std::uint8_t> bytesOf(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()),
            static_cast<std::size_t>(data.size())};
}

} // namespace

CopyResult copyExpanded(const QString& source, const QString& target, const CopyOptions& options) {
    QFile in;
    QString why;
    if (!platform::openRegularFile(source, in, &why))
        return failure(CopyOutcome::SourceUnreadable, why);
    const QFileInfo info(target);
    // The folder is opened once, so the staged file is made in it through the descriptor.
    const int folder =
        ::open(QFile::encodeName(info.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return failure(CopyOutcome::TargetUnwritable, platform::systemReason(errno));
    const CopyResult result =
        copyExpandedInto(in, folder, QFile::encodeName(info.fileName()), options);
    ::close(folder);
    return result;
}

CopyResult copyExpandedInto(QFile& in, int targetFolder, const QByteArray& targetName,
                            const CopyOptions& options) {
    // The header-sized start is read first; when the file is not compressed, these bytes are the
    // file's own start and the loop writes them first.
    QByteArray piece = in.read(static_cast<qint64>(kSzddHeaderSize));
    if (in.error() != QFileDevice::NoError)
        return failure(CopyOutcome::SourceUnreadable, in.errorString());
    std::uint32_t expandedLength = 0;
    const SzddHeaderCheck header = checkSzddHeader(bytesOf(piece), &expandedLength);
    if (header == SzddHeaderCheck::Truncated)
        return failure(CopyOutcome::TruncatedHeader);
    if (header == SzddHeaderCheck::UnknownMethod)
        return failure(CopyOutcome::UnknownMethod);

    TargetWriter out;
    if (!out.file().openIn(targetFolder, targetName))
        return failure(CopyOutcome::TargetUnwritable, out.file().errorString());

    std::optional<SzddExpander> expander;
    std::vector<std::uint8_t> expanded;
    // The header is not part of the expanded output, so the piece is dropped and the first pass
    // only reads.
    if (header == SzddHeaderCheck::Compressed) {
        expander.emplace(expandedLength);
        piece.clear();
    }
    // Each early return leaves the staged file uncommitted.
    for (;;) {
        if (stopped(options))
            return failure(CopyOutcome::Stopped);
        if (!piece.isEmpty()) {
            if (expander) {
                expanded.clear();
                if (!expander->feed(bytesOf(piece), expanded))
                    return failure(CopyOutcome::LongerThanDeclared);
                if (!out.write(expanded))
                    return failure(CopyOutcome::TargetUnwritable, out.file().errorString());
            } else if (!out.write(bytesOf(piece))) {
                return failure(CopyOutcome::TargetUnwritable, out.file().errorString());
            }
        }
        piece = in.read(kPieceSize);
        if (in.error() != QFileDevice::NoError)
            return failure(CopyOutcome::SourceUnreadable, in.errorString());
        if (piece.isEmpty())
            break;
    }
    // A stream that stops before its declared length fails here, even though every piece it
    // produced was written.
    if (expander && !expander->complete())
        return failure(CopyOutcome::EndsEarly);
    if (!out.file().commit(out.mode(options.readOnly)))
        return failure(CopyOutcome::TargetUnwritable, out.file().errorString());
    return {};
}

// Copied gives an empty string; every other outcome gets a fixed sentence with the detail appended
// after a space.
QString describeCopyFailure(const CopyResult& result) {
    QString sentence;
    switch (result.outcome) {
    case CopyOutcome::Copied:
        return {};
    case CopyOutcome::SourceUnreadable:
        sentence = QStringLiteral("The file cannot be read from the disk.");
        break;
    case CopyOutcome::TruncatedHeader:
        sentence = QStringLiteral("The compressed file is cut short inside its header.");
        break;
    case CopyOutcome::UnknownMethod:
        sentence = QStringLiteral("The file is compressed with an unknown method.");
        break;
    case CopyOutcome::EndsEarly:
        sentence = QStringLiteral("The compressed file is damaged or cut short: it ends before "
                                  "the length its header gives.");
        break;
    case CopyOutcome::LongerThanDeclared:
        sentence = QStringLiteral("The compressed file is damaged: it expands to more than the "
                                  "length its header gives.");
        break;
    case CopyOutcome::TargetUnwritable:
        sentence = QStringLiteral("The file cannot be written to its destination.");
        break;
    case CopyOutcome::Stopped:
        sentence = QStringLiteral("The copy was stopped.");
        break;
    }
    if (!result.detail.isEmpty())
        sentence += QLatin1Char(' ') + result.detail;
    return sentence;
}

} // namespace installer
