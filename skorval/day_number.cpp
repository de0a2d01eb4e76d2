#include "day_number.h"

#include "platform/calendar.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace skorval {

int fullYear(int twoDigitYear) {
    return platform::calendar::fullYear(twoDigitYear);
}

bool isLeapYear(int year) {
    return platform::calendar::isLeapYear(year);
}

using platform::calendar::daysFromCivil;

double baseDayNumber(int year) {
    return kDayNumber1970 + static_cast<double>(daysFromCivil(year, 1, 1));
}

double epochDayNumber(int twoDigitYear, double epochDay) {
    return baseDayNumber(fullYear(twoDigitYear)) + epochDay - 1.0;
}

double dayNumberFromCalendarTime(std::int64_t seconds) {
    // Whole days and the second of the day are split first so that the fraction
    // keeps its full precision.
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    return kDayNumber1970 + static_cast<double>(days) + static_cast<double>(rest) / 86400.0;
}

double dayNumberFromSystemTime(const SkorvalSystemTime& utc) {
    const unsigned month = std::clamp<unsigned>(utc.month, 1, 12);
    const unsigned day = std::clamp<unsigned>(utc.day, 1, 31);
    const double seconds =
        utc.hour * 3600.0 + utc.minute * 60.0 + utc.second + utc.millisecond / 1000.0;
    return kDayNumber1970 + static_cast<double>(daysFromCivil(utc.year, month, day)) +
           seconds / 86400.0;
}

std::uint32_t calendarTimeFromDayNumber(double dayNumber) {
    // The reference is midnight UTC of 1 January 1980; the forward conversion is
    // UTC too, so a time survives the round trip whatever the local zone is.
    // A day number carries about 40 µs of rounding at today's dates; without the
    // allowance a time that came in as whole seconds would often go out a second
    // early.
    constexpr double kRoundingAllowanceSec = 1e-4;
    const double seconds = static_cast<double>(kCalendarTime1980) +
                           (dayNumber - kDayNumber1980) * 86400.0 + kRoundingAllowanceSec;
    if (!(seconds > 0.0))
        return 0;
    if (!(seconds < std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(seconds);
}

} // namespace skorval
