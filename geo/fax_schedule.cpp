/*
 * Reads, writes and looks up the radiofax schedule. parse turns text into entries, keeping only
 * valid lines up to kMostEntries. toText writes them back in the same column form. load and save
 * wrap these around a file, with a size limit on load and an atomic write on save. match picks the
 * entry whose time window contains a picture's start, nearest first.
 */
#include "fax_schedule.h"

#include "platform/file_io.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <cstdlib>

namespace fax {

namespace {

constexpr int kMinutesPerDay = 24 * 60;
// Longer files are not schedules.
constexpr qint64 kLargestFile = 1 << 20;

} // namespace

FaxSchedule FaxSchedule::parse(const QString& text, std::vector<int>* rejected) {
    FaxSchedule schedule;
    static const QRegularExpression kLine(
        QStringLiteral("^\\s*(\\d{1,2}):(\\d{2})\\s+(\\d+)\\s+(\\d+)\\s+(\\S+)\\s*(.*?)\\s*$"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Text from the first "#" on is dropped, even inside a label: "11:02 120 576 7880kHz DDK #
        // old" keeps the label "DDK".
        const QString line = lines[i].section(QLatin1Char('#'), 0, 0);
        if (line.trimmed().isEmpty())
            continue;
        const QRegularExpressionMatch m = kLine.match(line);
        FaxScheduleEntry entry;
        bool good = m.hasMatch();
        if (good) {
            const int hour = m.captured(1).toInt();
            const int minute = m.captured(2).toInt();
            entry.minuteOfDay = hour * 60 + minute;
            entry.lpm = m.captured(3).toInt();
            entry.ioc = m.captured(4).toInt();
            entry.frequency = m.captured(5);
            entry.label = m.captured(6);
            // Entries must name a broadcast speed (60, 90, 120, 240) and IOC (576 or 288);
            // anything else rejects the whole line.
            good = hour < 24 && minute < 60 &&
                   (entry.lpm == 60 || entry.lpm == 90 || entry.lpm == 120 || entry.lpm == 240) &&
                   (entry.ioc == 576 || entry.ioc == 288);
        }
        // Lines past kMostEntries are reported as rejected too, by their 1-based line number.
        if (!good || static_cast<int>(schedule.m_entries.size()) >= kMostEntries) {
            if (rejected)
                rejected->push_back(static_cast<int>(i) + 1);
            continue;
        }
        schedule.m_entries.push_back(entry);
    }
    return schedule;
}

QString FaxSchedule::toText() const {
    // The header starts with "#", so parse skips it when the text is read back.
    QString text = QStringLiteral("# HH:MM  LPM  IOC  FREQUENCY  LABEL (UTC)\n");
    for (const FaxScheduleEntry& e : m_entries)
        text += QStringLiteral("%1:%2  %3  %4  %5  %6\n")
                    .arg(e.minuteOfDay / 60, 2, 10, QLatin1Char('0'))
                    .arg(e.minuteOfDay % 60, 2, 10, QLatin1Char('0'))
                    .arg(e.lpm)
                    .arg(e.ioc)
                    .arg(e.frequency.isEmpty() ? QStringLiteral("-") : e.frequency)
                    .arg(e.label);
    return text;
}

std::optional<FaxSchedule> FaxSchedule::load(const QString& path, QString* error) {
    QFile file;
    if (!platform::openRegularFile(path, file, error))
        return std::nullopt;
    if (file.size() > kLargestFile) {
        if (error)
            *error = QStringLiteral("too large for a schedule");
        return std::nullopt;
    }
    // No rejected list is asked for here, so unreadable lines are left out without notice.
    return parse(QString::fromUtf8(file.readAll()));
}

bool FaxSchedule::save(const QString& path, QString* error) const {
    const QByteArray bytes = toText().toUtf8();
    return platform::writeFileAtomically(path,
                                         {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                          static_cast<std::size_t>(bytes.size())},
                                         error);
}

const FaxScheduleEntry* FaxSchedule::match(const QDateTime& startedUtc) const {
    const QTime time = startedUtc.toUTC().time();
    const int minute = time.hour() * 60 + time.minute();
    const FaxScheduleEntry* best = nullptr;
    int bestDistance = kMinutesPerDay;
    for (const FaxScheduleEntry& e : m_entries) {
        // Minutes from the entry's time to the start, across midnight.
        int after = (minute - e.minuteOfDay + kMinutesPerDay) % kMinutesPerDay;
        if (after > kMinutesPerDay / 2)
            after -= kMinutesPerDay;
        if (after < -kMinutesEarly || after > kMinutesLate)
            continue;
        // Strictly less, so on equal distance the earlier entry in the list wins.
        if (std::abs(after) < bestDistance) {
            bestDistance = std::abs(after);
            best = &e;
        }
    }
    return best;
}

void FaxSchedule::add(FaxScheduleEntry entry) {
    // Beyond kMostEntries the entry is quietly not added.
    if (static_cast<int>(m_entries.size()) < kMostEntries)
        m_entries.push_back(std::move(entry));
}

} // namespace fax
