/*
 * Converts the manual schedule between its packed file bytes and entries, reads and writes that
 * file, maps channel indices to labels and frequencies, and parses and prints the schedule
 * dialog's date and time fields. parse walks a ByteReader over a little-endian count and
 * fixed-size records, clamping each field into range and filling the unstored sync variant from
 * the station defaults. format writes the same layout, so an entry read back after formatting
 * loses only its sync variant, start and stop times and names. load caps the bytes it reads and
 * hands them to parse; save writes format's bytes with the platform's atomic file writer.
 */
#include "polar_schedule.h"

#include "platform/byte_io.h"
#include "platform/calendar.h"
#include "platform/file_io.h"
#include "platform/station_dir.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>

#include <algorithm>
#include <array>

namespace polar {

namespace {

// One label per schedule channel index; indices 0 and 1 are the receiver's own channels A and B.
constexpr std::array<const char*, kScheduleChannels> kChannelNames{"A",  "B",  "30", "40",
                                                                   "50", "62", "80", "85"};

} // namespace

QString scheduleChannelLabel(int index) {
    if (index < 0 || index >= kScheduleChannels)
        return {};
    return QString::fromLatin1(kChannelNames[static_cast<std::size_t>(index)]);
}

double scheduleChannelHz(int index) {
    // Frequencies in MHz, scaled to Hz below: index 5 gives 137.62 × 1e6 = 137620000 Hz, while A
    // and B give 0.
    static constexpr double kMHz[kScheduleChannels] = {0.0,    0.0,    137.30, 137.40,
                                                       137.50, 137.62, 137.80, 137.85};
    if (index < 0 || index >= kScheduleChannels)
        return 0.0;
    return kMHz[index] * 1e6;
}

QString autoChannelLabel(int index) {
    // Indices 0 and 1 and any negative index pass through unchanged (a negative one gives the
    // empty label); 2..7 gain a leading dot, so 5 gives ".62"; an index above 7 stays empty rather
    // than a lone dot.
    if (index < 2)
        return scheduleChannelLabel(index);
    const QString label = scheduleChannelLabel(index);
    return label.isEmpty() ? label : QLatin1Char('.') + label;
}

std::vector<PolarScheduleEntry> PolarScheduleFile::parse(const QByteArray& bytes,
                                                         const ScheduleSyncDefaults& defaults) {
    std::vector<PolarScheduleEntry> entries;
    platform::ByteReader in(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                      static_cast<std::size_t>(bytes.size())));
    const int declared = in.readI16le();
    // A count of zero or less, or a file too short to hold the count, gives no entries.
    if (!in.ok() || declared <= 0)
        return entries;
    // The count is the smallest of the declared count, the whole records left and 100: declared 50
    // with 26 bytes left reads 2 entries, and a trailing partial record is ignored.
    const int held = static_cast<int>(in.remaining() / kEntryBytes);
    const int count = std::min({declared, held, kMaxEntries});
    entries.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        PolarScheduleEntry e;
        // Any nonzero stored direction reads as descending (1).
        e.direction = in.readI16le() != 0 ? 1 : 0;
        // Clamping keeps the channel a valid index for the label and frequency functions.
        e.channel = std::clamp<int>(in.readI16le(), 0, kScheduleChannels - 1);
        // Unsigned seconds since 1970: the same bytes as ever, good past 2038.
        e.time = platform::calendar::fromWire32(in.readU32le());
        // A stored type outside 3..5 is pulled to the nearer end, so 9 reads as 5.
        e.satelliteType = std::clamp<int>(in.readI16le(), 3, 5);
        e.syncMode = in.readI16le() != 0 ? 1 : 0;
        // Only types 4 and 5 take a station default; type 3 keeps the entry's default variant 0.
        if (e.satelliteType == 4)
            e.syncVariant = defaults.meteorSyncType != 0 ? 1 : 0;
        else if (e.satelliteType == 5)
            e.syncVariant = defaults.okeanSyncStripes != 0 ? 1 : 0;
        // A read that ran past the bytes drops this entry and returns the ones read before it.
        if (!in.ok())
            break;
        entries.push_back(e);
    }
    return entries;
}

