/*
 * Keeps the list of autosaved pictures newest first and removes the picture that falls off its
 * end. recordSavedPicture reads up to keep lines and deletes the file named by the keep-th line,
 * but only when deletable accepts it. It then writes the list again in one atomic write, with the
 * new path first followed by up to keep - 1 earlier entries.
 */
#include "polar_autosave.h"

#include "platform/file_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace polar {

QString multiFileListPath(const QString& dir) {
    return QDir(dir).filePath(QStringLiteral("Halvex Multi File Names.TXT"));
}

QStringList readMultiFileList(const QString& listPath, int count, int maxChars) {
    QStringList lines;
    QFile file(listPath);
    // A count of zero or less returns an empty list without opening the file.
    if (count <= 0 || !file.open(QIODevice::ReadOnly))
        return lines;
    while (lines.size() < count && !file.atEnd()) {
        // Each read stops at 64 KiB, so the rest of a longer line is read as the next entry.
        QByteArray line = file.readLine(64 * 1024);
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        lines << QString::fromLocal8Bit(line.left(maxChars));
    }
    return lines;
}

namespace {

// A file the autosave may delete: an existing regular .NOA file directly in
// the station directory, other than the picture just saved.
bool deletable(const QString& dir, const QString& candidate, const QString& savedPath) {
    const QFileInfo info(QDir(dir).filePath(candidate));
    if (!info.exists() || !info.isFile() || info.isSymLink())
        return false;
    if (info.suffix().compare(QLatin1String("NOA"), Qt::CaseInsensitive) != 0)
        return false;
    // The candidate's folder must resolve to dir itself, so a name that reaches into a subfolder
    // or out through .. is refused.
    if (QFileInfo(info.absolutePath()).canonicalFilePath() != QFileInfo(dir).canonicalFilePath())
        return false;
    return info.canonicalFilePath() != QFileInfo(savedPath).canonicalFilePath();
}

} // namespace

SavedPictureRecord recordSavedPicture(const QString& dir, const QString& savedPath, int keep) {
    SavedPictureRecord record;
    if (keep <= 0)
        return record;
    const QString listPath = multiFileListPath(dir);
    const QStringList lines = readMultiFileList(listPath, keep);
    // Only a full list frees a slot. With keep 3 and lines a, b, c, file c is deleted if allowed,
    // and the list becomes new, a, b.
    if (lines.size() >= keep) {
        const QString& last = lines[keep - 1];
        if (!last.isEmpty() && deletable(dir, last, savedPath) &&
            QFile::remove(QDir(dir).filePath(last)))
            record.deleted = QDir(dir).filePath(last);
    }
    // Entries are written in the local 8-bit encoding with CR LF, which readMultiFileList decodes
    // and strips.
    QByteArray text = savedPath.toLocal8Bit() + "\r\n";
    for (int i = 0; i < keep - 1 && i < lines.size(); ++i) {
        // The new picture may have replaced a file of the same name: one line each.
        if (lines[i].isEmpty() || QDir(dir).filePath(lines[i]) == savedPath)
            continue;
        text += lines[i].toLocal8Bit() + "\r\n";
    }
    // A failed write shows in listFailed, while a deletion made before it is still reported in
    // deleted.
    record.listFailed = !platform::writeFileAtomically(
        listPath, std::span(reinterpret_cast<const std::uint8_t*>(text.constData()),
                            static_cast<std::size_t>(text.size())));
    return record;
}

} // namespace polar
