/*
 * Tests the polar infrared model by feeding its simulated wedge, thermistor, back-scan and space
 * greys through a calibration rebuilt in the test. The test then checks that the scene greys it
 * produces read back near their temperatures. calibrate builds the grey-to-kelvin lookup for one
 * picture half. The tests check the table properties that calibrate relies on.
 */
#include "apt_ir_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

using namespace satviews::apt;

namespace {

// The infrared calibration of a picture half, from the wedge means onward, as the
// polar document performs it: linearise on the wedges, find the black body's and
// the space view's indices, interpolate, look the index up.
struct HalfCalibration {
    // Kelvin for each grey value; greys above the space grey stay 0.
    std::array<int, 256> kelvin{};
};

HalfCalibration calibrate(int channel, int prtStep) {
    const int group = channelGroup(channel);
    const auto temps = temperatureTable(group);
    const auto pos = positionTable(group);
    // Slots 0-7 hold the wedges, 8 zero modulation, 9-12 the thermistor and 14 the back-scan; 13
    // and 15 stay 0.
    std::array<int, 16> v{};
    std::copy(kWedgeGrey.begin(), kWedgeGrey.end(), v.begin());
    v[8] = kZeroModulationGrey;
    v[9] = v[10] = v[11] = v[12] = thermistorGrey(prtStep);
    v[14] = backscanGrey(channel, prtStep);
    const int m = spaceGrey(channel);

    std::array<int, 256> q{};
    for (int g = 0; g < 256; ++g)
        q[g] = linearLevel(g);
    // Integer mean of the four thermistor greys.
    const int p = (v[9] + v[10] + v[11] + v[12]) / 4;
    // The linearised level divided by 15 recovers the thermistor step (see the first test), which
    // picks a position entry counted from 277.
    const int b = pos[277 + q[p] / 15];
    const int r = group == 0 ? pos[240] : pos[150];
    const int qb = q[v[14]];
    const int qr = q[m];
    HalfCalibration half;
    // Greys from 0 up to the space grey get a temperature.
    for (int g = 0; g <= m; ++g) {
        // Interpolates the table index linearly between the back-scan level (index b) and the
        // space level (index r) in integer arithmetic. The result is clamped to entries 1-98.
        const int c = std::clamp(b + (r - b) * (q[g] - qb) / (qr - qb), 1, 98);
        half.kelvin[g] = temps[c];
    }
    return half;
}

TEST(AptIrModel, ThermistorGreysReadBackAsTheirStep) {
    for (int j = 0; j < kPrtSteps; ++j)
        EXPECT_EQ(linearLevel(thermistorGrey(j)) / 15, j);
    EXPECT_LT(kBlackbodyEntry + kPrtSteps - 1, kPositionEntries);
    EXPECT_NEAR(blackbodyTemperatureK(kTypicalPrtStep), 290.0, 1.5);
}

// Zero modulation linearises to 0 and wedge w to 100 (w + 1), that is 100 to 800.
TEST(AptIrModel, WedgesLineariseToTheirLevels) {
    EXPECT_EQ(linearLevel(kZeroModulationGrey), 0);
    for (int w = 0; w < 8; ++w)
        EXPECT_EQ(linearLevel(kWedgeGrey[w]), 100 * (w + 1));
}

TEST(AptIrModel, TablesAreMonotonicAndPhysical) {
    for (int group : {0, 1}) {
        const auto t = temperatureTable(group);
        for (int i = 1; i < kTemperatureEntries; ++i)
            EXPECT_LE(t[i], t[i - 1]) << group << " " << i;
        // Index 1 is the warm end and index 98 the cold end.
        EXPECT_GT(t[1], 325);
        EXPECT_LT(t[98], group == 0 ? 275 : 190);
    }
}

TEST(AptIrModel, ChannelFourScenesReadBackWithinTwoKelvin) {
    // Covers a low, the typical and a high thermistor step.
    for (int j : {4, kTypicalPrtStep, 38}) {
        const auto half = calibrate(4, j);
        for (int kelvin = 205; kelvin <= 325; ++kelvin) {
            const int grey = sceneGrey(4, kelvin, j);
            EXPECT_LE(std::abs(half.kelvin[grey] - kelvin), 2) << "step " << j << " " << kelvin;
        }
    }
}

// Channels 3 and 5 are checked over narrower ranges only.
TEST(AptIrModel, ChannelThreeAndFiveReadBackWhereTheirPhysicsAllows) {
    const auto ch3 = calibrate(3, kTypicalPrtStep);
    for (int kelvin = 280; kelvin <= 330; ++kelvin)
        EXPECT_LE(std::abs(ch3.kelvin[sceneGrey(3, kelvin, kTypicalPrtStep)] - kelvin), 2)
            << kelvin;
    const auto ch5 = calibrate(5, kTypicalPrtStep);
    for (int kelvin = 270; kelvin <= 310; ++kelvin)
        EXPECT_LE(std::abs(ch5.kelvin[sceneGrey(5, kelvin, kTypicalPrtStep)] - kelvin), 2)
            << kelvin;
}

TEST(AptIrModel, ColdIsBrightAndSpaceIsBrightest) {
    for (int channel : {3, 4, 5}) {
        EXPECT_GT(sceneGrey(channel, 220, kTypicalPrtStep),
                  sceneGrey(channel, 300, kTypicalPrtStep));
        EXPECT_GE(spaceGrey(channel), sceneGrey(channel, 180, kTypicalPrtStep));
    }
}

} // namespace
