#pragma once
// Scheduled polar passes: the entries of the manual schedule POLARSCH.SCH and
// the single entry the automatic schedule offers, and the file that keeps the
// manual ones.
//
// POLARSCH.SCH, little-endian, packed: a signed 16-bit count n (0..100), then n
// entries of 12 bytes: direction (s16), channel index (s16), time (s32, seconds
// since 1970, UTC), satellite type (s16), sync mode (s16). The sync variant is
// not stored; entries read back take the station's Meteor and Okean setting.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace polar {

// Channel indices 0..7 of schedules (A, B, 137.30 ... 137.85); the decoder's
// channel code is index + 1.
constexpr int kScheduleChannels = 8;
// "A", "B", ".30" ... as the automatic options show them, and without the dot
// as the schedule dialog does.
QString autoChannelLabel(int index);
QString scheduleChannelLabel(int index);
// The frequency of a schedule channel in Hz; 0 for A and B, which are whatever
// the receiver's own channels are set to.
double scheduleChannelHz(int index);

struct PolarScheduleEntry {
    // 0 ascending, 1 descending.
    int direction = 1;
    int channel = 5;
    // Seconds since 1970, UTC: when the pass is expected.
    long long time = 0;
    int satelliteType = 3;
    // NOAA: 0 "Start Only", 1 "Every Line"; Meteor and Okean: 0 synchronous, 1 not.
    int syncMode = 0;
    // Meteor: 0 3-5 type, 1 2-21 type; Okean: 0 white bar, 1 stripes.
    int syncVariant = 0;
    // Automatic entries only: receiving is armed from start and ends at stop.
    long long startTime = 0;
    long long stopTime = 0;
    QString satelliteName;
    QString levelName;

    bool operator==(const PolarScheduleEntry&) const = default;
};

// The sync variants an entry read from the file takes.
struct ScheduleSyncDefaults {
    int meteorSyncType = 0;
    int okeanSyncStripes = 0;
};

class PolarScheduleFile {
public:
    static constexpr int kMaxEntries = 100;
    static constexpr int kEntryBytes = 12;

    // A count beyond 100 or beyond what the bytes hold reads as many entries as
    // both allow; a negative count or a file shorter than the count reads none.
    static std::vector<PolarScheduleEntry> parse(const QByteArray& bytes,
                                                 const ScheduleSyncDefaults& defaults);
    // At most 100 entries are written.
    static QByteArray format(const std::vector<PolarScheduleEntry>& entries);

    // POLARSCH.SCH in the station directory.
    static QString defaultPath();
    // A missing or unreadable file gives no entries.
    static std::vector<PolarScheduleEntry> load(const ScheduleSyncDefaults& defaults,
                                                const QString& path = defaultPath());
    static bool save(const std::vector<PolarScheduleEntry>& entries,
                     const QString& path = defaultPath());
};

// The schedule dialog's date and time fields. Time: the digits before the first
// other character are the hours, the last two characters the minutes ("1430"
// and "14:30" are 14:30; hour 24 is 0). Date: day, month and year as the digit
// runs between other characters, a two-digit year by the station's calendar
// rule, the date within the calendar's years (1980..2079). The moment they name, read
// as local time or UTC; nothing when either field is empty, does not start with
// a digit or is out of range.
std::optional<long long> parseScheduleDateTime(const QString& date, const QString& time,
                                               bool localTime);
// "%d/%02d/%04d" and "%d:%02d" of a moment, in local time or UTC.
QString scheduleDateText(long long utc, bool localTime);
QString scheduleTimeText(long long utc, bool localTime);

} // namespace polar
