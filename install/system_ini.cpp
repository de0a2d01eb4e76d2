/*
 * Adds or removes one DEVICE= line in SYSTEM.INI. withDeviceLine is a pure pass over the text,
 * line by line; changeDeviceLine reads the current file through a descriptor opened at its rooted
 * place, passes the text through withDeviceLine and writes the result with a StagedFile into the
 * same folder.
 */
#include "system_ini.h"

#include "staged_file.h"

#include <QFile>

#include <cstdint>

namespace installer {

namespace {

// SYSTEM.INI is a few kilobytes; anything far larger is not one.
constexpr qint64 kMaxIniBytes = 1 << 20;

} // namespace

QByteArray withDeviceLine(const QByteArray& text, const QString& devicePath,
                          DeviceLineChange change) {
    // Lines keep their own ends; the new one takes the file's.
    const QByteArray lineEnd = text.contains("\r\n") || text.isEmpty() ? "\r\n" : "\n";
    const QByteArray entry = QByteArray("DEVICE=") + QFile::encodeName(devicePath);
    QByteArray out;
    out.reserve(text.size() + entry.size() + 2);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        // A last line without a newline still ends the loop: end becomes text.size().
        end = end < 0 ? text.size() : end + 1;
        const QByteArray line = text.mid(start, end - start);
        start = end;
        QByteArray content = line;
        while (content.endsWith('\n') || content.endsWith('\r'))
            content.chop(1);
        // Matching ignores case only, so "DEVICE = path" with spaces is kept. Dropping each match
        // first means running Add twice still leaves one entry after the header.
        if (content.compare(entry, Qt::CaseInsensitive) == 0)
            continue;
        out += line;
        if (change == DeviceLineChange::Add &&
            content.compare("[386Enh]", Qt::CaseInsensitive) == 0) {
            // Example: a file ending in "[386Enh]" with no newline becomes
            // "[386Enh]\r\nDEVICE=path\r\n".
            if (!line.endsWith('\n'))
                out += lineEnd;
            out += entry + lineEnd;
        }
    }
    return out;
}

bool changeDeviceLine(const RootedPlace& systemIni, const QString& devicePath,
                      DeviceLineChange change) {
    UniqueFd fd = openRegularAt(systemIni, nullptr);
    QFile file;
    if (!fd.valid() || !file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return false;
    const QByteArray text = file.read(kMaxIniBytes);
    // A read error returns false before anything is written, so the old file stays.
    if (file.error() != QFileDevice::NoError)
        return false;
    file.close();

    const QByteArray out = withDeviceLine(text, devicePath, change);
    StagedFile staged;
    // The staged copy lands in the place's already opened folder under the same name, with mode
    // 0644.
    return staged.openIn(systemIni.folder.get(), systemIni.name) &&
           staged.write({reinterpret_cast<const std::uint8_t*>(out.constData()),
                         static_cast<std::size_t>(out.size())}) &&
           staged.commit(0644);
}

} // namespace installer
