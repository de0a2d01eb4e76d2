#pragma once
// What the decode commands read: a recorded interface sample stream (the bytes
// as the serial port delivered them), a recording of a receiver's audio in any
// format libsndfile reads, "-": raw 16-bit audio on standard input at a rate
// given with --rate, or (with --iq) an SDR's I/Q recording: a stereo file or
// raw pairs of a --format at a --rate. Audio is demodulated as it is read, so a
// long recording costs no more memory than a short one.

#include "audio/demodulated_stream.h"
#include "audio/iq_reader.h"
#include "receiver/sample_source.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tool {

// How the input is to be read, from the command line.
struct InputOptions {
    // The rate of raw audio on standard input or of raw I/Q, 0 when not given.
    int rateHz = 0;
    bool iq = false;
    // Raw I/Q pairs of this format; unset: a recording with a header.
    std::optional<audio::IqFormat> rawIq;
};

class SampleInput {
public:
    // Says on standard error why the input cannot be read and gives nothing.
    static std::optional<SampleInput> open(const char* command, const QString& path,
                                           const InputOptions& options);
    static std::optional<SampleInput> open(const char* command, const QString& path, int rateHz) {
        InputOptions options;
        options.rateHz = rateHz;
        return open(command, path, options);
    }

    receiver::SampleSource& source() {
        if (m_audio)
            return *m_audio;
        return *m_memory;
    }
    bool isAudio() const { return m_audio != nullptr; }
    // Samples read so far (all of a stream file).
    long long samples() const {
        return m_audio ? m_audio->samplesGiven() : static_cast<long long>(m_stream->size());
    }
    // Says on standard error why audio ended early; true when it did.
    bool reportFault(const char* command, const QString& path) const;
    // What was read, in the input's own terms: its samples or frames at its
    // rate and its duration, and for audio how far its timing was from the
    // satellite's.
    QString describe() const;
    // Everything at once, for the benchmarks.
    std::vector<std::uint8_t> readAll();

private:
    std::shared_ptr<std::vector<std::uint8_t>> m_stream;
    std::shared_ptr<receiver::MemorySampleSource> m_memory;
    std::shared_ptr<audio::DemodulatedStream> m_audio;
    bool m_iq = false;
};

} // namespace tool
