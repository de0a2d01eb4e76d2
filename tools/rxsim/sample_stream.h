#pragma once
// The common ground of every synthesised signal: the receiver interface hands the
// computer the demodulated brightness of the subcarrier, one unsigned byte per
// sample, 4800 samples a second. Black is 0 and white 255 at the interface's
// nominal gain; the interface model scales and clips afterwards.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace synth {

constexpr int kSampleRate = 4800;
constexpr std::uint8_t kBlack = 0;
constexpr std::uint8_t kWhite = 255;

// Appends count samples of an audio-frequency tone as the interface delivers it:
// the brightness swings sinusoidally between black and white at hz, starting
// from black.
void appendTone(std::vector<std::uint8_t>& out, double hz, std::size_t count);
void appendLevel(std::vector<std::uint8_t>& out, std::uint8_t value, std::size_t count);

} // namespace synth
