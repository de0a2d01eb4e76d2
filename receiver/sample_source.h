#pragma once
// Where the geostationary decoder takes its samples from: the receiver link on
// the worker's thread, or a recorded stream in memory for the batch tool and the
// tests.

#include <cstdint>
#include <cstring>
#include <span>

namespace receiver {

class SampleSource {
public:
    virtual ~SampleSource() = default;
    // Fills out with the next samples. False when the stream has ended (the end
    // of a recording, or the worker has been stopped); what out then holds is of
    // no use.
    virtual bool take(std::span<std::uint8_t> out) = 0;
    // Samples served so far that the receiver never delivered (silence standing
    // in for the time of a failed read); a line that holds any is without signal.
    virtual std::uint64_t lostSamples() const { return 0; }
    // How often the stream broke off and began again (the port reopened after
    // the device had gone); what follows a break has no known place in the
    // picture that was being read.
    virtual int streamBreaks() const { return 0; }
    // The samples keep the satellite's own time to a small fraction of a
    // sample, whatever the clock of the equipment that recorded them (audio
    // demodulated on the subcarrier's clock). The interface's stream keeps the
    // time of its own crystal.
    virtual bool onSatelliteClock() const { return false; }
    // The samples arrive as the receiver sends them, so a reader that falls
    // behind by more than the port's buffer loses the difference unseen (the
    // serial driver drops what it cannot hold). A recording loses nothing by
    // being read late.
    virtual bool realTime() const { return false; }
};

// A recorded stream held in memory; owned by one thread.
class MemorySampleSource : public SampleSource {
public:
    explicit MemorySampleSource(std::span<const std::uint8_t> samples) : m_samples(samples) {}

    bool take(std::span<std::uint8_t> out) override {
        const std::size_t left = m_samples.size() - m_pos;
        if (out.size() > left) {
            std::memcpy(out.data(), m_samples.data() + m_pos, left);
            std::memset(out.data() + left, 0, out.size() - left);
            m_pos = m_samples.size();
            return false;
        }
        std::memcpy(out.data(), m_samples.data() + m_pos, out.size());
        m_pos += out.size();
        return true;
    }

    std::size_t position() const { return m_pos; }
    bool atEnd() const { return m_pos >= m_samples.size(); }

private:
    std::span<const std::uint8_t> m_samples;
    std::size_t m_pos = 0;
};

} // namespace receiver
