#pragma once
// What the decode commands read: a recorded interface sample stream (the bytes
// as the serial port delivered them), a recording of a receiver's audio in any
// format libsndfile reads, or "-": raw 16-bit audio on standard input at a rate
// given with --rate. Audio is demodulated as it is read, so a long recording
// costs no more memory than a short one.

#include "audio/demodulated_stream.h"
#include "receiver/sample_source.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tool {

class SampleInput {
public:
    // rateHz: the rate of raw audio on standard input, 0 when not given.
    static std::optional<SampleInput> open(const char* command, const QString& path, int rateHz);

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
    // Everything at once, for the benchmarks.
    std::vector<std::uint8_t> readAll();

private:
    std::shared_ptr<std::vector<std::uint8_t>> m_stream;
    std::shared_ptr<receiver::MemorySampleSource> m_memory;
    std::shared_ptr<audio::DemodulatedStream> m_audio;
};

} // namespace tool
