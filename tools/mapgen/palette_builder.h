#pragma once
// The palettes shipped with the programs. over_ir.plt and over_vis.plt colour
// pictures with a land mask burnt in (bit 7 land, bits 0-6 half the picture
// value): sea blue and land green to brown under clear sky, cloud grey to white
// over both. grey.plt, rainbow.plt and cloudtop.plt are plain palettes for
// pictures without a mask; cloudtop.plt enhances the cold tops of a Meteosat
// infrared picture in 10-degree steps below -30 C.
//
// Thread: pure functions.

#include "palette_file.h"

#include <string>
#include <vector>

namespace mapgen {

struct NamedPalette {
    std::string fileName;
    Palette palette;
};

std::vector<NamedPalette> buildPalettes();

} // namespace mapgen
