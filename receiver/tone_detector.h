#pragma once
// Recognition of the WEFAX tones by counting level crossings. At 4800 samples a
// second the 300 Hz start tone gives 80 crossings in a window of 640 samples, and
// the 450 Hz stop tone 75 in each third of a 1200-sample line. The signal is
// smoothed first, and the two thresholds a third of the way in from each end of
// the window's range give the counting some hysteresis against noise.

#include <cstdint>
#include <span>

namespace receiver {

constexpr int kToneWindowSamples = 640;
// Consecutive passing windows that make a start tone (0.4 s).
constexpr int kToneRunNeeded = 3;

// True when a window of 640 samples carries the start tone.
bool isStartToneWindow(std::span<const std::uint8_t> window);

// True when all three thirds of a 1200-sample line carry the stop tone.
bool isStopToneLine(std::span<const std::uint8_t> line);

// Crossings of the smoothed signal through the hysteresis band; exposed for
// tests.
int countStartToneTransitions(std::span<const std::uint8_t> window);
int countStopToneTransitions(std::span<const std::uint8_t> third);

} // namespace receiver
