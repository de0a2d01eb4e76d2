#pragma once
// Audio in blocks, reduced to one channel: a recording read through libsndfile
// (WAV, FLAC, OGG and the other formats it knows), or raw 16-bit little-endian
// audio on a file descriptor (standard input, the output of an SDR program).
// Nothing is held beyond the block being read, so a recording of any length
// costs the same memory.
//
// Owned by one thread.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace audio {

// Below this rate the 2400 Hz subcarrier's upper sideband (to 4480 Hz) is lost.
constexpr int kLowestRateHz = 8000;
constexpr int kHighestRateHz = 768000;
constexpr int kMostChannels = 64;

class AudioReader {
public:
    virtual ~AudioReader() = default;

    int rateHz() const { return m_rateHz; }
    // The rate of the file itself: the audio's, or for an SDR's I/Q the I/Q
    // pairs' (framesRead() and announcedFrames() count in it).
    int sourceRateHz() const { return m_sourceRateHz > 0 ? m_sourceRateHz : m_rateHz; }
    int channels() const { return m_channels; }
    // Reads up to mono.size() frames, the channels averaged, waiting at most
    // timeoutMs for a live source (negative: as long as it takes). Returns the
    // number of frames read; 0 when the audio has ended, failed or (live) when
    // nothing came in time: ended() and error() tell which.
    virtual std::size_t read(std::span<float> mono, int timeoutMs = -1) = 0;
    bool ended() const { return m_ended; }
    // Why the audio ended early or could not be read; empty when it ended well.
    const std::string& error() const { return m_error; }
    // Frames the source says it holds, or -1 when it cannot know (a stream).
    long long announcedFrames() const { return m_announcedFrames; }
    long long framesRead() const { return m_framesRead; }

protected:
    int m_rateHz = 0;
    int m_sourceRateHz = 0;
    int m_channels = 1;
    bool m_ended = false;
    std::string m_error;
    long long m_announcedFrames = -1;
    long long m_framesRead = 0;
};

// Opens a recording; nullptr with the reason in error when it is not audio that
// can be demodulated.
std::unique_ptr<AudioReader> openRecording(const std::string& path, std::string* error);

// Raw signed 16-bit little-endian frames of the given channel count on fd (not
// closed by the reader). rateHz outside kLowestRateHz..kHighestRateHz or a bad
// channel count gives nullptr.
std::unique_ptr<AudioReader> openRawAudio(int fd, int rateHz, int channels, std::string* error);

} // namespace audio
