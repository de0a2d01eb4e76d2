#pragma once
// The other way round: an interface sample stream as receiver audio, the
// samples' brightness as the amplitude of the 2400 Hz subcarrier, written as a
// recording. The benchmark and the tests make their recordings with it, block by
// block, so that a long pass costs no more memory than a short one.

#include <cstdint>
#include <span>
#include <string>

namespace audio {

struct RecordingFormat {
    int rateHz = 11025;
    int channels = 1;
    // A libsndfile format word (major format | sample encoding).
    int sndfileFormat = 0;
};

// The usual formats by name: "wav8", "wav16", "wav24", "wavfloat", "flac16",
// "flac24", "ogg"; 0 for any other name.
int sndfileFormatNamed(const std::string& name);

// Writes the samples (4800 a second) as a recording. False with the reason in
// error when the file cannot be written.
bool writeModulatedRecording(const std::string& path, std::span<const std::uint8_t> samples,
                             const RecordingFormat& format, std::string* error);

// The same audio as raw signed 16-bit little-endian frames of one channel,
// appended to out (for audio commands and standard input).
void appendModulatedRaw(std::span<const std::uint8_t> samples, int rateHz, std::string& out);

} // namespace audio
