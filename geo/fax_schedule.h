#pragma once
// The radiofax schedule: the broadcasts to keep when nobody watches. Each
// entry is a broadcast of a station's programme: its time (UTC, as the
// weather services publish their schedules), the frequency it goes out on
// (for the user tuning the receiver), its speed and index of cooperation, and
// the label the saved picture is named after.
//
// Kept as plain text, "FAXSCHED.TXT" in the station directory, one broadcast a
// line, "#" starting a comment:
//
//   HH:MM  LPM  IOC  FREQUENCY  LABEL...
//   11:02  120  576  7880kHz    DDK surface analysis
//
// Owned by one thread.

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace fax {

inline constexpr const char* kFaxScheduleFile = "FAXSCHED.TXT";
// A broadcast may start a little early or late: a picture belongs to an entry
// when it started from this many minutes before the entry's time to this many
// after.
inline constexpr int kMinutesEarly = 3;
inline constexpr int kMinutesLate = 5;
// More entries than any station's day holds are not read.
inline constexpr int kMostEntries = 500;

struct FaxScheduleEntry {
    int minuteOfDay = 0; // UTC
    int lpm = 120;
    int ioc = 576;
    QString frequency;
    QString label;
};

class FaxSchedule {
public:
    const std::vector<FaxScheduleEntry>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.empty(); }

    // Reads the text; the lines it could not read are listed in *rejected
    // (1-based line numbers) and left out.
    static FaxSchedule parse(const QString& text, std::vector<int>* rejected = nullptr);
    QString toText() const;
    static std::optional<FaxSchedule> load(const QString& path, QString* error = nullptr);
    bool save(const QString& path, QString* error = nullptr) const;

    // The entry whose broadcast a picture started at startedUtc belongs to,
    // the nearest when several do; null when none.
    const FaxScheduleEntry* match(const QDateTime& startedUtc) const;

    void add(FaxScheduleEntry entry);

private:
    std::vector<FaxScheduleEntry> m_entries;
};

} // namespace fax
