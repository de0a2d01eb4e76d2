#pragma once
// The element set an import is assembling. Every field starts at a "not read"
// value and keeps it unless a valid value is read; a set replaces database slots
// only when every element was read.

#include <cstdint>
#include <functional>

namespace skorval {

struct WorkingSet {
    // 1..65535 for a real catalogue number; anything else matches no slot.
    std::uint32_t catalogueNumber = 0;
    double epoch = -1.0; // year × 1000 + day of year
    std::uint32_t elementSet = 0;
    double inclinationDeg = -1.0;
    double ascendingNodeDeg = -1.0;
    double eccentricity = -1.0;
    double argPerigeeDeg = -1.0;
    double meanAnomalyDeg = -1.0;
    double meanMotionRevPerDay = -1.0;
    double decayRevPerDay2 = 0.0;

    bool isValidForStoring() const {
        return epoch >= 0.0 && inclinationDeg >= 0.0 && ascendingNodeDeg >= 0.0 &&
               eccentricity >= 0.0 && argPerigeeDeg >= 0.0 && meanAnomalyDeg >= 0.0 &&
               meanMotionRevPerDay >= 1.0;
    }
};

// Stores a finished set into every slot that carries its catalogue number and
// returns the number of slots updated.
using StoreWorkingSet = std::function<int(const WorkingSet&)>;

} // namespace skorval
