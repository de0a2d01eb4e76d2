#pragma once
// The program's settings turned into what the geostationary and polar
// receptions start with. halvex's reception windows and the headless station
// both start from here, so they receive alike.

#include "halvex_settings.h"

#include "geo/geo_reception_core.h"
#include "polar/polar_reception_core.h"

namespace app {

// Pictures go to saveDirectory; everything else comes from the settings. The
// port is shared when both receptions are set to the same port of the
// receiver interface (not to audio sources).
reception::GeoReceptionSettings geoSettingsFrom(const HalvexSettings& settings,
                                                const QString& saveDirectory);
polar::PolarReceptionSettings polarSettingsFrom(const HalvexSettings& settings,
                                                const QString& saveDirectory);

} // namespace app
