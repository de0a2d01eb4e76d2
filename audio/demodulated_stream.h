#pragma once
// Audio turned into the receiver interface's sample stream as it is read: a
// reader and the demodulator, with the few samples the demodulator has made
// ahead of the consumer. The geostationary decoder and the polar decoding core
// read it as they read the interface. Owned by one thread.

#include "audio_reader.h"
#include "subcarrier_demodulator.h"

#include "receiver/sample_source.h"

#include <memory>
#include <string>
#include <vector>

namespace audio {

class DemodulatedStream : public receiver::SampleSource {
public:
    explicit DemodulatedStream(std::unique_ptr<AudioReader> reader);

    // The whole of out, or false at the end of the audio with the rest zero.
    bool take(std::span<std::uint8_t> out) override;
    bool onSatelliteClock() const override { return m_demodulator.clock() != nullptr; }
    // Up to out.size() samples, waiting at most timeoutMs for a live source
    // (negative: until the block is full or the audio ends).
    std::size_t read(std::span<std::uint8_t> out, int timeoutMs = -1);

    // Every sample has been given and the audio has ended.
    bool ended() const { return m_finished && m_pos >= m_pending.size(); }
    // Why the audio ended early or could not be demodulated; empty otherwise.
    std::string error() const;
    const AudioReader& reader() const { return *m_reader; }
    long long samplesGiven() const { return m_given; }
    // The clock that keeps the samples on the satellite's time.
    const SubcarrierClock* clock() const { return m_demodulator.clock(); }

private:
    bool fill(int timeoutMs);

    std::unique_ptr<AudioReader> m_reader;
    SubcarrierDemodulator m_demodulator;
    std::vector<float> m_audio;
    std::vector<std::uint8_t> m_pending;
    std::size_t m_pos = 0;
    bool m_finished = false;
    long long m_given = 0;
};

} // namespace audio
