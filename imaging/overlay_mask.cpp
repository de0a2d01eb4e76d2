/*
 * Holds an 84,000-byte bit mask expanded from run-length bytes. load() finds the file and decodes
 * it, and bit() reads one pixel's bit. burnRow() and burnPicture() put that bit on top of each
 * pixel's upper seven bits, and removeOverlay() shifts it back out. defaultOverlayName() picks a
 * mask file name from a picture's name and satellite type.
 */
#include "overlay_mask.h"

#include "platform/station_dir.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace imaging {

namespace {

constexpr std::size_t kMaskBits = kMaskBytes * 8;

} // namespace

OverlayMask::OverlayMask() : m_bits(kMaskBytes, 0) {}

void OverlayMask::decode(std::span<const std::uint8_t> runs) {
    std::fill(m_bits.begin(), m_bits.end(), 0);
    std::size_t pos = 0;
    for (std::uint8_t run : runs) {
        if (pos >= kMaskBits)
            break;
        // For example, 0x85 sets 5 bits, 0x05 skips 5, and 0x00 skips 256.
        std::size_t length = run & 0x7F;
        if (length == 0)
            length = 256;
        // A run that reaches past the mask is cut at its end.
        length = std::min(length, kMaskBits - pos);
        if (run & 0x80) {
            for (std::size_t i = 0; i < length; ++i, ++pos)
                m_bits[pos >> 3] |= static_cast<std::uint8_t>(0x80u >> (pos & 7));
        } else {
            pos += length;
        }
    }
    // The mask counts as loaded even when there were no runs.
    m_loaded = true;
}

bool OverlayMask::load(const QString& name) {
    std::fill(m_bits.begin(), m_bits.end(), 0);
    m_loaded = false;
    if (name.isEmpty())
        return false;
    // A bare name is taken relative to the station directory.
    const QString path = QFileInfo(name).isAbsolute() ? name : platform::StationDir::filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // One byte codes at least one bit, so a sound mask file is never longer than
    // the mask has bits; anything after that is not read.
    const QByteArray data = file.read(static_cast<qint64>(kMaskBits));
    decode(std::span(reinterpret_cast<const std::uint8_t*>(data.constData()),
                     static_cast<std::size_t>(data.size())));
    return true;
}

int OverlayMask::bit(int x, int line) const {
    if (x < 0 || x >= kMaskWidth || line < 0 || line >= kMaskLines)
        return 0;
    const std::size_t byte =
        static_cast<std::size_t>(line) * kMaskBytesPerLine + static_cast<std::size_t>(x >> 3);
    // Most significant bit first: x = 10 reads byte 1 of the line, bit shift 5.
    return (m_bits[byte] >> (7 - (x & 7))) & 1;
}

void OverlayMask::burnRow(std::span<std::uint8_t> row, int lineFromTop) const {
    const int count = std::min<int>(static_cast<int>(row.size()), kMaskWidth);
    for (int x = 0; x < count; ++x) {
        auto& p = row[static_cast<std::size_t>(x)];
        // A pixel of 0xC8 on land becomes 0x80 | 0x64 = 0xE4.
        p = static_cast<std::uint8_t>((bit(x, lineFromTop) << 7) | (p >> 1));
    }
}

void OverlayMask::burnPicture(std::span<std::uint8_t> pixelsBottomUp) const {
    for (int line = 0; line < kMaskLines; ++line) {
        const std::size_t start = static_cast<std::size_t>(kMaskLines - 1 - line) * kMaskWidth;
        // Lines that do not fit in a short buffer are left unburnt.
        if (start + kMaskWidth > pixelsBottomUp.size())
            continue;
        burnRow(pixelsBottomUp.subspan(start, kMaskWidth), line);
    }
}

void removeOverlay(std::span<std::uint8_t> pixels) {
    for (auto& p : pixels)
        p = static_cast<std::uint8_t>((p & 0x7F) << 1);
}

std::string defaultOverlayName(const std::string& s, int satelliteType) {
    // Picture names come off the air; one that could name a file outside the
    // station directory names no mask.
    if (s.empty() || s.find_first_of("/\\") != std::string::npos)
        return {};
    // Characters past the end read as NUL, as they would in the name's field.
    auto at = [&s](std::size_t i) { return i < s.size() ? s[i] : '\0'; };
    const char c0 = at(0);
    const char c1 = at(1);
    auto digit19 = [](char c) { return c >= '1' && c <= '9'; };

    // Type 2 pictures are matched on the first letter alone.
    if (satelliteType == 2) {
        if (c0 == 'A' || c0 == 'K')
            return "GMSA.ORL";
        if (c0 == 'B' || c0 == 'L')
            return "GMSB.ORL";
        if (c0 == 'C' || c0 == 'M')
            return "GMSC.ORL";
        if (c0 == 'D' || c0 == 'N')
            return "GMSD.ORL";
        if (c0 >= 'H' && c0 <= 'J')
            return "GMSH.ORL";
        return {};
    }
    if (s == "DTOT" || s == "CTOT" || s == "ETOT")
        return "DTOTX.ORL";
    if (c0 == 'D' && digit19(c1))
        return s.substr(0, 2) + "X.ORL";
    if ((c0 == 'C' || c0 == 'E') && digit19(c1))
        return std::string("D") + c1 + "X.ORL";
    if (c0 == 'C' && c1 == '0' && (at(2) == '2' || at(2) == '3'))
        return s.substr(0, 3) + "X.ORL";
    if (c0 == 'L' && (c1 == 'R' || c1 == 'Y' || c1 == 'Z'))
        return s.substr(0, 2) + "X.ORL";
    if (s.rfind("GMS", 0) == 0) {
        const char c3 = at(3);
        if ((c3 >= 'A' && c3 <= 'D') || c3 == 'N' || c3 == 'S')
            return "MET_" + s + ".ORL";
    }
    if (s.rfind("GOES", 0) == 0)
        return s.substr(0, 8) + ".ORL";
    return {};
}

} // namespace imaging
