/*
 * Paints temperature bands over the grey picture through a CColourTable, using the program-wide
 * settings from sliceSettings(). buildSlicePalette resets the table and may first replace the
 * range with one taken from the histogram. It then computes thirteen slice edges, colours each
 * level whose temperature falls between two edges, and returns the first level painted in each
 * slice for the key. The animation view's stepped slice instead maps each level's kelvin value
 * into one to eight equal steps. stepColour picks each step's colour and stepRange gives the
 * matching label range.
 */
#include "temperature_slice.h"

#include <algorithm>
#include <cmath>

namespace imaging {

namespace {

// The whole-number offset means 273 K reads as 0 C and 213 K as -60 C.
constexpr int kKelvinOffset = 273;
// Any temperature at or above this value marks a level with no temperature.
constexpr int kNoTemperatureMark = 1000;

// Integer division truncates toward zero: 1 C gives 9 / 5 + 32 = 33, while -1 C gives -9 / 5 + 32
// = 31.
int toFahrenheit(int celsius) {
    return (celsius * 9) / 5 + 32;
}

// The palette of the stepped slice, indexed by the step table below.
constexpr std::array<SliceColour, 9> kStepPalette{{
    {0, 0, 0},
    {0, 127, 127},
    {0, 191, 63},
    {127, 255, 63},
    {255, 255, 0},
    {255, 191, 0},
    {255, 127, 0},
    {255, 0, 0},
    {159, 0, 0},
}};

// Colour indices per step count, coldest step first: fewer steps use the
// warmer middle of the scale.
constexpr std::array<std::array<int, kMaxSliceSteps>, kMaxSliceSteps> kStepIndices{{
    {7},
    {7, 6},
    {7, 6, 4},
    {8, 7, 6, 4},
    {8, 7, 6, 4, 3},
    {8, 7, 6, 4, 3, 2},
    {8, 7, 6, 5, 4, 3, 2},
    {8, 7, 6, 5, 4, 3, 2, 1},
}};

} // namespace

// A function-local static, built on first use and shared by every caller for the rest of the run.
SliceSettings& sliceSettings() {
    static SliceSettings settings;
    return settings;
}

// minC is clamped first so that maxC can be measured from it. For example, minC 40 with maxC 20
// gives minC 35 and maxC max(20, 50) = 50. minC -120 with maxC -90 gives -100 and -85.
void applySliceRangeLimits(SliceSettings& s) {
    s.minC = std::clamp(s.minC, -100, 35);
    s.maxC = std::max(s.maxC, s.minC + 15);
    s.maxC = std::min(s.maxC, 50);
}

SliceKey buildSlicePalette(CColourTable& table, const LevelTemperature& temperature,
                           const std::array<std::uint32_t, 256>& histogram,
                           std::uint32_t pixelCount, SliceSettings& settings, bool fahrenheit) {
    table.reset();
    if (settings.autoRange) {
        // The tail is 0.2 % of the pixels; 100000 pixels give 200. Below 500 pixels the tail is 0,
        // neither loop runs, and the range spans levels 0..255.
        const std::uint32_t tail = pixelCount / 500;
        std::uint64_t sum = 0;
        int i = 0;
        // i ends one past the last level summed, and never beyond 254.
        while (sum < tail && i < 254)
            sum += histogram[static_cast<std::size_t>(i++)];
        sum = 0;
        int j = 255;
        // The scan from the top stops above i + 1, so j never crosses the warm end.
        while (sum < tail && j > i + 1)
            sum += histogram[static_cast<std::size_t>(j--)];
        // High values are cold: the warm end of the range is the low levels.
        settings.minC = temperature(j, false);
        settings.maxC = temperature(i, false);
        // Setting userRange here makes the bounds below use the range just found, and the limits
        // then clamp it.
        settings.userRange = true;
        applySliceRangeLimits(settings);
    }

    SliceKey key;
    // -1 marks a slice that no level falls into.
    key.keyLevel.fill(-1);
    for (int k = 0; k <= kSlices; ++k) {
        int b = 0;
        if (settings.userRange) {
            // The edges are spread in integer Celsius before any conversion. minC -60 and maxC 30
            // give edge 1 = -60 + 90 / 12 = -53, then 33 F when Fahrenheit is shown.
            b = settings.minC + (k * (settings.maxC - settings.minC)) / kSlices;
            if (fahrenheit)
                b = toFahrenheit(b);
        } else {
            // The standard edges run from 0 K to 400 K, so the first edge is -273 C and the last
            // is 127 C.
            b = kStandardSliceK[static_cast<std::size_t>(k)] - kKelvinOffset;
            if (fahrenheit)
                b = toFahrenheit(b);
        }
        key.bounds[static_cast<std::size_t>(k)] = b;
    }
    for (int level = 0; level < 256; ++level) {
        const int t = temperature(level, fahrenheit);
        if (t >= kNoTemperatureMark)
            continue;
        // Each slice is half-open, [bounds[s], bounds[s + 1]). Levels below bounds[0] or at or
        // above bounds[12] keep the grey of the reset table.
        for (int s = 0; s < kSlices; ++s) {
            if (key.bounds[static_cast<std::size_t>(s)] <= t &&
                t < key.bounds[static_cast<std::size_t>(s + 1)]) {
                const SliceColour& c = kSliceColours[static_cast<std::size_t>(s)];
                table.setColour(level, c.red, c.green, c.blue);
                // Levels are visited from 0 upward, so the key keeps the lowest level of each
                // slice.
                if (key.keyLevel[static_cast<std::size_t>(s)] < 0)
                    key.keyLevel[static_cast<std::size_t>(s)] = level;
            }
        }
    }
    // The colours only take effect once the table's colour is switched on, after every level is
    // painted.
    table.setColourOn(true);
    return key;
}

int dialogDegrees(int celsius, bool fahrenheit) {
    // Adding 32.5 before flooring rounds half up: 21 C gives floor(70.3) = 70 F.
    return fahrenheit ? static_cast<int>(std::floor(celsius * 1.8 + 32.5)) : celsius;
}

int celsiusFromDialog(int shown, bool fahrenheit) {
    // 70 F gives floor(38 / 1.8 + 0.5) = floor(21.6) = 21 C, so this example round-trips.
    return fahrenheit ? static_cast<int>(std::floor((shown - 32) / 1.8 + 0.5)) : shown;
}

SliceColour stepColour(int steps, int step) {
    // Both clamps keep the indices inside kStepIndices and its row. For example, steps 3 and step
    // 0 give index 7, which is red.
    steps = std::clamp(steps, 1, kMaxSliceSteps);
    step = std::clamp(step, 0, steps - 1);
    return kStepPalette[static_cast<std::size_t>(
        kStepIndices[static_cast<std::size_t>(steps - 1)][static_cast<std::size_t>(step)])];
}

int applySteppedSlice(CColourTable& table, const std::function<int(int level)>& kelvinOf, int minC,
                      int maxC, int steps) {
    steps = std::clamp(steps, 1, kMaxSliceSteps);
    // An empty or inverted range paints nothing and also keeps the step division from dividing by
    // zero.
    if (maxC <= minC)
        return 0;
    int painted = 0;
    for (int level = 0; level < 256; ++level) {
        const int kelvin = kelvinOf(level);
        if (kelvin <= -1000)
            continue;
        const int c = kelvin - kKelvinOffset;
        if (c < minC || c >= maxC)
            continue;
        // c is always below maxC, so the step is at most steps - 1. With minC -60, maxC 0, steps 3
        // and c = -40, the step is 20 * 3 / 60 = 1.
        const int step = ((c - minC) * steps) / (maxC - minC);
        const SliceColour colour = stepColour(steps, step);
        table.setColour(level, colour.red, colour.green, colour.blue);
        ++painted;
    }
    return painted;
}

std::pair<int, int> stepRange(int minC, int maxC, int steps, int step) {
    steps = std::clamp(steps, 1, kMaxSliceSteps);
    // With minC -60, maxC 0 and steps 3, the labels read -60..-40, -39..-20 and -19..0. Raising
    // each low edge after the first one stops neighbouring labels from sharing a degree.
    int low = minC + ((maxC - minC) * step) / steps;
    if (step > 0)
        ++low;
    const int high = minC + ((maxC - minC) * (step + 1)) / steps;
    return {low, high};
}

} // namespace imaging
