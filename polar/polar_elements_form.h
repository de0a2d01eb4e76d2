#pragma once
// The values of a polar picture's own "Elements" dialog: the element set of
// the picture as the user types it, the range each field must keep, and the
// epoch shown as a calendar date. Window-free, so the rules are tested alone.

#include "polar_picture.h"

#include <QString>

#include <array>
#include <optional>

namespace polar {

enum class ElementField {
    Epoch,
    Inclination,
    Node,
    Eccentricity,
    ArgPerigee,
    MeanAnomaly,
    MeanMotion,
    Decay,
};
inline constexpr int kElementFieldCount = 8;

struct ElementFieldRange {
    const char* label;
    double low;
    double high;
};
const ElementFieldRange& elementFieldRange(ElementField field);

// The fields as numbers; epoch is year * 1000 + day of year.
using ElementValues = std::array<double, kElementFieldCount>;

// The values a picture's set gives; without one, epoch 95001, inclination 98,
// mean motion 14 and zeros.
ElementValues elementValuesOf(const PolarPicture& picture);
// The first field outside its range, or none.
std::optional<ElementField> firstFieldOutOfRange(const ElementValues& values);
// The element set of valid values (epoch year and day split).
PolarElements elementsFrom(const ElementValues& values);

// "dd/mm/yyyy hh:mm:ss.ss" of an epoch (two-digit years below 80 are 20xx);
// empty when the day of the year lies beyond the year's end.
QString epochDateText(double epoch);

} // namespace polar
