#pragma once
// The NOAA picture-start detector. Sync A of every APT line is seven cycles of
// 1040 Hz; at 4800 samples a second one cycle advances the phase by 1.36136 rad
// per sample. The correlator matches the newest samples against a decaying
// 1040 Hz template, smooths the magnitude and notes where in each 2400-sample
// window (one line) it peaks. Two consecutive windows peaking at the same
// position mean a line sync that repeats every 2400 samples: the picture start.

#include "polar_types.h"

#include <array>
#include <cstdint>

namespace polar {

constexpr int kTemplateLength = 24;
constexpr int kCorrelationTaps = 20;
// The smoothed level a window's peak must exceed.
constexpr int kStartLevel = 60;

using SyncTemplate = std::array<int, kTemplateLength>;

// Weight k = trunc(127 * 0.84^k * sin(phi_k) / sin(1.36136)), phi advancing one
// sample of 1040 Hz per weight.
SyncTemplate buildSyncTemplate();

// Owned by the decoder thread.
class NoaaCorrelator {
public:
    NoaaCorrelator() { reset(); }

    // A new picture cycle: new template, empty ring, no previous peak.
    void reset();

    // Takes one sample; true when this sample closes the second of two windows
    // whose peaks coincide with a level above 60. Reading then continues after
    // skipping peakPosition() samples.
    bool push(std::uint8_t sample) {
        m_ring[static_cast<std::size_t>(m_write)] = static_cast<int>(sample) - 128;
        if (++m_write == kTemplateLength) {
            m_write = 0;
            m_full = true;
        }
        if (!m_full)
            return false;
        return correlate();
    }

    int peakPosition() const { return m_peakPosition; }
    int level() const { return m_level; }
    const SyncTemplate& syncTemplate() const { return m_template; }

private:
    bool correlate();

    SyncTemplate m_template{};
    std::array<int, kTemplateLength> m_ring{};
    int m_write = 0;
    bool m_full = false;
    int m_level = 0;
    int m_windowMax = 0;
    int m_peakPosition = 0;
    int m_previousPeak = -1;
    int m_position = 0;
};

} // namespace polar
