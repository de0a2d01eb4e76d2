#include "fax_demodulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace audio {

namespace {

constexpr double kCentreHz = (kFaxBlackHz + kFaxWhiteHz) / 2.0;
// The tone moves +-400 Hz about the centre; the pass band leaves room for the
// sidebands of fast black-white changes, the stop band starts short of the
// mixing's other product at -3400 Hz.
constexpr double kPassHz = 1100.0;
constexpr double kStopHz = 3300.0;
constexpr double kLowestOutputHz = 8000.0;

// atan2 for the small angles a sample turns by, as a polynomial: the library's
// is several times slower and far more exact than eight-bit brightness needs.
float fastAtan2(float y, float x) {
    const float ax = std::fabs(x);
    const float ay = std::fabs(y);
    if (ax == 0.0f && ay == 0.0f)
        return 0.0f;
    const bool swap = ay > ax;
    const float r = swap ? ax / ay : ay / ax;
    const float r2 = r * r;
    float a =
        r *
        (0.99997726f +
         r2 * (-0.33262347f +
               r2 * (0.19354346f + r2 * (-0.11643287f + r2 * (0.05265332f + r2 * -0.01172120f)))));
    if (swap)
        a = std::numbers::pi_v<float> / 2.0f - a;
    if (x < 0.0f)
        a = std::numbers::pi_v<float> - a;
    return y < 0.0f ? -a : a;
}

} // namespace

FaxDemodulator::FaxDemodulator(int rateHz) {
    const double rate = std::max(rateHz, 1);
    m_decimation =
        rate >= 2.0 * kLowestOutputHz ? static_cast<int>(std::floor(rate / kLowestOutputHz)) : 1;
    m_outputRateHz = rate / m_decimation;
    // A Blackman window's transition band is about 5.5 / taps of the rate.
    m_taps = static_cast<int>(std::ceil(5.5 * rate / (kStopHz - kPassHz))) | 1;
    m_coefficients.resize(static_cast<std::size_t>(m_taps));
    const double cutoff = (kPassHz + kStopHz) / 2.0 / rate;
    const int half = m_taps / 2;
    double sum = 0.0;
    for (int i = 0; i < m_taps; ++i) {
        const int k = i - half;
        const double sinc =
            k == 0 ? 2.0 * cutoff
                   : std::sin(2.0 * std::numbers::pi * cutoff * k) / (std::numbers::pi * k);
        const double x = 2.0 * std::numbers::pi * i / (m_taps - 1);
        const double window = 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x);
        m_coefficients[static_cast<std::size_t>(i)] = static_cast<float>(sinc * window);
        sum += sinc * window;
    }
    for (float& c : m_coefficients)
        c = static_cast<float>(c / sum);
    m_historyI.assign(2 * static_cast<std::size_t>(m_taps), 0.0f);
    m_historyQ.assign(2 * static_cast<std::size_t>(m_taps), 0.0f);
    m_turn = std::polar(1.0, -2.0 * std::numbers::pi * kCentreHz / rate);
    // One brightness unit is 800 Hz, which turns 2 pi 800 / rate radians a sample.
    m_scale = m_outputRateHz / (2.0 * std::numbers::pi * (kFaxWhiteHz - kFaxBlackHz));
    // The level follows over about a tenth of a second of output.
    m_levelSmoothing = static_cast<float>(1.0 / (0.1 * m_outputRateHz));
}

void FaxDemodulator::push(std::span<const float> audio, std::vector<float>& out) {
    const std::size_t taps = static_cast<std::size_t>(m_taps);
    const float* coefficients = m_coefficients.data();
    const auto offset = static_cast<float>((kCentreHz - kFaxBlackHz) / (kFaxWhiteHz - kFaxBlackHz));
    for (const float raw : audio) {
        // A damaged float recording may hold NaN, infinities or absurd
        // values; they would stay in the filter's history and the level. The
        // tone's frequency, not its amplitude, carries the picture, so
        // clipping at full scale costs nothing.
        const float sample = std::isfinite(raw) ? std::clamp(raw, -1.0f, 1.0f) : 0.0f;
        const std::complex<double> mixed = m_rotor * static_cast<double>(sample);
        m_rotor *= m_turn;
        if (++m_renormalise == 4096) {
            m_rotor /= std::abs(m_rotor);
            m_renormalise = 0;
        }
        const auto at = static_cast<std::size_t>(m_at);
        m_historyI[at] = m_historyI[at + taps] = static_cast<float>(mixed.real());
        m_historyQ[at] = m_historyQ[at + taps] = static_cast<float>(mixed.imag());
        m_at = m_at + 1 == m_taps ? 0 : m_at + 1;
        if (++m_countdown < m_decimation)
            continue;
        m_countdown = 0;
        // The oldest of the last m_taps samples now sits at m_at.
        const float* hi = m_historyI.data() + m_at;
        const float* hq = m_historyQ.data() + m_at;
        float i = 0.0f;
        float q = 0.0f;
        for (std::size_t k = 0; k < taps; ++k) {
            i += coefficients[k] * hi[k];
            q += coefficients[k] * hq[k];
        }
        const std::complex<float> filtered(i, q);
        const std::complex<float> turned = filtered * std::conj(m_previous);
        m_previous = filtered;
        const float angle = fastAtan2(turned.imag(), turned.real());
        out.push_back(offset + static_cast<float>(m_scale) * angle);
        // The mixing halves the tone's amplitude.
        m_levelPower += m_levelSmoothing * (4.0f * std::norm(filtered) - m_levelPower);
    }
    m_level = std::sqrt(std::max(m_levelPower, 0.0f));
}

} // namespace audio
