#pragma once
// The geostationary autosave schedule, GEOSCHED.SCH: which received pictures are
// written to disk, by name pattern and start time. Read each time automatic
// saving starts and each time its dialog opens; written only by that dialog.
//
// File layout, little-endian: a signed 16-bit count c, then the entries.
//   c < 0: -c entries of 14 bytes (12-byte name field, NUL-terminated; signed
//          16-bit time), the form this program writes;
//   c > 0: c entries of 11 bytes (9-byte name field; signed 16-bit time), the
//          form of older stations, still read.

#include <QByteArray>
#include <QString>

#include <vector>

namespace reception {

// Times are minutes after midnight, or one of these.
constexpr int kNoTime = -1;
constexpr int kBadTime = -2;

struct AutosaveEntry {
    // At most kMaxPatternChars characters; empty matches every picture.
    QString pattern;
    int time = kNoTime;
};

class AutosaveSchedule {
public:
    static constexpr int kMaxEntries = 360;
    static constexpr int kMaxPatternChars = 10;
    static constexpr int kNameField = 12;
    static constexpr int kOldNameField = 9;

    // Entries whose name is empty and whose time is negative say nothing and are
    // dropped; the rest keep their order. A count beyond 360, or beyond what the
    // bytes hold, reads as many entries as both allow.
    static std::vector<AutosaveEntry> parse(const QByteArray& bytes);
    // The current form; at most 360 entries.
    static QByteArray format(const std::vector<AutosaveEntry>& entries);

    // GEOSCHED.SCH in the station directory.
    static QString defaultPath();
    // A missing or unreadable file gives no entries.
    static std::vector<AutosaveEntry> load(const QString& path = defaultPath());
    static bool save(const std::vector<AutosaveEntry>& entries,
                     const QString& path = defaultPath());
};

// The autosave decision for a complete picture: saved when at least one entry
// matches. An entry matches when its pattern is empty or begins the picture name
// (letter case ignored), and its time is negative or within two minutes either
// way of the picture's start minute (no wrap at midnight).
bool shouldSave(const std::vector<AutosaveEntry>& entries, const QString& pictureName,
                int startMinuteOfDay);

// The schedule dialog's time text: "1145", "11:45" and "11.45" are 11:45, "945"
// is 9:45, empty is kNoTime, anything unreadable kBadTime; hour 24 is 0.
int parseTimeText(const QString& text);
// "%d:%02d", empty for kNoTime and "??:??" for any other negative time.
QString formatTime(int time);

} // namespace reception
