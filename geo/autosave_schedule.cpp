/*
 * Reads and writes the autosave schedule's bytes, decides whether a finished picture is saved, and
 * converts the dialog's time text. parse and format work on bytes, and load and save wrap them
 * with a file read or an atomic write. The sign of the leading count picks the entry width, so
 * format's negative count makes its own output read back in the 12-byte form. shouldSave walks the
 * entries in order and stops at the first match. parseTimeText and formatTime carry the kNoTime
 * and kBadTime markers between text and minutes.
 */
#include "autosave_schedule.h"

#include "platform/byte_io.h"
#include "platform/file_io.h"
#include "platform/station_dir.h"

#include <QFile>

#include <algorithm>
#include <cstdlib>

namespace reception {

namespace {

// A name field that fills its bytes without a NUL is used up to the field's end.
QString fieldText(const QByteArray& bytes, qsizetype offset, int field) {
    const QByteArray raw = bytes.mid(offset, field);
    const qsizetype nul = raw.indexOf('\0');
    return QString::fromLatin1(nul < 0 ? raw : raw.left(nul));
}

// The value is little-endian, and the cast to qint16 restores the sign: bytes FE FF give 0xFFFE,
// which reads as -2. The caller must keep offset + 1 inside bytes.
qint16 readInt16(const QByteArray& bytes, qsizetype offset) {
    const auto lo = static_cast<std::uint8_t>(bytes[offset]);
    const auto hi = static_cast<std::uint8_t>(bytes[offset + 1]);
    return static_cast<qint16>(lo | (hi << 8));
}

void appendInt16(QByteArray& out, int value) {
    // Only the low 16 bits are kept, in two's complement, so -3 is written as the bytes FD FF.
    const auto v = static_cast<std::uint16_t>(static_cast<qint16>(value));
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
}

} // namespace

std::vector<AutosaveEntry> AutosaveSchedule::parse(const QByteArray& bytes) {
    std::vector<AutosaveEntry> entries;
    if (bytes.size() < 2)
        return entries;
    const int count = readInt16(bytes, 0);
    const bool current = count < 0;
    const int field = current ? kNameField : kOldNameField;
    const int entrySize = field + 2;
    // Only whole entries count: 44 bytes under a count of -3 give (44 - 2) / 14 = 3 entries, and a
    // trailing partial entry is ignored.
    const qsizetype held = (bytes.size() - 2) / entrySize;
    const int n = static_cast<int>(std::min<qsizetype>({std::abs(count), held, kMaxEntries}));
    for (int i = 0; i < n; ++i) {
        const qsizetype at = 2 + static_cast<qsizetype>(i) * entrySize;
        AutosaveEntry e;
        // The old 9-byte field yields at most 9 characters; a current field is cut to 11.
        e.pattern = fieldText(bytes, at, field).left(kNameField - 1);
        e.time = readInt16(bytes, at + field);
        if (e.time < 0 && e.pattern.isEmpty())
            continue;
        entries.push_back(e);
    }
    return entries;
}

QByteArray AutosaveSchedule::format(const std::vector<AutosaveEntry>& entries) {
    const int n = static_cast<int>(std::min<std::size_t>(entries.size(), kMaxEntries));
    QByteArray out;
    // The count goes out negated so the reader takes the 12-byte form. An empty list writes 0,
    // which parse reads as no entries.
    appendInt16(out, -n);
    for (int i = 0; i < n; ++i) {
        QByteArray name =
            entries[static_cast<std::size_t>(i)].pattern.toLatin1().left(kNameField - 1);
        name.resize(kNameField, '\0');
        out.append(name);
        appendInt16(out, entries[static_cast<std::size_t>(i)].time);
    }
    return out;
}

QString AutosaveSchedule::defaultPath() {
    return platform::StationDir::filePath(QStringLiteral("GEOSCHED.SCH"));
}

std::vector<AutosaveEntry> AutosaveSchedule::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.readAll());
}

bool AutosaveSchedule::save(const std::vector<AutosaveEntry>& entries, const QString& path) {
    const QByteArray bytes = format(entries);
    return platform::writeFileAtomically(
        path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                        static_cast<std::size_t>(bytes.size())));
}

bool shouldSave(const std::vector<AutosaveEntry>& entries, const QString& pictureName,
                int startMinuteOfDay) {
    for (const AutosaveEntry& e : entries) {
        const bool nameMatches =
            e.pattern.isEmpty() || pictureName.startsWith(e.pattern, Qt::CaseInsensitive);
        // A time of 700 matches start minutes 698 to 702; a negative time matches any start.
        const bool timeMatches = e.time < 0 || std::abs(startMinuteOfDay - e.time) <= 2;
        if (nameMatches && timeMatches)
            return true;
    }
    return false;
}

int parseTimeText(const QString& text) {
    if (text.isEmpty())
        return kNoTime;
    auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    if (!isDigit(text[0]))
        return kBadTime;
    int hour = 0;
    int minute = 0;
    bool inHour = true;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (!isDigit(c)) {
            inHour = false;
            continue;
        }
        int& part = inHour ? hour : minute;
        // Capped so that a long run of digits cannot overflow; it reads as bad.
        part = std::min(part * 10 + (c.unicode() - '0'), 10000);
        // The hour ends when only the minute's digits are left after this one.
        if (inHour && n - i - 1 < 3)
            inHour = false;
    }
    if (hour == 24)
        hour = 0;
    if (hour > 23 || minute > 59)
        return kBadTime;
    return hour * 60 + minute;
}

QString formatTime(int time) {
    if (time == kNoTime)
        return {};
    if (time < 0)
        return QStringLiteral("??:??");
    // 585 gives "9:45"; the hour is not padded.
    return QStringLiteral("%1:%2").arg(time / 60).arg(time % 60, 2, 10, QLatin1Char('0'));
}

} // namespace reception
