#pragma once
// Builds the outline map MAPDATA.MAP from shorelines and borders: every vertex
// gets a detail level from the tolerance at which a simplification still keeps
// it, so that "Low", "Medium" and "High" show visibly coarser and finer lines.
//
// Thread: mapgen's main thread.

#include "gmt_reader.h"
#include "outline_map.h"

#include <vector>

namespace mapgen {

struct OutlineBudget {
    // Points in the whole map (every level).
    std::size_t totalPoints = 100000;
    // Tolerances of "Medium" and "Low" as multiples of the finest one.
    double mediumFactor = 2.5;
    double lowFactor = 6.0;
};

struct OutlineSummary {
    double finestToleranceKm = 0.0;
    std::size_t points = 0;
    std::size_t mediumPoints = 0;
    std::size_t lowPoints = 0;
    std::size_t lines = 0;
};

std::vector<OutlineLine> buildOutlineMap(const std::vector<GeoLine>& shorelines,
                                         const std::vector<GeoLine>& borders,
                                         const OutlineBudget& budget, OutlineSummary* summary);

} // namespace mapgen
