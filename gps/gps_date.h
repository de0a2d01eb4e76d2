#pragma once
// Whether a date from a GPS receiver can be trusted to set the clock. A
// receiver without an almanac starts at its epoch (1980 or 1999); one whose
// firmware counts the ten-bit week number from an older epoch reports a date
// exactly 1024 weeks early; line noise that passes the checksum can give any
// year. None of these may set the computer's clock. Window-free.

#include <QDate>
#include <QDateTime>

#include <optional>

namespace gps {

// The ten-bit week number of the navigation message rolls over every 1024 weeks.
inline constexpr qint64 kWeekRolloverDays = 1024 * 7;
// A program this old has surely been replaced; a later date is a receiver fault.
inline constexpr int kPlausibleYearsAfterBuild = 20;

// The day the program was compiled (UTC or a day either side, as the build
// machine's clock had it).
QDate programBuildDate();

struct GpsTimeCheck {
    // The time to set: as received, or moved forward by one rollover.
    std::optional<QDateTime> time;
    bool rolloverCorrected = false;
};

// A received UTC time is taken when it lies between the build date and 20
// years after it. A time before the build date that one rollover (1024 weeks)
// brings into the first 512 weeks after the build is taken so corrected: only
// there can it not be mistaken for a plain wrong date. Anything else (an epoch
// date, a date just before the build, two rollovers early, far ahead) is
// refused.
GpsTimeCheck checkGpsTime(const QDateTime& receivedUtc, QDate builtOn = programBuildDate());

} // namespace gps
