#pragma once
// The Okean sync detectors. An Okean line opens either with a white bar (more
// than ten consecutive bright samples end it) or with a row of short white
// stripes, found by counting edges of more than 25 levels around an extreme
// that follows the signal, so that the stripes are found at any input level.

#include <array>
#include <cstdint>

namespace polar {

constexpr int kWhiteBarLevel = 150;
constexpr int kWhiteBarRun = 10;
// A search for the bar within a picture gives up after a line's worth of
// samples and takes the line as it stands.
constexpr int kWhiteBarLineSamples = 1200;
constexpr int kStripesRing = 32;
constexpr int kStripesStep = 25;
constexpr int kStripesEdges = 12;

// Owned by the decoder thread.
class OkeanWhiteBar {
public:
    void reset() {
        m_run = 0;
        m_examined = 0;
    }
    // True when the bar has been seen, or (within a picture) a line's worth of
    // samples has gone by.
    bool push(std::uint8_t sample, bool withinPicture) {
        m_run = sample > kWhiteBarLevel ? m_run + 1 : 0;
        ++m_examined;
        return m_run > kWhiteBarRun || (withinPicture && m_examined > kWhiteBarLineSamples);
    }

private:
    int m_run = 0;
    long long m_examined = 0;
};

// Owned by the decoder thread. The tracked extreme survives from one walk and
// one search to the next.
class OkeanStripes {
public:
    // Ring position back to the first entry, nothing seen; the extreme stays.
    void reset() {
        m_position = 0;
        m_seen = 0;
    }
    // A new picture cycle: the extreme too.
    void resetAll() {
        reset();
        m_ring.fill(0);
        m_extreme = 0;
    }
    bool push(std::uint8_t sample);
    int extreme() const { return m_extreme; }

private:
    std::array<int, kStripesRing> m_ring{};
    int m_position = 0;
    long long m_seen = 0;
    int m_extreme = 0;
};

} // namespace polar
