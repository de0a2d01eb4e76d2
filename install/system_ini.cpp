#include "system_ini.h"

#include "platform/file_io.h"

#include <QFile>

namespace installer {

bool changeDeviceLine(const QString& systemIniPath, const QString& devicePath,
                      DeviceLineChange change) {
    QFile file(systemIniPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    file.close();

    // Lines keep their own ends; the new one takes the file's.
    const QByteArray lineEnd = text.contains("\r\n") || text.isEmpty() ? "\r\n" : "\n";
    const QByteArray entry = QByteArray("DEVICE=") + QFile::encodeName(devicePath);
    QByteArray out;
    out.reserve(text.size() + entry.size() + 2);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        end = end < 0 ? text.size() : end + 1;
        const QByteArray line = text.mid(start, end - start);
        start = end;
        QByteArray content = line;
        while (content.endsWith('\n') || content.endsWith('\r'))
            content.chop(1);
        if (content.compare(entry, Qt::CaseInsensitive) == 0)
            continue;
        out += line;
        if (change == DeviceLineChange::Add &&
            content.compare("[386Enh]", Qt::CaseInsensitive) == 0) {
            if (!line.endsWith('\n'))
                out += lineEnd;
            out += entry + lineEnd;
        }
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(out.constData());
    return platform::writeFileAtomically(systemIniPath,
                                         {data, static_cast<std::size_t>(out.size())});
}

} // namespace installer
