#pragma once
// NOAA APT resampling: the spacecraft sends 2080 words a line, the interface
// samples the line 2400 times, so word n lies at sample 15n / 13. Pixel n is
// interpolated there with the cubic convolution kernel (a = -1) on the four
// samples around it, in integer arithmetic: the fractional offset repeats every
// 13 pixels, so 13 phases of 4 integer weights (scaled by 10000) cover a line.

#include "polar_types.h"

#include <array>
#include <cstdint>
#include <span>

namespace polar {

constexpr int kNoaaPhases = 13;
constexpr int kNoaaTaps = 4;
constexpr int kNoaaWidth = 2080;
constexpr int kWeightScale = 10000;

using NoaaWeights = std::array<std::array<int, kNoaaPhases>, kNoaaTaps>;

// Weight of tap j at phase p: trunc(10000 K(d)), d the distance of the tap from
// the interpolation point (taps: the sample before, at and the two after it).
NoaaWeights buildNoaaWeights();
// The table built once.
const NoaaWeights& noaaWeights();

// One line of 2400 samples to 2080 pixels; samples before the first and after
// the last count as 0. reversed stores pixel n at 2079 - n (an ascending pass).
void resampleNoaaLine(std::span<const std::uint8_t, kLineBufferSamples> samples,
                      std::span<std::uint8_t, kNoaaWidth> pixels, bool reversed);

} // namespace polar
