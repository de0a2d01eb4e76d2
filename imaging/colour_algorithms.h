#pragma once
// The colour table commands that work from a picture's histogram: automatic
// land/sea colouring, equalisation and automatic limits, and the choice of the
// default palette for a picture that carries a land mask.

#include "colour_table.h"

#include <array>
#include <cstdint>
#include <string>

namespace imaging {

using Histogram = std::array<std::uint32_t, 256>;

// Which of the three channel palettes (settings PaletteIR, PaletteVIS,
// PaletteWV) suits a picture, by satellite type and picture name.
enum class PaletteChannel { None, Infrared, Visible, WaterVapour };
PaletteChannel defaultPaletteChannel(int satelliteType, const std::string& pictureName);

// Colours a picture without a land mask from its histogram: the darkest peak
// is taken for sea, shown in dark blues up to the valley above it, land runs
// from dark green to brown, then a ramp to grey and a grey ramp to near white
// for cloud. Sets the entries and flags; the caller applies the table.
void autoColour(CColourTable& table, const Histogram& histogram);

// A grey table that spreads the levels evenly over the picture's pixels.
// Nothing changes when the pixel count is 0. Flags are kept.
void equalize(CColourTable& table, const Histogram& histogram, std::uint32_t pixelCount);

struct GreyLimits {
    int lower = 0;
    int upper = 255;
};
// A grey ramp from the level below which 1 % of the pixels lie to the level
// above which 1 % lie; flags only at 0, the two limits and 255.
GreyLimits autoLimits(CColourTable& table, const Histogram& histogram, std::uint32_t pixelCount);

} // namespace imaging
