#pragma once
// Finding and loading the Earth raster (EARTH.RAS) that the Earth pictures are
// painted from: the station directory first (where the programs keep their data
// files, seeded from the product data), then the product data directory itself.
// A raster is loaded once per process and shared by every picture.
//
// Thread: safe to call from any thread.

#include "earth_raster.h"

#include <memory>
#include <string>

namespace synth {

constexpr const char* kEarthRasterName = "EARTH.RAS";

// Where EARTH.RAS is, or empty when neither place has it.
std::string findEarthRaster();

// The raster at path (or at findEarthRaster() when path is empty); null with the
// reason in why when it is missing or unreadable.
std::shared_ptr<const satviews::EarthRaster> loadEarthRaster(const std::string& path,
                                                             std::string* why = nullptr);

} // namespace synth
