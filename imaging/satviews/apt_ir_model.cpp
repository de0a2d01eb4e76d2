#include "apt_ir_model.h"

#include "planck.h"

#include <algorithm>
#include <cmath>

namespace satviews::apt {

namespace {

// The space view sits near the top of the linear scale and a 330 K scene near its
// foot, as the radiometer's counts place them.
constexpr double kSpaceLevel = 780.0;
constexpr double kHotLevel = 30.0;
constexpr double kHotKelvin = 330.0;

// Radiance per calibration index: group 1 in channel-4 units, group 0 so that
// index 1 is a 340 K scene in channel 3.
constexpr double kGroup1RadiancePerIndex = 1.7;
constexpr double kGroup0TopKelvin = 340.0;

int referenceChannel(int group) {
    return group == 0 ? 3 : 4;
}

double radiancePerIndex(int group) {
    if (group == 1)
        return kGroup1RadiancePerIndex;
    return planckRadianceWavenumber(channelWavenumber(3), kGroup0TopKelvin) / (kSpaceIndex - 1);
}

double radiance(int channel, double kelvin) {
    return planckRadianceWavenumber(channelWavenumber(channel), kelvin);
}

double indexTemperature(int group, double index) {
    return brightnessTemperatureWavenumber(channelWavenumber(referenceChannel(group)),
                                           (kSpaceIndex - index) * radiancePerIndex(group));
}

// The black body's index in group 1 falls by one every second thermometer step.
int group1BlackbodyIndex(int prtStep) {
    return 56 - prtStep / 2;
}

int blackbodyIndex(int group, int prtStep) {
    if (group == 1)
        return group1BlackbodyIndex(prtStep);
    const double l = radiance(3, blackbodyTemperatureK(prtStep));
    return static_cast<int>(std::lround(kSpaceIndex - l / radiancePerIndex(0)));
}

double channelGain(int channel) {
    return (kSpaceLevel - kHotLevel) / radiance(channel, kHotKelvin);
}

} // namespace

int linearLevel(int grey) {
    // Wedge 9 and wedges 1..8 carry the linear values 0, 100, ... 800.
    std::array<int, 9> levels{};
    levels[0] = kZeroModulationGrey;
    std::copy(kWedgeGrey.begin(), kWedgeGrey.end(), levels.begin() + 1);
    if (grey < levels[0])
        return 0;
    for (int k = 0; k < 8; ++k) {
        const int a = levels[k];
        const int b = levels[k + 1];
        if (a < b && grey >= a && grey < b)
            return 100 * k + (grey - a) * 100 / (b - a);
    }
    const int top = levels[8];
    if (top < 255)
        return 800 + (grey - top) * 200 / (255 - top);
    return 800;
}

int greyForLinearLevel(double level) {
    int best = 0;
    double bestError = 1e9;
    for (int g = 0; g < 256; ++g) {
        const double error = std::abs(linearLevel(g) - level);
        if (error < bestError) {
            bestError = error;
            best = g;
        }
    }
    return best;
}

double channelWavenumber(int channel) {
    switch (channel) {
    case 3:
        return 2670.0;
    case 5:
        return 837.0;
    default:
        return 927.0;
    }
}

int channelGroup(int channel) {
    return channel == 3 ? 0 : 1;
}

std::array<int, kTemperatureEntries> temperatureTable(int group) {
    int lowest = 1000;
    int highest = -1000;
    for (int j = 0; j < kPrtSteps; ++j) {
        lowest = std::min(lowest, blackbodyIndex(group, j));
        highest = std::max(highest, blackbodyIndex(group, j));
    }
    std::array<int, kTemperatureEntries> table{};
    for (int i = 0; i < kTemperatureEntries; ++i) {
        // The calibration truncates an index towards the black body's, so an index
        // below the black-body range stands for the half step beneath it and one
        // above the range for the half step above.
        double index = i;
        if (i < lowest)
            index -= 0.5;
        else if (i > highest)
            index += 0.5;
        table[i] = static_cast<int>(std::lround(indexTemperature(group, index)));
    }
    return table;
}

std::array<int, kPositionEntries> positionTable(int group) {
    std::array<int, kPositionEntries> table{};
    table[group == 0 ? kSpaceEntryGroup0 : kSpaceEntryGroup1] = kSpaceIndex;
    for (int j = 0; j < kPrtSteps; ++j)
        table[kBlackbodyEntry + j] = blackbodyIndex(group, j);
    return table;
}

double blackbodyTemperatureK(int prtStep) {
    return indexTemperature(1, group1BlackbodyIndex(std::clamp(prtStep, 0, kPrtSteps - 1)));
}

int thermistorGrey(int prtStep) {
    return greyForLinearLevel(15.0 * std::clamp(prtStep, 0, kPrtSteps - 1) + 7.5);
}

int spaceGrey(int channel) {
    (void)channel;
    return greyForLinearLevel(kSpaceLevel);
}

int backscanGrey(int channel, int prtStep) {
    const double l = radiance(channel, blackbodyTemperatureK(prtStep));
    return greyForLinearLevel(kSpaceLevel - channelGain(channel) * l);
}

int sceneGrey(int channel, double kelvin, int prtStep) {
    // Relative to the two levels the calibration measures, so that the
    // quantisation of the wedges does not shift the scene.
    const double space = linearLevel(spaceGrey(channel));
    const double body = linearLevel(backscanGrey(channel, prtStep));
    const double ratio =
        radiance(channel, kelvin) / radiance(channel, blackbodyTemperatureK(prtStep));
    return greyForLinearLevel(space + (body - space) * ratio);
}

} // namespace satviews::apt
