/*
 * Checks the Elements dialog's fields against fixed ranges, turns a combined epoch (year × 1000 +
 * day of year) into a calendar line and an age in days, and gives the selection grid's scroll
 * range. epochAgeDays first calls epochDateText to reject epochs that are not a date, then
 * measures from the day-number helpers; epochAgeText only formats that age.
 */
#include "elements_form.h"

#include "day_number.h"
#include "element_record.h"

#include <cmath>
#include <cstdio>

namespace skorval {

namespace {

bool within(double v, double lo, double hi) {
    return v >= lo && v <= hi; // false for NaN
}

} // namespace

bool elementsFormInRange(const ElementsForm& f) {
    return f.name.size() <= 8 && f.catalogueNumber <= kMaxCatalogueNumber &&
           within(f.epoch, 0, 99367) && within(f.inclinationDeg, 0, 180) &&
           within(f.ascendingNodeDeg, 0, 360) && within(f.eccentricity, 0, 1) &&
           within(f.argPerigeeDeg, 0, 360) && within(f.meanAnomalyDeg, 0, 360) &&
           within(f.meanMotionRevPerDay, 0, 20) && within(f.decayRevPerDay2, -0.1, 0.1);
}

std::string epochDateText(double epoch) {
    if (!within(epoch, 0, 99999.999999))
        return {};
    const int whole = static_cast<int>(epoch);
    const int year = fullYear(whole / 1000);
    int day = whole % 1000;
    const int monthDays[12] = {31, isLeapYear(year) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30,
                               31};
    // Walks the months, taking each month's length off the day. For 95060.5 in a non-leap year: 60
    // − 31 = 29, and 29 > 28, so 29 − 28 = 1 in month index 2, giving "01/03"; in a leap year 29 ≤
    // 29 stops at 29/02.
    int month = 0;
    while (month < 12 && day > monthDays[month])
        day -= monthDays[month++];
    // A day past the year's last day (366 in a non-leap year) runs through all twelve months.
    if (month == 12)
        return {};
    double hours = (epoch - whole) * 24.0;
    const int hour = static_cast<int>(hours);
    const double minutes = (hours - hour) * 60.0;
    const int minute = static_cast<int>(minutes);
    const double seconds = (minutes - minute) * 60.0;
    char text[64];
    std::snprintf(text, sizeof(text), "%02d/%02d/%04d %02d:%02d:%05.2lf", day, month + 1, year,
                  hour, minute, seconds);
    return text;
}

std::optional<double> epochAgeDays(double epoch, std::int64_t now) {
    if (epochDateText(epoch).empty())
        return std::nullopt;
    const int whole = static_cast<int>(epoch);
    // Splits 95060.5 into the two-digit year 95 and the day with its fraction, 60.5.
    const double epochDay = epochDayNumber(whole / 1000, epoch - 1000.0 * (whole / 1000));
    return dayNumberFromCalendarTime(now) - epochDay;
}

std::string epochAgeText(double epoch, std::int64_t now) {
    const std::optional<double> age = epochAgeDays(epoch, now);
    if (!age)
        return {};
    char text[48];
    std::snprintf(text, sizeof(text), "%.1lf days old", *age);
    return text;
}

int selectionScrollMaximum(int entryCount) {
    // Six rows of four fit; 25 entries need a seventh row, so (25 − 21) / 4 = 1, and 29 entries
    // give 2.
    return entryCount > 24 ? (entryCount - 21) / 4 : -1;
}

} // namespace skorval
