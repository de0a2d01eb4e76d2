#pragma once
// The start-up picture HALVEX.SPB: an 8-bit bitmap of the Earth as Meteosat sees
// it, painted from the Earth raster, beside the program's name.
//
// Thread: mapgen's main thread; needs a QGuiApplication for the lettering.

#include "earth_raster.h"

#include <QImage>

#include <cstdint>
#include <vector>

namespace mapgen {

QImage renderSplash(const satviews::EarthRaster& earth);
// The picture as an 8-bit bitmap with a fixed colour cube and grey ramp.
std::vector<std::uint8_t> encodeSplash(const QImage& picture);

} // namespace mapgen
