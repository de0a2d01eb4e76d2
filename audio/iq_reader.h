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
#include <span>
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

// Interleaved I/Q pairs as floats of about -1..1: a recording's, or a live
// receiver's. Owned by the thread that reads it.
class IqSource {
public:
    virtual ~IqSource() = default;
    // Up to pairs.size() / 2 pairs. A recording fills what it can and gives 0 at
    // its end; a live source waits at most timeoutMs (negative: as long as it
    // takes) and gives 0 when nothing came in time, ended() saying whether it
    // has gone for good. error() says why it ended early.
    virtual std::size_t read(std::span<float> pairs, int timeoutMs) = 0;
    virtual bool live() const { return false; }
    bool ended() const { return m_ended; }
    const std::string& error() const { return m_error; }

protected:
    bool m_ended = false;
    std::string m_error;
};

// The FM audio carried by an I/Q source at iqRateHz, read as a recording's
// audio; announcedPairs is what a recording says it holds (-1: unknown).
// nullptr with the reason in error for a rate the demodulator cannot take.
std::unique_ptr<AudioReader> fmAudioOf(std::unique_ptr<IqSource> source, int iqRateHz,
                                       long long announcedPairs, std::string* error);

// "cu8", "cs16", "cf32"; nothing for any other name.
std::optional<IqFormat> iqFormatNamed(const std::string& name);

// A recording of this shape is an SDR's I/Q rather than audio: two channels
// at a rate no sound card records audio at.
constexpr int kIqLookingRateHz = 96000;
inline bool looksLikeIq(int rateHz, int channels) {
    return channels == 2 && rateHz >= kIqLookingRateHz;
}

struct IqSourceShape {
    int rateHz = 0;
    long long pairs = -1; // -1: unknown (a stream)
};

// Opens an I/Q recording as its pairs; shape receives its rate and length.
// nullptr with the reason in error when it cannot be read as I/Q.
std::unique_ptr<IqSource> openIqSource(const std::string& path, IqFormat format, int rateHz,
                                       IqSourceShape* shape, std::string* error);

// Opens an I/Q recording as audio; rateHz is the rate of a raw file (a
// recording says its own). nullptr with the reason in error when it cannot be
// read as I/Q.
std::unique_ptr<AudioReader> openIqRecording(const std::string& path, IqFormat format, int rateHz,
                                             std::string* error);

} // namespace audio
