#pragma once
// SDR recordings: I/Q samples as SDR programs write them, read as the receiver
// audio they carry. A stereo file that libsndfile reads holds I in the left
// channel and Q in the right; raw files hold interleaved I/Q pairs with no
// header, as rtl_sdr (unsigned 8-bit) and SDR programs (signed 16-bit, 32-bit
// float) write them, at a rate the user gives. The reader demodulates the FM
// as it reads, so what comes out is audio like any other recording's.
//
// Owned by one thread.

#include "audio_reader.h"

#include <memory>
#include <optional>
#include <string>

namespace audio {

enum class IqFormat {
    Recording, // a stereo file with its own header
    Cu8,       // unsigned 8-bit pairs, 127.5 the zero
    Cs16,      // signed 16-bit little-endian pairs
    Cf32,      // 32-bit little-endian float pairs
};

// I/Q from this rate up: the signal is about 40 kHz wide.
constexpr int kLowestIqRateHz = 48000;
constexpr int kHighestIqRateHz = 20000000;

// "cu8", "cs16", "cf32"; nothing for any other name.
std::optional<IqFormat> iqFormatNamed(const std::string& name);

// A recording of this shape is an SDR's I/Q rather than audio: two channels
// at a rate no sound card records audio at.
constexpr int kIqLookingRateHz = 96000;
inline bool looksLikeIq(int rateHz, int channels) {
    return channels == 2 && rateHz >= kIqLookingRateHz;
}

// Opens an I/Q recording as audio; rateHz is the rate of a raw file (a
// recording says its own). nullptr with the reason in error when it cannot be
// read as I/Q.
std::unique_ptr<AudioReader> openIqRecording(const std::string& path, IqFormat format, int rateHz,
                                             std::string* error);

} // namespace audio
