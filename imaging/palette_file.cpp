/*
 * Converts between a CColourTable and the flat byte layout of a .PLT palette, and reads and writes
 * such files. decodePalette and encodePalette do the byte work. loadPaletteFile reads at most
 * kPaletteFileBytes before decoding. savePaletteFile encodes and passes the bytes to
 * platform::writeFileAtomically. defaultPalettePath only builds a name and touches no file.
 */
#include "palette_file.h"

#include "platform/file_io.h"
#include "platform/station_dir.h"

#include <QFile>
#include <QFileInfo>

namespace imaging {

bool decodePalette(std::span<const std::uint8_t> bytes, CColourTable& table) {
    if (bytes.size() < kPaletteFileBytes)
        return false;
    for (int i = 0; i < 256; ++i) {
        // Record i starts at byte 4 * i, so entry 255 reads bytes 1020..1023, the last of the 1024
        // the size check guarantees.
        const auto record = bytes.subspan(static_cast<std::size_t>(i) * 4, 4);
        ColourEntry& e = table[i];
        e.red = record[0];
        e.green = record[1];
        e.blue = record[2];
        e.transition = record[3];
    }
    return true;
}

std::vector<std::uint8_t> encodePalette(const CColourTable& table) {
    std::vector<std::uint8_t> out;
    out.reserve(kPaletteFileBytes);
    for (const ColourEntry& e : table.entries()) {
        out.push_back(e.red);
        out.push_back(e.green);
        out.push_back(e.blue);
        // Only the flag's low byte fits the record; decodePalette reads it back as that byte, so
        // higher bits are lost on a round trip.
        out.push_back(static_cast<std::uint8_t>(e.transition & 0xFF));
    }
    return out;
}

bool loadPaletteFile(const QString& name, CColourTable& table) {
    if (name.isEmpty())
        return false;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        // A name that fails as given is retried under the station directory only when it is
        // relative; an absolute name that fails gives up at once.
        file.setFileName(platform::StationDir::filePath(name));
        if (QFileInfo(name).isAbsolute() || !file.open(QIODevice::ReadOnly))
            return false;
    }
    // A shorter file yields a short array, which decodePalette rejects without touching the table.
    const QByteArray data = file.read(static_cast<qint64>(kPaletteFileBytes));
    return decodePalette(std::span(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                   static_cast<std::size_t>(data.size())),
                         table);
}

bool savePaletteFile(const QString& path, const CColourTable& table) {
    const std::vector<std::uint8_t> bytes = encodePalette(table);
    return platform::writeFileAtomically(path, bytes);
}

QString defaultPalettePath(const QString& documentPath, const QString& documentTitle) {
    const QString base = documentPath.isEmpty() ? documentTitle : documentPath;
    // The first dot of the file name, not of the whole path: the station
    // directory itself lives below a hidden folder (~/.local/share).
    const qsizetype nameStart = base.lastIndexOf(QLatin1Char('/')) + 1;
    // For example "maps/N18.0412.GIF" gives "maps/N18.PLT".
    const qsizetype dot = base.indexOf(QLatin1Char('.'), nameStart);
    return (dot < 0 ? base : base.left(dot)) + QStringLiteral(".PLT");
}

} // namespace imaging
