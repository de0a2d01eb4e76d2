// Temperature slices: the band edges of the standard and user slices, the range
// limits, auto range from the histogram, and the animation's stepped slice.

#include "imaging/temperature_slice.h"

#include <gtest/gtest.h>

using namespace imaging;

namespace {

// Level v is v - 150 degrees C (level 87 is -63 C, level 200 is 50 C), none above 240.
int testTemperature(int level, bool fahrenheit) {
    if (level > 240)
        return 1000;
    const int c = level - 150;
    return fahrenheit ? (c * 9) / 5 + 32 : c;
}

std::array<int, 3> rgb(const CColourTable& t, int level) {
    return {t[level].red, t[level].green, t[level].blue};
}

std::array<int, 3> sliceRgb(int s) {
    const SliceColour& c = kSliceColours[static_cast<std::size_t>(s)];
    return {c.red, c.green, c.blue};
}

} // namespace

TEST(TemperatureSlice, StandardBandEdges) {
    SliceSettings settings;
    CColourTable table;
    const std::array<std::uint32_t, 256> histogram{};
    const SliceKey key = buildSlicePalette(table, testTemperature, histogram, 0, settings, false);
    EXPECT_TRUE(table.colourOn());
    struct Edge {
        int celsius;
        int slice;
    };
    // Each lower edge belongs to its slice, the degree below to the one before.
    for (const Edge e : {Edge{-61, 0}, Edge{-60, 1}, Edge{-11, 1}, Edge{-10, 2}, Edge{-1, 2},
                         Edge{0, 3}, Edge{4, 3}, Edge{5, 4}, Edge{34, 9}, Edge{35, 10},
                         Edge{39, 10}, Edge{40, 11}, Edge{90, 11}}) {
        SCOPED_TRACE(e.celsius);
        EXPECT_EQ(rgb(table, e.celsius + 150), sliceRgb(e.slice));
    }
    // No temperature keeps the grey.
    EXPECT_EQ(rgb(table, 250), (std::array<int, 3>{250, 250, 250}));
    EXPECT_EQ(key.keyLevel[0], 0);
    EXPECT_EQ(key.keyLevel[1], 90);
    EXPECT_EQ(key.keyLevel[11], 190);
    EXPECT_EQ(key.bounds[1], -60);
    EXPECT_EQ(key.bounds[12], 127);

    // In Fahrenheit the edges move with the unit: -10 C is 14 F.
    const SliceKey f = buildSlicePalette(table, testTemperature, histogram, 0, settings, true);
    EXPECT_EQ(f.bounds[2], 14);
    EXPECT_EQ(rgb(table, 140), sliceRgb(2));
    EXPECT_EQ(rgb(table, 139), sliceRgb(1));
}

TEST(TemperatureSlice, UserRangeAndEmptySlices) {
    SliceSettings settings;
    settings.userRange = true;
    settings.minC = -40;
    settings.maxC = 20; // five degrees a slice
    CColourTable table;
    const std::array<std::uint32_t, 256> histogram{};
    // Only levels up to -38 C have temperatures: slices above hold no level.
    const SliceKey key = buildSlicePalette(
        table, [](int level, bool) { return level <= 112 ? level - 150 : 1000; }, histogram, 0,
        settings, false);
    EXPECT_EQ(key.bounds[1], -35);
    EXPECT_EQ(rgb(table, 110), sliceRgb(0));
    EXPECT_EQ(rgb(table, 109), (std::array<int, 3>{109, 109, 109}));
    EXPECT_EQ(key.keyLevel[0], 110);
    EXPECT_EQ(key.keyLevel[1], -1);
}

TEST(TemperatureSlice, RangeLimits) {
    struct Case {
        int min, max, wantMin, wantMax;
    };
    for (const Case c :
         {Case{20, 25, 20, 35}, Case{40, 45, 35, 50}, Case{-150, 0, -100, 0}, Case{0, 80, 0, 50}}) {
        SliceSettings s;
        s.minC = c.min;
        s.maxC = c.max;
        applySliceRangeLimits(s);
        EXPECT_EQ(s.minC, c.wantMin);
        EXPECT_EQ(s.maxC, c.wantMax);
    }
}

TEST(TemperatureSlice, AutoRangeFromTheHistogram) {
    // Pixels on levels 100..160; as on the air, high levels are cold.
    std::array<std::uint32_t, 256> histogram{};
    for (int v = 100; v <= 160; ++v)
        histogram[static_cast<std::size_t>(v)] = 1000;
    auto coldHigh = [](int level, bool) { return 50 - level / 2; };
    SliceSettings settings;
    settings.autoRange = true;
    CColourTable table;
    // 0.2 % of 61000 is 122 pixels: the range stops one level inside each end.
    buildSlicePalette(table, coldHigh, histogram, 61000, settings, true);
    EXPECT_TRUE(settings.userRange);
    EXPECT_EQ(settings.minC, coldHigh(159, false));
    EXPECT_EQ(settings.maxC, coldHigh(101, false));
}

TEST(TemperatureSlice, DialogDegrees) {
    EXPECT_EQ(dialogDegrees(0, true), 32);
    EXPECT_EQ(dialogDegrees(-40, true), -40);
    EXPECT_EQ(dialogDegrees(-40, false), -40);
    for (int c = -100; c <= 120; ++c)
        EXPECT_EQ(celsiusFromDialog(dialogDegrees(c, true), true), c);
}

TEST(TemperatureSlice, SteppedSlice) {
    CColourTable table;
    // Kelvin of level v: v + 100, so 0 C is level 173; none below level 10.
    auto kelvin = [](int level) { return level < 10 ? -1000 : level + 100; };
    const int painted = applySteppedSlice(table, kelvin, -35, -10, 4);
    EXPECT_EQ(painted, 25);
    // -35 C (level 138) is the coldest step, -11 C (level 162) the warmest; -10 C is out.
    const SliceColour cold = stepColour(4, 0);
    const SliceColour warm = stepColour(4, 3);
    EXPECT_EQ(rgb(table, 138), (std::array<int, 3>{cold.red, cold.green, cold.blue}));
    EXPECT_EQ(rgb(table, 162), (std::array<int, 3>{warm.red, warm.green, warm.blue}));
    EXPECT_EQ(rgb(table, 163), (std::array<int, 3>{163, 163, 163}));
    EXPECT_EQ(rgb(table, 137), (std::array<int, 3>{137, 137, 137}));
    EXPECT_EQ((std::array<int, 3>{cold.red, cold.green, cold.blue}),
              (std::array<int, 3>{159, 0, 0}));
    EXPECT_EQ(stepRange(-35, -10, 4, 0), (std::pair<int, int>{-35, -29}));
    EXPECT_EQ(stepRange(-35, -10, 4, 1), (std::pair<int, int>{-28, -23}));
    EXPECT_EQ(applySteppedSlice(table, kelvin, 0, 0, 3), 0);
}
