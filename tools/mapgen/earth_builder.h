#pragma once
// Builds EARTH.RAS for the simulator: the surface type at 1/20 degree from the
// land grid, land ice on Antarctica and the Greenland ice sheet, and a
// climatological surface temperature at 1/2 degree.
//
// The temperature is a model, not a measurement: zonal means over sea and land,
// land growing colder and its seasons wider with distance from the sea, and the
// ice sheets much colder inland. It is meant to give pictures whose temperatures
// are plausible to a forecaster, not a climatology.
//
// Thread: mapgen's main thread.

#include "earth_raster.h"
#include "land_grid.h"

namespace mapgen {

satviews::EarthRaster buildEarthRaster(const LandGrid& land);

} // namespace mapgen
