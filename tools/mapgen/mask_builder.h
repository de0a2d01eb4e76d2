#pragma once
// Renders the land mask of a view: every picture pixel that looks at land (lakes
// count as water) is set.
//
// Thread: mapgen's main thread.

#include "land_grid.h"
#include "orl_mask.h"
#include "sat_view.h"

namespace mapgen {

OrlMask renderMask(const satviews::PictureProjection& view, const LandGrid& land);

} // namespace mapgen
