/*
 * Finds the age in days of the newest element set in a TRACK.SAT image by scanning up to 64
 * records of 80 bytes and keeping the smallest age. The file overload reads at most those 5120
 * bytes and passes them to the span overload.
 */
#include "element_age.h"

#include "platform/byte_io.h"
#include "platform/calendar.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTimeZone>

#include <cmath>

namespace app {

namespace {

constexpr std::size_t kRecordBytes = 80;
constexpr std::size_t kRecords = 64;
constexpr std::size_t kYearOffset = 12;

} // namespace

std::optional<double> newestElementAgeDays(std::span<const std::uint8_t> trackSat,
                                           std::int64_t nowUtcSeconds) {
    std::optional<double> newest;
    for (std::size_t i = 0; i < kRecords; ++i) {
        const std::size_t at = i * kRecordBytes;
        // A short image ends the scan; a record only partly present is not read.
        if (at + kRecordBytes > trackSat.size())
            break;
        platform::ByteReader r(trackSat.subspan(at + kYearOffset, kRecordBytes - kYearOffset));
        const int year = r.readI16le();
        const double epochDay = r.readF64le();
        // An empty slot (year -1) or an epoch day outside 1 to below 367 is skipped.
        if (year < 0 || year > 99 || !std::isfinite(epochDay) || epochDay < 1.0 ||
            epochDay >= 367.0)
            continue;
        const qint64 yearStart = QDate(platform::calendar::fullYear(year), 1, 1)
                                     .startOfDay(QTimeZone::utc())
                                     .toSecsSinceEpoch();
        // Epoch day 1.0 is midnight of January 1, so day 32.5 is 31.5 days later: noon of February
        // 1.
        const double epochSeconds = double(yearStart) + (epochDay - 1.0) * 86400.0;
        const double age = (double(nowUtcSeconds) - epochSeconds) / 86400.0;
        // An epoch after nowUtcSeconds gives a negative age, which still counts as newest.
        if (!newest || age < *newest)
            newest = age;
    }
    return newest;
}

std::optional<double> newestElementAgeDays(const QString& trackSatPath,
                                           std::int64_t nowUtcSeconds) {
    QFile file(trackSatPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(qint64(kRecords * kRecordBytes));
    return newestElementAgeDays(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                          static_cast<std::size_t>(bytes.size())),
                                nowUtcSeconds);
}

} // namespace app
