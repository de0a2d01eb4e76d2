#pragma once
// The NOAA APT infrared model: the telemetry wedges, the calibration files
// TEMP0/1.NUM and POS0/1.NUM, and the grey values of a scene, all from one set of
// numbers so that what the simulator broadcasts reads back as the temperature it
// was made from.
//
// The calibration of a picture half works on a linear scale of 0..800 (the
// "linear level"): the zero-modulation wedge (9) is 0 and the grey-scale wedges
// 1..8 are 100..800. The radiometer's counts are linear in radiance and cold is
// bright, so a scene's linear level falls from the space view (zero radiance) by
// a fixed gain per unit of radiance. The on-board black body, seen by the channel
// as the back-scan wedge (15), pins the gain; its temperature is read by the
// platinum thermometers whose level is broadcast in wedges 10-13.
//
// Calibration indices. Each group (0: channel 3; 1: channels 4 and 5) has a scale
// of indices 0..99 that is linear in the channel's radiance, index i standing for
// (kSpaceIndex - i) * radiancePerIndex; index 102 (beyond the table) is the space
// view, index 1 about 331 K (channel 4) or 340 K (channel 3). TEMPg.NUM gives the
// temperature of each index; POSg.NUM gives the index of the space view (entry
// 240 for group 0, 150 for group 1) and, at entry 277 + j, the index of the black
// body when the thermometers' linear level divided by 15 is j (j = 0..42). Black
// body temperatures run from about 277 K (j = 0) to 301 K (j = 42). The other POS
// entries are 0. A calibration index is an integer that the calibration truncates
// towards the black body's, so each TEMP entry away from the black-body range is
// the temperature of the middle of the index step beyond it.
//
// Channel 5 is read with channel 4's temperatures (one table serves the group):
// it reads within 1 K at 270-310 K and up to 4 K warm at 220 K.
//
// Wedge values the simulator broadcasts (grey 0..255):
//   wedges 1-8: kWedgeGrey; wedge 9: kZeroModulationGrey;
//   wedges 10-13: thermistorGrey(j); wedge 14 (patch): any value;
//   wedge 15: backscanGrey(channel, j); wedge 16: kWedgeGrey[channel - 1];
//   the space view beside the picture: spaceGrey(channel);
//   a scene at T kelvin: sceneGrey(channel, T, j).
// kTypicalPrtStep is a black body at about 290 K.
//
// Thread: pure functions.

#include <array>

namespace satviews::apt {

constexpr std::array<int, 8> kWedgeGrey = {31, 63, 95, 127, 159, 191, 223, 255};
constexpr int kZeroModulationGrey = 0;

constexpr int kSpaceIndex = 102;
constexpr int kTemperatureEntries = 100;
constexpr int kPositionEntries = 320;
constexpr int kSpaceEntryGroup0 = 240;
constexpr int kSpaceEntryGroup1 = 150;
constexpr int kBlackbodyEntry = 277;
constexpr int kPrtSteps = 43;
constexpr int kTypicalPrtStep = 22;

// The linear level the calibration gives a grey value on these wedges, computed
// in whole numbers exactly as a picture's calibration computes it.
int linearLevel(int grey);
// The grey value whose linear level lies nearest a level.
int greyForLinearLevel(double level);

double channelWavenumber(int channel);
// 0 for channel 3, 1 for channels 4 and 5.
int channelGroup(int channel);

// The file contents of TEMPg.NUM and POSg.NUM.
std::array<int, kTemperatureEntries> temperatureTable(int group);
std::array<int, kPositionEntries> positionTable(int group);

// The black body's temperature for thermometer step j, and the grey of the
// thermometer wedges that reads back as step j.
double blackbodyTemperatureK(int prtStep);
int thermistorGrey(int prtStep);

int spaceGrey(int channel);
int backscanGrey(int channel, int prtStep);
int sceneGrey(int channel, double kelvin, int prtStep);

} // namespace satviews::apt
