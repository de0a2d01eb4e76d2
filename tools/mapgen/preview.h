#pragma once
// Pictures of the generated data for a person to look at (PNG, written only when
// mapgen is asked for previews): every mask with the outlines of both maps drawn
// over it, the outline map at its three detail levels, the tracking maps, the
// Earth raster and the start-up picture.
//
// Thread: mapgen's main thread.

#include "boundary_map.h"
#include "earth_raster.h"
#include "orl_mask.h"
#include "outline_map.h"
#include "sat_view.h"
#include "tracking_map_builder.h"

#include <QImage>
#include <QString>

#include <vector>

namespace mapgen {

// The mask in blue and green, MAPDATA.MAP outlines in yellow and, for Meteosat
// views that show boundaries, METEOSAT.MAP segments in red.
QImage maskPreview(const OrlMask& mask, const satviews::PictureProjection& view,
                   const std::vector<OutlineLine>& outlines,
                   const std::vector<BoundarySegment>& boundaries, const char* pictureName);

// The outline map over a latitude/longitude box at one detail level.
QImage outlinePreview(const std::vector<OutlineLine>& outlines, int detail, double west,
                      double east, double south, double north, int pixelsPerDegree);

QImage indexedPreview(const IndexedPicture& picture);
QImage earthPreview(const satviews::EarthRaster& earth, int dayOfYear);

} // namespace mapgen
