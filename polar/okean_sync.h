#pragma once
// The Okean sync detectors. An Okean line opens either with a white bar (more
// than ten consecutive bright samples end it) or with a row of short white
// stripes, found by counting edges of more than 25 levels around an extreme
// that follows the signal, so that the stripes are found at any input level.
// Receiver hiss swings that far on nearly every sample, so a picture start
// needs the stripes to hold as the NOAA start needs its sync: a short row of
// them, and the next row one line later with nothing like it in between.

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
constexpr int kOkeanLineSamples = 1200;
// Detections closer than this belong to one row of stripes.
constexpr int kStripeRowGap = 8;
// A row of stripes is seen for fewer samples than the detector's ring holds
// (about ten); hiss mostly goes on for longer.
constexpr int kStripeRowMaxHits = kStripesRing - 8;
// How far the next row may stray from one line later.
constexpr int kStripeRowSlack = 2;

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

// Owned by the decoder thread. Fed with the stripes detector's verdict on each
// sample of a picture-start search; true on the first detection of a row that
// follows a short row by one line, with no detection between them: the picture
// starts with the next sample, as after a single detection.
class OkeanStripeRows {
public:
    void reset() {
        m_sample = 0;
        m_lastHit = kNone;
        m_rowStart = kNone;
        m_rowHits = 0;
    }
    bool push(bool detected) {
        const long long now = m_sample++;
        if (!detected)
            return false;
        if (m_lastHit != kNone && now - m_lastHit <= kStripeRowGap) {
            ++m_rowHits;
            m_lastHit = now;
            return false;
        }
        // A new row; the one before it has ended.
        const bool held = m_rowStart != kNone && m_rowHits <= kStripeRowMaxHits &&
                          now - m_rowStart >= kOkeanLineSamples - kStripeRowSlack &&
                          now - m_rowStart <= kOkeanLineSamples + kStripeRowSlack;
        m_rowStart = now;
        m_rowHits = 1;
        m_lastHit = now;
        return held;
    }

private:
    static constexpr long long kNone = -1;
    long long m_sample = 0;
    long long m_lastHit = kNone;
    long long m_rowStart = kNone;
    int m_rowHits = 0;
};

} // namespace polar
