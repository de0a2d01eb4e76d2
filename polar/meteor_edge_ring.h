#pragma once
// The Meteor sync detector. Meteor line syncs are short bursts of a tone between
// black and white; the decoder smooths the samples lightly and counts how often
// the newest stretch of them swings across a wide hysteresis band (below 50, above
// 175). A burst of the right length shows a known number of such edges.

#include <array>
#include <cstdint>

namespace polar {

constexpr int kMeteorUpper = 175;
constexpr int kMeteorLower = 50;

// Owned by the decoder thread. size is 64 for the start search and the 2-21 line
// sync, 32 for the 3-5 line sync.
class MeteorEdgeRing {
public:
    static constexpr int kMaxSize = 64;

    explicit MeteorEdgeRing(int size = kMaxSize) : m_size(size) {}

    // Smoothing from 0, ring position back to the first entry, nothing seen.
    void reset() {
        m_smoothed = 0;
        m_position = 0;
        m_seen = 0;
    }

    // Smooths and stores one sample. Returns the edges over the whole ring once
    // more than size samples have been seen, else -1.
    int push(std::uint8_t sample) {
        m_smoothed = (7 * static_cast<int>(sample) + 3 * m_smoothed) / 10;
        m_ring[static_cast<std::size_t>(m_position)] = m_smoothed;
        const int newest = m_position;
        if (++m_position == m_size)
            m_position = 0;
        if (++m_seen <= m_size)
            return -1;
        return countEdges(newest);
    }

    int smoothed() const { return m_smoothed; }
    void setSmoothed(int value) { m_smoothed = value; }

private:
    int countEdges(int newest) const;

    int m_size;
    std::array<int, kMaxSize> m_ring{};
    int m_smoothed = 0;
    int m_position = 0;
    long long m_seen = 0;
};

} // namespace polar
