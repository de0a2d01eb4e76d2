/*
 * Keeps the program's single list of named levels behind a mutex and reads and writes it as
 * LEVELS.TXT line pairs. load parses a regular file into entries, and save formats them and writes
 * the file in one piece. Every accessor locks and copies the vector in or out.
 */
#include "level_list.h"

#include "platform/file_io.h"
#include "platform/station_dir.h"

#include <QFile>

#include <climits>

namespace receiver {

LevelList& LevelList::instance() {
    // The local static is built on first call, and C++ makes that initialisation thread-safe.
    static LevelList list;
    return list;
}

QString LevelList::defaultPath() {
    return platform::StationDir::filePath(QStringLiteral("LEVELS.TXT"));
}

// The magnitude saturates at INT_MAX. "-5x" gives -5, and a line with no digits gives 0.
int leadingInteger(const QByteArray& text) {
    int i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX)
            value = INT_MAX;
        ++i;
    }
    return static_cast<int>(negative ? -value : value);
}

std::vector<LevelEntry> LevelList::parse(const QByteArray& text) {
    QList<QByteArray> lines = text.split('\n');
    // A final newline leaves an empty piece that is not a line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    std::vector<LevelEntry> entries;
    // Lines are taken two at a time; the i + 1 bound drops an unpaired last name, and parsing
    // stops at 50 entries.
    for (qsizetype i = 0; i + 1 < lines.size() && entries.size() < kMaxEntries; i += 2) {
        QByteArray name = lines[i];
        // A level line keeps its CR, because leadingInteger stops at it.
        if (name.endsWith('\r'))
            name.chop(1);
        LevelEntry entry;
        // The name is cut to 38 bytes before it is decoded as Latin-1.
        entry.name = QString::fromLatin1(name.left(kMaxNameChars));
        entry.level = leadingInteger(lines[i + 1].left(kMaxLevelChars));
        entries.push_back(entry);
    }
    return entries;
}

QByteArray LevelList::format(const std::vector<LevelEntry>& entries) {
    QByteArray out;
    for (const LevelEntry& e : entries) {
        // The pairs are written with LF endings; a name longer than 38 characters is written in
        // full but read back cut.
        out += e.name.toLatin1();
        out += '\n';
        out += QByteArray::number(e.level);
        out += '\n';
    }
    return out;
}

bool LevelList::load(const QString& path) {
    QFile file;
    // A missing file is not an error: the list becomes empty and load succeeds.
    if (!QFile::exists(path)) {
        setEntries({});
        return true;
    }
    // Read at start-up: a named pipe in the list's place must not hold it.
    if (!platform::openRegularFile(path, file)) {
        setEntries({});
        return false;
    }
    setEntries(parse(file.readAll()));
    return true;
}

bool LevelList::save(const QString& path) const {
    const QByteArray bytes = format(entries());
    return platform::writeFileAtomically(
        path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                        static_cast<std::size_t>(bytes.size())));
}

std::vector<LevelEntry> LevelList::entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

void LevelList::setEntries(std::vector<LevelEntry> entries) {
    // The cut is made on the caller's copy, before the lock is taken.
    if (entries.size() > kMaxEntries)
        entries.resize(kMaxEntries);
    std::lock_guard lock(m_mutex);
    m_entries = std::move(entries);
}

int LevelList::size() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_entries.size());
}

std::optional<int> LevelList::find(const QString& name) const {
    std::lock_guard lock(m_mutex);
    for (const LevelEntry& e : m_entries) {
        if (e.name == name)
            return e.level;
    }
    return std::nullopt;
}

int LevelList::levelFor(const QString& name) const {
    return find(name).value_or(kDefaultLevel);
}

} // namespace receiver
