#pragma once
// The list of named input levels: one level per satellite family or per station
// habit ("Meteosat", "NOAA night" …), kept in LEVELS.TXT as line pairs (name,
// then the level in decimal). Both reception workers look levels up in it while
// the level dialogs edit it on the user-interface thread, so every access takes
// the list's own lock and hands out copies.

#include <QString>

#include <mutex>
#include <optional>
#include <vector>

namespace receiver {

struct LevelEntry {
    QString name;
    int level = 0;
};

class LevelList {
public:
    static constexpr int kMaxEntries = 50;
    static constexpr int kMaxNameChars = 38;
    static constexpr int kMaxLevelChars = 18;
    // The level used when nothing in the list matches.
    static constexpr int kDefaultLevel = 36;

    // The one list of the running program, shared by workers and dialogs.
    static LevelList& instance();

    // Replaces the list with the file's pairs; a missing file gives an empty list.
    // Returns false when the file could not be read.
    bool load(const QString& path);
    bool save(const QString& path) const;
    // LEVELS.TXT in the station directory.
    static QString defaultPath();

    std::vector<LevelEntry> entries() const;
    // Replaces the whole list; anything past the 50th entry is dropped.
    void setEntries(std::vector<LevelEntry> entries);
    int size() const;

    // The level of the first entry whose name is exactly equal, if any.
    std::optional<int> find(const QString& name) const;
    // find(), or the default level 36.
    int levelFor(const QString& name) const;

    // Parses LEVELS.TXT content. Over-long lines are cut, not split across pairs;
    // an unpaired last name line is dropped.
    static std::vector<LevelEntry> parse(const QByteArray& text);
    static QByteArray format(const std::vector<LevelEntry>& entries);

private:
    mutable std::mutex m_mutex;
    std::vector<LevelEntry> m_entries;
};

// The leading-integer rule of the level lines: optional blanks and sign, then
// digits; anything else gives 0.
int leadingInteger(const QByteArray& text);

} // namespace receiver
