#pragma once
// Temperature slices: a palette that paints bands of temperature in bright
// colours over the grey picture, so cloud-top and surface temperatures can be
// read at a glance. Twelve slices, either the standard bands (below -60 C, then
// -60, -10, 0, 5 ... 40 C and up) or twelve equal steps of a user range (or of
// the range the picture's histogram spans). The animation view has its own
// stepped variant: one to eight steps of a range, coldest first.
//
// Thread: user-interface thread (the settings are program-wide).

#include "colour_table.h"

#include <array>
#include <cstdint>
#include <functional>

namespace imaging {

inline constexpr int kSlices = 12;

struct SliceColour {
    int red;
    int green;
    int blue;
};

inline constexpr std::array<SliceColour, kSlices> kSliceColours{{
    {255, 255, 255},
    {255, 191, 223},
    {255, 0, 191},
    {63, 63, 255},
    {0, 191, 63},
    {127, 255, 63},
    {255, 255, 0},
    {255, 191, 0},
    {255, 127, 0},
    {255, 63, 0},
    {191, 0, 0},
    {0, 0, 0},
}};

// Lower edges of the standard slices in kelvin; the last entry closes slice 11.
inline constexpr std::array<int, kSlices + 1> kStandardSliceK{0,   213, 263, 273, 278, 283, 288,
                                                              293, 298, 303, 308, 313, 400};

// Shared by every view during a run of the program; not stored.
struct SliceSettings {
    bool userRange = false;
    bool autoRange = false;
    int minC = 0;
    int maxC = 0;
};
SliceSettings& sliceSettings();

// Minimum -100..35, maximum at least 15 above it and at most 50.
void applySliceRangeLimits(SliceSettings& settings);

// A level's temperature in whole degrees, Fahrenheit when asked, or 1000 for none.
using LevelTemperature = std::function<int(int level, bool fahrenheit)>;

struct SliceKey {
    // The first level painted in each slice, -1 when none is.
    std::array<int, kSlices> keyLevel{};
    // Lower edge of each slice in the display unit, and the top of the last.
    std::array<int, kSlices + 1> bounds{};
};

// The slice palette: the table is reset to grey, then every level whose
// temperature lies in a slice takes the slice's colour (transition flags kept)
// and the table's colour is switched on. With auto range the range is first
// taken from the histogram: the levels holding the coldest and warmest 0.2 % of
// the pixels (high values are cold), and the settings become a user range.
SliceKey buildSlicePalette(CColourTable& table, const LevelTemperature& temperature,
                           const std::array<std::uint32_t, 256>& histogram,
                           std::uint32_t pixelCount, SliceSettings& settings, bool fahrenheit);

// Degrees C to the unit the dialogs show (floor(C * 1.8 + 32.5) for F), and back
// (floor((F - 32) / 1.8 + 0.5)).
int dialogDegrees(int celsius, bool fahrenheit);
int celsiusFromDialog(int shown, bool fahrenheit);

// --- the animation view's stepped slice ------------------------------------------
inline constexpr int kMaxSliceSteps = 8;
// Colour of step s (coldest first) of a slice of the given number of steps.
SliceColour stepColour(int steps, int step);
// Levels whose kelvin temperature lies in [minC, maxC) (in C) take the colour of
// their step; kelvinOf gives -1000 for none. Returns the number of levels painted.
int applySteppedSlice(CColourTable& table, const std::function<int(int level)>& kelvinOf, int minC,
                      int maxC, int steps);
// The label range "%d - %d" of step b in degrees C.
std::pair<int, int> stepRange(int minC, int maxC, int steps, int step);

} // namespace imaging
