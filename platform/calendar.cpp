/*
 * Civil-date arithmetic on the proleptic Gregorian calendar, counted from 1970-01-01 UTC.
 * daysFromCivil gives the day count, utcCalendarTime scales it to seconds, and the calendar's
 * bounds and the 32-bit field conversion build on those seconds.
 */
#include "calendar.h"

#include <algorithm>
#include <limits>

namespace platform::calendar {

int daysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    // Out-of-range months give 0, which makes isValidDate reject them since day must be at least
    // 1.
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool isValidDate(int year, int month, int day) {
    return year >= kFirstYear && year <= kLastYear && day >= 1 && day <= daysInMonth(year, month);
}

std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    // Counted from 1 March so that the leap day falls at the end of the
    // counting year; eras of 400 years repeat exactly.
    year -= month <= 2;
    // Floor division for negative years: year -1 gives era -1, not 0.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    // Months are indexed from March, so 1 March gives 0 and 1 January (index 10) gives (1530 + 2)
    // / 5 = 306.
    const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1970-01-01 comes out as 0: year 1969, era 4, yoe 369, doe 135080, and 4 * 146097 + 135080 -
    // 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

CalendarTime utcCalendarTime(int year, int month, int day, int hour, int minute, int second) {
    return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
           hour * 3600 + minute * 60 + second;
}

CalendarTime earliestUtc() {
    return utcCalendarTime(kFirstYear, 1, 1);
}

CalendarTime latestUtc() {
    return utcCalendarTime(kLastYear, 12, 31, 23, 59, 59);
}

std::uint32_t toWire32(CalendarTime seconds) {
    // Times before 1970 become 0; those past the unsigned range saturate at 4294967295.
    return static_cast<std::uint32_t>(
        std::clamp<CalendarTime>(seconds, 0, std::numeric_limits<std::uint32_t>::max()));
}

} // namespace platform::calendar
