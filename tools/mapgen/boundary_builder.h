#pragma once
// Builds the boundary map METEOSAT.MAP: coastlines, the large lakes and national
// borders of Europe, Africa and the Middle East as seen from Meteosat, simplified
// at the scale of the D sectors until they fit the 2800 segments the programs
// hold.
//
// Thread: mapgen's main thread.

#include "boundary_map.h"
#include "gmt_reader.h"

#include <vector>

namespace mapgen {

struct BoundarySummary {
    double coastToleranceSectorPixels = 0.0;
    std::size_t coastSegments = 0;
    std::size_t borderSegments = 0;
};

std::vector<BoundarySegment> buildBoundaryMap(const std::vector<GeoLine>& shorelines,
                                              const std::vector<GeoLine>& borders,
                                              BoundarySummary* summary);

} // namespace mapgen
