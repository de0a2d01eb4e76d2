/*
 * Backs the picture's element dialog without any window: a range table kept in ElementField order,
 * conversion between a picture's PolarElements and eight plain numbers, a range check and the
 * epoch shown as a calendar date. The epoch travels as year * 1000 + day of year and elementsFrom
 * splits it back.
 */
#include "polar_elements_form.h"

#include "platform/calendar.h"

#include <cmath>

namespace polar {

namespace {

// Indexed by the ElementField value, so the rows must stay in enum order; both bounds are
// inclusive.
constexpr ElementFieldRange kRanges[kElementFieldCount] = {
    {"Epoch Time", 1, 99367}, {"Inclination", 0, 180},    {"RA of Node", 0, 360},
    {"Eccentricity", 0, 1},   {"Arg of Perigee", 0, 360}, {"Mean Anomaly", 0, 360},
    {"Mean Motion", 0, 20},   {"Decay Rate", -1, 1},
};

} // namespace

const ElementFieldRange& elementFieldRange(ElementField field) {
    return kRanges[static_cast<int>(field)];
}

ElementValues elementValuesOf(const PolarPicture& picture) {
    if (!picture.elementsPresent())
        return {95001.0, 98.0, 0, 0, 0, 0, 14.0, 0};
    const PolarElements& e = picture.elements();
    // Year 95 with day 1.5 gives epoch 95001.5.
    return {e.epochYear * 1000.0 + e.epochDay,
            e.inclinationDeg,
            e.ascendingNodeDeg,
            e.eccentricity,
            e.argPerigeeDeg,
            e.meanAnomalyDeg,
            e.meanMotionRevPerDay,
            e.decayRevPerDay2};
}

std::optional<ElementField> firstFieldOutOfRange(const ElementValues& values) {
    for (int f = 0; f < kElementFieldCount; ++f) {
        const double v = values[static_cast<std::size_t>(f)];
        // Written as a negated in-range test so that a NaN, which fails every comparison, is also
        // reported.
        if (!(v >= kRanges[f].low && v <= kRanges[f].high))
            return static_cast<ElementField>(f);
    }
    return std::nullopt;
}

PolarElements elementsFrom(const ElementValues& v) {
    PolarElements e;
    // floor keeps the year whole: 95001.5 / 1000 floors to 95, which leaves day 1.5.
    e.epochYear = static_cast<int>(std::floor(v[0] / 1000.0));
    e.epochDay = v[0] - 1000.0 * e.epochYear;
    e.inclinationDeg = v[1];
    e.ascendingNodeDeg = v[2];
    e.eccentricity = v[3];
    e.argPerigeeDeg = v[4];
    e.meanAnomalyDeg = v[5];
    e.meanMotionRevPerDay = v[6];
    e.decayRevPerDay2 = v[7];
    return e;
}

QString epochDateText(double epoch) {
    // Rejects negative values, NaN and epochs of six or more digits before any integer conversion.
    if (!(epoch >= 0 && epoch < 100000))
        return {};
    const int whole = static_cast<int>(std::floor(epoch));
    const int twoDigits = whole / 1000;
    const int year = platform::calendar::fullYear(twoDigits);
    int day = whole % 1000;
    const int monthDays[12] = {
        31, platform::calendar::isLeapYear(year) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int month = 0;
    // Months are taken off until the day fits: day 60 gives 29/02 in a leap year and 01/03
    // otherwise.
    while (month < 12 && day > monthDays[month])
        day -= monthDays[month++];
    // Reached when the day runs past December, for example day 366 of a common year.
    if (month >= 12 || day >= 32)
        return {};
    // The fraction of the day becomes hours, then minutes, then seconds: a fraction of .75 gives
    // 18:00:00.00.
    const double hours = (epoch - whole) * 24.0;
    const int hour = static_cast<int>(hours);
    const double minutes = (hours - hour) * 60.0;
    const int minute = static_cast<int>(minutes);
    const double seconds = (minutes - minute) * 60.0;
    return QString::asprintf("%02d/%02d/%04d %02d:%02d:%05.2f", day, month + 1, year, hour, minute,
                             seconds);
}

} // namespace polar
