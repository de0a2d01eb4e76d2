#pragma once
// Replaying a real APT recording through the simulated interface: the audio of a
// weather-satellite receiver carries the picture as amplitude modulation of a
// 2400 Hz subcarrier. The demodulator takes the envelope of that subcarrier
// (mixing to base band and low-pass filtering at 2200 Hz, which keeps the 2080 Hz
// of the fastest APT detail and rejects the mixing product at 4800 Hz), samples
// it at 4800/s as the interface does, and scales it to 0..255.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace synth {

struct WavAudio {
    int sampleRate = 0;
    std::vector<float> mono; // -1..1, channels averaged
};

// RIFF WAVE, PCM of 8, 16, 24 or 32 bits or 32-bit float, any number of
// channels; WAVE_FORMAT_EXTENSIBLE with either of those sub-formats. On failure
// returns nothing and says why in error.
std::optional<WavAudio> parseWav(std::span<const std::uint8_t> bytes, std::string* error);
std::optional<WavAudio> readWavFile(const std::string& path, std::string* error);

// The subcarrier's envelope at 4800 samples/s. The brightest and darkest half
// percent of the envelope clip at 255 and 0.
std::vector<std::uint8_t> demodulateApt(const WavAudio& audio);

} // namespace synth
