#pragma once
// The radiofax subcarrier to brightness. HF weather-chart stations send the
// picture as the frequency of an audio tone: 1500 Hz black, 2300 Hz white,
// 1900 Hz in the middle; the receiver, in upper sideband 1.9 kHz below the
// assigned frequency, gives that tone on its audio output. Each audio sample
// is mixed down by 1900 Hz, so the tone lands within +-400 Hz of zero and the
// other sideband of the mixing near -3.4 to -4.2 kHz; a low-pass filter keeps
// the first and removes the second. The angle between successive filtered
// samples is the instantaneous frequency, which is the brightness.
//
// Audio above 16 kHz is brought down by a whole factor to 8 kHz or a little
// above while it is filtered: the brightness needs no more than that.
//
// The carrier's health comes out with it: the filtered amplitude (how loud the
// station is) and how often the frequency strays outside the band that the
// station uses, which noise alone does often and a station rarely.
//
// Block by block, owned by one thread.

#include <complex>
#include <span>
#include <vector>

namespace audio {

constexpr double kFaxBlackHz = 1500.0;
constexpr double kFaxWhiteHz = 2300.0;

class FaxDemodulator {
public:
    explicit FaxDemodulator(int rateHz);

    // Audio samples per brightness value.
    int decimation() const { return m_decimation; }
    double outputRateHz() const { return m_outputRateHz; }
    // The filter's delay: output k is the brightness of audio frame
    // k * decimation() - delayFrames().
    int delayFrames() const { return m_taps / 2; }

    // Appends one brightness a value of output rate: 0 black, 1 white, beyond
    // either for frequencies outside the band.
    void push(std::span<const float> audio, std::vector<float>& out);

    // The filtered carrier's amplitude, full scale 1, over the last tenth of a
    // second or so.
    float level() const { return m_level; }

private:
    int m_decimation = 1;
    double m_outputRateHz = 0.0;
    int m_taps = 0;
    std::vector<float> m_coefficients;
    // Each mixed pair written twice, so that the last m_taps always lie in one
    // stretch whatever the write position.
    std::vector<float> m_historyI;
    std::vector<float> m_historyQ;
    int m_at = 0;
    int m_countdown = 0;
    std::complex<double> m_rotor{1.0, 0.0};
    std::complex<double> m_turn{1.0, 0.0};
    int m_renormalise = 0;
    std::complex<float> m_previous{0.0f, 0.0f};
    double m_scale = 0.0; // brightness per radian between outputs
    float m_level = 0.0f;
    float m_levelPower = 0.0f;
    float m_levelSmoothing = 0.0f;
};

} // namespace audio
