/*
 * Writes and reads the station log. appendLogLine stamps each text in UTC, folds its line breaks
 * into spaces, renames the log to the old name once it has reached kLogRotateBytes, and adds the
 * line with a single appending write. readLog reads the old file and then the current one, each
 * from at most its last kMostBytesRead bytes, and turns every complete line into an event through
 * parseLogLine, which classifies the text by its prefix with eventKind.
 */
#include "station_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace station {

namespace {

// The stamp fills characters 0 to 19 and the separating space sits at index 20.
constexpr int kStampChars = 20; // "YYYY-MM-DDTHH:MM:SSZ"

// The log files are read from their end: the site shows days, not months.
constexpr qint64 kMostBytesRead = 4 * kLogRotateBytes;

bool startsWith(const QString& text, const char* prefix) {
    return text.startsWith(QLatin1String(prefix));
}

} // namespace

// Classification goes by prefix only, except "stopped" and "ended", which must be the whole text;
// any other text is Other.
EventKind eventKind(const QString& text) {
    if (startsWith(text, "picture started:") || startsWith(text, "polar: pass started:"))
        return EventKind::Started;
    if (startsWith(text, "saved:"))
        return EventKind::Saved;
    if (startsWith(text, "skipped:"))
        return EventKind::Skipped;
    if (startsWith(text, "no data:"))
        return EventKind::NoData;
    if (startsWith(text, "deleted:"))
        return EventKind::Deleted;
    if (startsWith(text, "station started") || text == QLatin1String("stopped") ||
        text == QLatin1String("ended"))
        return EventKind::Station;
    return EventKind::Other;
}

bool appendLogLine(const QString& directory, long long utcSeconds, const QString& text,
                   QString* error) {
    QString flat = text;
    // Without this, a text holding a line break would become two lines, the second of them without
    // a stamp.
    flat.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    const QByteArray line = (QDateTime::fromSecsSinceEpoch(utcSeconds, QTimeZone::utc())
                                 .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")) +
                             QLatin1Char(' ') + flat + QLatin1Char('\n'))
                                .toUtf8();
    const QByteArray path =
        QFile::encodeName(QDir(directory).filePath(QLatin1String(kLogFileName)));
    struct stat st {};
    // If the log cannot be examined, for instance because it does not exist yet, there is no
    // rotation; the rename replaces any earlier old log.
    if (::stat(path.constData(), &st) == 0 && st.st_size >= kLogRotateBytes) {
        const QByteArray old =
            QFile::encodeName(QDir(directory).filePath(QLatin1String(kOldLogFileName)));
        ::rename(path.constData(), old.constData());
    }
    // O_APPEND makes the kernel put each write at the file's current end, even with other writers.
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // One write: appends of whole lines never interleave with another writer's.
    ssize_t written;
    // A write interrupted by a signal before writing anything is simply tried again.
    do
        written = ::write(fd, line.constData(), static_cast<size_t>(line.size()));
    while (written < 0 && errno == EINTR);
    // errno is saved first because close may overwrite it.
    const int writeErrno = errno;
    ::close(fd);
    // A short write with no error code is reported as a full disk.
    if (written != line.size()) {
        if (error)
            *error = written < 0 ? QString::fromLocal8Bit(std::strerror(writeErrno))
                                 : QStringLiteral("the disk is full");
        return false;
    }
    return true;
}

bool parseLogLine(const QString& line, LogEvent& out) {
    // At least 22 characters: the stamp, the space and one character of text.
    if (line.size() < kStampChars + 2 || line[kStampChars] != QLatin1Char(' '))
        return false;
    const QDateTime t = QDateTime::fromString(line.left(kStampChars), Qt::ISODate);
    // An unreadable stamp marks a damaged line, which is not an event.
    if (!t.isValid())
        return false;
    out.time = t.toSecsSinceEpoch();
    out.text = line.mid(kStampChars + 1);
    out.kind = eventKind(out.text);
    return true;
}

std::vector<LogEvent> readLog(const QString& directory, long long since) {
    std::vector<LogEvent> events;
    // The old log comes first so that events come out oldest first.
    for (const char* name : {kOldLogFileName, kLogFileName}) {
        QFile file(QDir(directory).filePath(QLatin1String(name)));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const qint64 size = file.size();
        const bool cut = size > kMostBytesRead;
        if (cut)
            file.seek(size - kMostBytesRead);
        QList<QByteArray> lines = file.readAll().split('\n');
        // The last piece has no line end: empty, or a line still being written.
        lines.removeLast();
        if (cut && !lines.isEmpty())
            lines.removeFirst(); // begins somewhere inside a line
        for (const QByteArray& bytes : lines) {
            LogEvent e;
            // Events older than since are dropped.
            if (parseLogLine(QString::fromUtf8(bytes), e) && e.time >= since)
                events.push_back(std::move(e));
        }
    }
    return events;
}

} // namespace station