QByteArray PolarScheduleFile::format(const std::vector<PolarScheduleEntry>& entries) {
    // Past 100 entries only the first 100 are written, and the count written matches them so parse
    // reads them all back.
    const int count = std::min(static_cast<int>(entries.size()), kMaxEntries);
    platform::ByteWriter out;
    out.writeI16le(static_cast<std::int16_t>(count));
    for (int k = 0; k < count; ++k) {
        const PolarScheduleEntry& e = entries[static_cast<std::size_t>(k)];
        out.writeI16le(static_cast<std::int16_t>(e.direction));
        out.writeI16le(static_cast<std::int16_t>(e.channel));
        out.writeU32le(platform::calendar::toWire32(e.time));
        out.writeI16le(static_cast<std::int16_t>(e.satelliteType));
        out.writeI16le(static_cast<std::int16_t>(e.syncMode));
    }
    const std::vector<std::uint8_t>& bytes = out.bytes();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

QString PolarScheduleFile::defaultPath() {
    return platform::StationDir::filePath(QStringLiteral("POLARSCH.SCH"));
}

std::vector<PolarScheduleEntry> PolarScheduleFile::load(const ScheduleSyncDefaults& defaults,
                                                        const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // More than the count and 100 entries can hold is never needed.
    return parse(file.read(2 + kMaxEntries * kEntryBytes), defaults);
}

bool PolarScheduleFile::save(const std::vector<PolarScheduleEntry>& entries, const QString& path) {
    const QByteArray bytes = format(entries);
    // Returns the platform writer's success.
    return platform::writeFileAtomically(
        path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                        static_cast<std::size_t>(bytes.size())));
}

namespace {

// The moment is taken as UTC seconds and shifted to the system's local zone only when asked.
QDateTime inZone(long long utc, bool localTime) {
    const QDateTime t = QDateTime::fromSecsSinceEpoch(utc, Qt::UTC);
    return localTime ? t.toLocalTime() : t;
}

bool startsWithDigit(const QString& s) {
    return !s.isEmpty() && s[0].isDigit();
}

} // namespace

std::optional<long long> parseScheduleDateTime(const QString& date, const QString& time,
                                               bool localTime) {
    const QString t = time.trimmed();
    const QString d = date.trimmed();
    // Empty, overlong or non-digit-led fields are refused before any number is converted.
    if (!startsWithDigit(t) || !startsWithDigit(d) || t.size() > 16 || d.size() > 32)
        return std::nullopt;
    // Minutes: the last two characters; hours: the leading digits before them.
    const QString head = t.size() > 2 ? t.left(t.size() - 2) : QString();
    QString hours;
    for (QChar c : head) {
        if (!c.isDigit())
            break;
        hours += c;
    }
    QString minutes;
    // Non-digits among the last two characters are dropped, so "9:5" reads as 9:05.
    for (QChar c : t.right(2))
        if (c.isDigit())
            minutes += c;
    // A field of one or two characters is all hours: "9" is 9:00.
    if (t.size() <= 2) { // "9" or "14": hours alone
        hours = t;
        minutes = QStringLiteral("0");
    }
    bool okH = false, okM = false;
    int hour = hours.toInt(&okH);
    const int minute = minutes.toInt(&okM);
    // Empty hours or minutes fail toInt and give nothing.
    if (!okH || !okM || hour < 0 || hour > 24 || minute < 0 || minute > 59)
        return std::nullopt;
    // Hour 24 becomes 0 of the same date, not of the next day.
    if (hour == 24)
        hour = 0;

    std::vector<int> runs;
    QString run;
    // The appended space flushes the last digit run; a run longer than five digits becomes -1 so
    // the date check rejects it. "5.3.24" gives runs 5, 3, 24.
    for (QChar c : d + QLatin1Char(' ')) {
        if (c.isDigit()) {
            run += c;
        } else if (!run.isEmpty()) {
            runs.push_back(run.size() > 5 ? -1 : run.toInt());
            run.clear();
        }
    }
    // Fewer than three runs give nothing; runs after the third are ignored.
    if (runs.size() < 3)
        return std::nullopt;
    const int day = runs[0], month = runs[1];
    // The year passes through fullYear, and both the calendar's own check and QDate's must accept
    // the date.
    const int year = platform::calendar::fullYear(runs[2]);
    if (!platform::calendar::isValidDate(year, month, day))
        return std::nullopt;
    const QDate calendar(year, month, day);
    if (!calendar.isValid())
        return std::nullopt;
    const QDateTime moment(calendar, QTime(hour, minute),
                           localTime ? QTimeZone::systemTimeZone() : QTimeZone::utc());
    // A moment Qt cannot form in the chosen zone gives nothing.
    if (!moment.isValid())
        return std::nullopt;
    return moment.toSecsSinceEpoch();
}

QString scheduleDateText(long long utc, bool localTime) {
    const QDate d = inZone(utc, localTime).date();
    // The day is unpadded, the month two digits and the year four, so day 5 of month 3 begins
    // "5/03/".
    return QString::asprintf("%d/%02d/%04d", d.day(), d.month(), d.year());
}

QString scheduleTimeText(long long utc, bool localTime) {
    const QTime t = inZone(utc, localTime).time();
    // The hour is unpadded and the minute two digits, as in 9:05.
    return QString::asprintf("%d:%02d", t.hour(), t.minute());
}

} // namespace polar
