/*
 * Finds the picture start by correlating the newest samples against a decaying 1040 Hz template.
 * push fills a 24-sample ring, and once the ring has filled it calls correlate on every sample.
 * correlate smooths the correlation magnitude, records where it peaks within each line-length
 * window, and compares that position with the previous window's peak.
 */
#include "noaa_correlator.h"

#include <cmath>
#include <cstdlib>

namespace polar {

namespace {

constexpr double kPhaseStep = 1.36136; // 2 pi 1040 / 4800
constexpr double kTwoPi = 6.2831853072;
constexpr double kDecay = 0.84;

} // namespace

SyncTemplate buildSyncTemplate() {
    SyncTemplate t{};
    // phi starts one step in, so weight 0 is 127 times sin(step) over sin(step), which is exactly
    // 127. The division scales every weight against that first one.
    double phi = kPhaseStep;
    for (int k = 0; k < kTemplateLength; ++k) {
        t[static_cast<std::size_t>(k)] = static_cast<int>(
            std::trunc(127.0 * std::pow(kDecay, k) * std::sin(phi) / std::sin(kPhaseStep)));
        phi += kPhaseStep;
        // Wrapping keeps phi within one turn without changing its sine.
        if (phi > kTwoPi)
            phi -= kTwoPi;
    }
    return t;
}

void NoaaCorrelator::reset() {
    m_template = buildSyncTemplate();
    m_ring.fill(0);
    m_write = 0;
    m_full = false;
    m_level = 0;
    m_windowMax = 0;
    m_peakPosition = 0;
    m_previousPeak = -1;
    m_position = 0;
}

bool NoaaCorrelator::correlate() {
    // Weight 0 meets the slot written 24 samples ago (the one about to be
    // overwritten), weights 1..19 the newest 19 samples, newest first.
    int sum = m_template[0] * m_ring[static_cast<std::size_t>(m_write)];
    for (int k = 1; k < kCorrelationTaps; ++k) {
        int index = m_write - k;
        if (index < 0)
            index += kTemplateLength;
        sum += m_template[static_cast<std::size_t>(k)] * m_ring[static_cast<std::size_t>(index)];
    }
    // A one-eighth low pass on the magnitude after scaling it down by 256. For example, a level of
    // 0 and a |sum| of 25600 give (100 + 0) / 8 = 12.
    m_level = (std::abs(sum) / 256 + 7 * m_level) / 8;
    if (m_level > m_windowMax) {
        m_windowMax = m_level;
        m_peakPosition = m_position;
    }
    if (++m_position < kLineBufferSamples)
        return false;
    m_position = 0;
    // The first window after reset compares against -1. A peak position is never negative, so that
    // window can never report a start.
    const bool found = m_peakPosition == m_previousPeak && m_windowMax > kStartLevel;
    m_windowMax = 0;
    m_previousPeak = m_peakPosition;
    return found;
}

} // namespace polar
