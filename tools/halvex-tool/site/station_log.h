#pragma once
// The station log: the events of the unattended receiver (halvex-tool receive),
// one line each, kept in STATION.LOG in the station directory so that the
// station's web site (and its owner) can read what happened while nobody
// watched.
//
// Each line is "YYYY-MM-DDTHH:MM:SSZ text\n" in the station clock's UTC. A line
// is appended with one write to a file opened for appending, so a reader sees
// whole lines only, save perhaps a last one still being written, which it
// leaves for the next reading. When the log passes kLogRotateBytes it becomes
// STATION.LOG.1 (replacing the one before) and a new log begins, so the
// station never fills its disk with its own diary.

#include <QString>

#include <vector>

namespace station {

inline constexpr const char* kLogFileName = "STATION.LOG";
inline constexpr const char* kOldLogFileName = "STATION.LOG.1";
inline constexpr long long kLogRotateBytes = 1024 * 1024;

enum class EventKind {
    Station, // started, stopped, ended
    Started, // a picture or a pass began
    Saved,
    Skipped,
    NoData,
    Deleted,
    Other,
};

struct LogEvent {
    long long time = 0; // seconds since 1970, UTC
    QString text;
    EventKind kind = EventKind::Other;
};

EventKind eventKind(const QString& text);

// Appends the event to the log in directory; false with the reason when it
// could not be written.
bool appendLogLine(const QString& directory, long long utcSeconds, const QString& text,
                   QString* error = nullptr);

// The events of both log files at or after since, oldest first. Lines that are
// not events (damaged, or a last line not yet complete) are left out.
std::vector<LogEvent> readLog(const QString& directory, long long since);

// One log line parsed; false when it is not an event line.
bool parseLogLine(const QString& line, LogEvent& out);

} // namespace station
