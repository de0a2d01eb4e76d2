#pragma once
// The suite's calendar: the one rule for two-digit years, the span of dates the
// programs accept, and the civil-date arithmetic that the orbit library, the
// polar grid, the schedules and the file headers share.
//
// Two-digit years: 80 to 99 are 1980 to 1999, 00 to 79 are 2000 to 2079. No
// picture, schedule or element set of the station is older than 1980, so the
// century's window sits as late as it can and every file that holds two digits
// stays readable to the end of 2079.
//
// Calendar times are seconds since 1970-01-01 00:00 UTC, held in 64 bits. Where
// a stored or exchanged field has only 32 bits, its bytes are read as unsigned,
// which keeps every value written before 2038 as it was and reaches 2106.
//
// Plain functions of their arguments; any thread.

#include <cstdint>

namespace platform::calendar {

using CalendarTime = std::int64_t;

constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2079;
constexpr int kTwoDigitPivot = 80;

// The full year of a two-digit year (values of 100 and more are full years
// already and pass through).
constexpr int fullYear(int year) {
    if (year < 0 || year >= 100)
        return year;
    return year < kTwoDigitPivot ? 2000 + year : 1900 + year;
}

// The two digits a file stores for a full year.
constexpr int twoDigitYear(int year) {
    return ((year % 100) + 100) % 100;
}

constexpr bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// month 1..12; 0 for a month out of range.
int daysInMonth(int year, int month);

// True for a date that exists and lies within kFirstYear..kLastYear.
bool isValidDate(int year, int month, int day);

// Days from 1970-01-01 to a civil date of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day);

// Seconds since 1970 of a UTC date and time (fields not range-checked).
CalendarTime utcCalendarTime(int year, int month, int day, int hour = 0, int minute = 0,
                             int second = 0);

// The first and last second of the calendar, in UTC.
CalendarTime earliestUtc();
CalendarTime latestUtc();

// A 32-bit calendar-time field: its bytes as unsigned seconds since 1970.
constexpr CalendarTime fromWire32(std::uint32_t bytes) {
    return static_cast<CalendarTime>(bytes);
}
constexpr CalendarTime fromWire32(std::int32_t bytes) {
    return static_cast<CalendarTime>(static_cast<std::uint32_t>(bytes));
}
// The field for a time, held within 1970..2106.
std::uint32_t toWire32(CalendarTime seconds);

} // namespace platform::calendar
