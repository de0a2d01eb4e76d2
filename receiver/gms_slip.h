#pragma once
// GMS slip correction. The GMS line rate drifts against the interface's sample
// clock, so pictures lean; the user measures the lean in pixels per picture and
// the decoder spreads a matching number of samples evenly over the 800 lines,
// dropping one sample more or one less on the lines where the correction steps.

#include <cstdlib>

namespace receiver {

// Owned by the decoder's thread.
class GmsSlip {
public:
    // pixelsPerImage from the "GMS Slip" dialog; a pixel is 10/7 samples.
    explicit GmsSlip(int pixelsPerImage) : m_slipSamples(pixelsPerImage * 10 / 7) {}

    int slipSamples() const { return m_slipSamples; }
    void restart() {
        m_lines = 0;
        m_applied = 0;
    }

    // Called once per line after its first 1199 samples; returns how many further
    // samples the line consumes: 1 normally, 0 or 2 on a correction step.
    int samplesAfterLine() {
        ++m_lines;
        const int due = m_lines * std::abs(m_slipSamples) / 800;
        if (due > m_applied) {
            m_applied = due;
            return m_slipSamples < 0 ? 2 : 0;
        }
        return 1;
    }

private:
    int m_slipSamples;
    int m_lines = 0;
    int m_applied = 0;
};

} // namespace receiver
