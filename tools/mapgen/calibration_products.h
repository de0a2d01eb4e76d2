#pragma once
// The calibration files: HALVEX.TRX (200 little-endian doubles, the 10.8 um
// radiance of every whole degree from -103 C) and the NOAA files TEMP0.NUM,
// TEMP1.NUM, POS0.NUM, POS1.NUM (whitespace-separated integers), all from the
// infrared models of satviews.
//
// Thread: pure functions.

#include <cstdint>
#include <string>
#include <vector>

namespace mapgen {

std::vector<std::uint8_t> buildCalibrationTable();
std::string buildTemperatureFile(int group);
std::string buildPositionFile(int group);

} // namespace mapgen
