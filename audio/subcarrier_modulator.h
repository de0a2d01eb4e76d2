#pragma once
// The other way round: an interface sample stream as receiver audio, the
// samples' brightness as the amplitude of the 2400 Hz subcarrier, written as a
// recording. The benchmark and the tests make their recordings with it, block by
// block, so that a long pass costs no more memory than a short one.

#include <cstdint>
#include <span>
#include <string>

namespace audio {

// How the signal's timing reached the recorder, for recordings that are to
// look like real ones: a sound card's sample clock off its nominal rate and
// the Doppler curve of a pass.
struct SignalPath {
    // The recorder takes this many parts per million more samples a second
    // than its nominal rate says.
    double clockErrorPpm = 0.0;
    // The Doppler curve's stretch of the timing at the start of the pass (the
    // satellite approaching: positive), passing through zero at mid-pass to
    // the opposite at the end with the shape of the range rate.
    double dopplerPpm = 0.0;
    // The recording is an SDR's I/Q capture instead of audio: the audio
    // frequency-modulates a carrier this far from the tuned frequency, I in
    // the left channel and Q in the right.
    bool iq = false;
    double carrierOffsetHz = 0.0;
};

struct RecordingFormat {
    int rateHz = 11025;
    int channels = 1;
    // A libsndfile format word (major format | sample encoding).
    int sndfileFormat = 0;
};

// The FM deviation of full-scale audio in an I/Q recording: the satellites'
// +-17 kHz.
constexpr double kIqDeviationHz = 17000.0;

// The usual formats by name: "wav8", "wav16", "wav24", "wavfloat", "flac16",
// "flac24", "ogg"; 0 for any other name.
int sndfileFormatNamed(const std::string& name);

// Writes the samples (4800 a second) as a recording, as it reached the
// recorder along the signal path (an I/Q recording has two channels whatever
// the format says). False with the reason in error when the file cannot be
// written.
bool writeModulatedRecording(const std::string& path, std::span<const std::uint8_t> samples,
                             const RecordingFormat& format, std::string* error,
                             const SignalPath& signal = {});

// The same audio as raw signed 16-bit little-endian frames of one channel,
// appended to out (for audio commands and standard input).
void appendModulatedRaw(std::span<const std::uint8_t> samples, int rateHz, std::string& out);

} // namespace audio
