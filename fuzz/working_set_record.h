#pragma once
// A parsed element set as the database stores it (see
// ElementDatabase::storeWorkingSet), for the fuzz targets of the text readers.

#include "orbit_from_elements.h"
#include "skorval/working_set.h"

#include <algorithm>

namespace fuzzing {

inline int storeAndFollow(const skorval::WorkingSet& set) {
    if (set.catalogueNumber == 0 || set.catalogueNumber > 65535 || !set.isValidForStoring())
        return 0;
    SatElements record{};
    skorval::setRecordName(record, "FUZZ");
    record.catalogueNumber = static_cast<std::uint16_t>(set.catalogueNumber);
    skorval::splitEpoch(set.epoch, record);
    record.elementSet = static_cast<std::uint16_t>(std::min<std::uint32_t>(set.elementSet, 65535));
    record.inclinationDeg = set.inclinationDeg;
    record.ascendingNodeDeg = set.ascendingNodeDeg;
    record.eccentricity = set.eccentricity;
    record.argPerigeeDeg = set.argPerigeeDeg;
    record.meanAnomalyDeg = set.meanAnomalyDeg;
    record.meanMotionRevPerDay = set.meanMotionRevPerDay;
    record.decayRevPerDay2 = set.decayRevPerDay2;
    followOrbit(record);
    return 1;
}

} // namespace fuzzing
