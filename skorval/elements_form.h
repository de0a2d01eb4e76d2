#pragma once
// The fields of the "Elements" dialog and the window-free parts of it and of the
// "Select Satellite " grid: field ranges, the epoch's calendar line, the grid's
// scroll range.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace skorval {

// The fields of the "Elements" dialog; the epoch is year × 1000 + day of year.
struct ElementsForm {
    std::string name;
    std::uint32_t catalogueNumber = 0;
    double epoch = 95001.0;
    double inclinationDeg = 99.0;
    double ascendingNodeDeg = 0.0;
    double eccentricity = 0.0;
    double argPerigeeDeg = 0.0;
    double meanAnomalyDeg = 0.0;
    double meanMotionRevPerDay = 14.0;
    double decayRevPerDay2 = 0.0;
};

enum class ElementsMode { New, Edit };

// Checks a form when the user presses OK: 0 lets the dialog close; a message
// number (1032..1034) is shown and the dialog stays; kFieldOutOfRange means a
// field lies outside its range.
constexpr int kFieldOutOfRange = -1;
using ElementsValidator = std::function<int(const ElementsForm&)>;

// Whether every field lies in the range the Elements dialog enforces.
bool elementsFormInRange(const ElementsForm& form);

// The epoch as "dd/mm/yyyy hh:mm:ss.ss" (UTC), or "" when its day lies beyond the
// end of its year.
std::string epochDateText(double epoch);

// How many days before now (calendar time) the epoch lies, or nothing when the
// epoch is not a date. Old sets predict poorly, the more so under a decay term.
std::optional<double> epochAgeDays(double epoch, std::int64_t now);
// The age as the dialogs and lists show it, "12.3 days old", or "".
std::string epochAgeText(double epoch, std::int64_t now);

// The selection grid shows 24 names, 4 to a row. With more entries it scrolls by
// rows from 0 to this; with 24 or fewer the scroll bar is off (-1).
int selectionScrollMaximum(int entryCount);

} // namespace skorval
