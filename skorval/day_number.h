#pragma once
// The library's time scale: day numbers, the Julian Date less one half, so that
// whole numbers fall on 00:00 UTC. Calendar times (seconds since 1970, UTC) and
// system-time records in UTC convert to and from it.

#include "include/skorval.h"

#include <cstdint>

namespace skorval {

// Day number of 00:00 UTC on 1 January 1970 and of 1 January 1980.
constexpr double kDayNumber1970 = 2440587.0;
constexpr double kDayNumber1980 = 2444239.0;
constexpr std::int64_t kCalendarTime1980 = 315532800;

// Two-digit element years by the station's calendar rule (80..99 are 19xx).
int fullYear(int twoDigitYear);

// Day number of 00:00 UTC on 1 January of a full year (Gregorian calendar).
double baseDayNumber(int year);

// Day number of an element set's epoch (epoch day 1.0 = 1 January 00:00).
double epochDayNumber(int twoDigitYear, double epochDay);

double dayNumberFromCalendarTime(std::int64_t seconds);
double dayNumberFromSystemTime(const SkorvalSystemTime& utc);

// Whole seconds, truncated; held within the unsigned 32-bit range of the
// interface (1970 to 2106).
std::uint32_t calendarTimeFromDayNumber(double dayNumber);

bool isLeapYear(int year);

} // namespace skorval
