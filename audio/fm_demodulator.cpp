#include "fm_demodulator.h"

#include "subcarrier_modulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

namespace audio {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The signal's half-width: the deviation and the audio's highest frequency
// (the subcarrier's upper sideband, 2400 + 2080 Hz), with a little room for
// the carrier not yet followed.
constexpr double kChannelPassHz = 22000.0;
// The carrier is looked for in this much of the start.
constexpr double kSearchSeconds = 0.25;
// Below this agreement of successive phase steps (the length of their sum
// over the sum of their lengths) the I/Q holds noise only: there is no carrier
// to place, and the decoder finds no picture in it.
constexpr double kNoiseOnly = 0.05;
// The mixing follows the audio's mean over half a second, half of it at a time.
constexpr double kFollowSeconds = 0.5;
constexpr double kFollowGain = 0.5;

// The angle of (x, y) to about 1e-5 rad, a good deal faster than atan2.
float fastAngle(float y, float x) {
    const float ax = std::fabs(x), ay = std::fabs(y);
    const float most = std::max(ax, ay);
    if (most == 0.0f)
        return 0.0f;
    const float a = std::min(ax, ay) / most;
    const float s = a * a;
    float r = ((-0.0464964749f * s + 0.15931422f) * s - 0.327622764f) * s * a + a;
    if (ay > ax)
        r = 1.57079637f - r;
    if (x < 0.0f)
        r = 3.14159274f - r;
    return y < 0.0f ? -r : r;
}

} // namespace

FmDemodulator::FmDemodulator(int iqRateHz) : m_iqRate(std::max(iqRateHz, 1)) {
    m_factor = std::max(1, m_iqRate / kAudioRateHz);
    m_audioRate = m_iqRate / m_factor;
    if (m_factor > 1) {
        const double rate = m_iqRate;
        const double stop = static_cast<double>(m_audioRate) - kChannelPassHz;
        m_channel = std::make_unique<PairDecimator>(m_factor, 1, rate, kChannelPassHz, stop);
    }
    m_searchBlock.reserve(static_cast<std::size_t>(2 * kSearchSeconds * m_iqRate));
}

FmDemodulator::~FmDemodulator() = default;

bool FmDemodulator::push(std::span<const float> iq, std::vector<float>& audio) {
    if (!m_error.empty())
        return false;
    if (!m_found) {
        const std::size_t want = static_cast<std::size_t>(2 * kSearchSeconds * m_iqRate);
        const std::size_t n = std::min(iq.size() & ~std::size_t{1}, want - m_searchBlock.size());
        m_searchBlock.insert(m_searchBlock.end(), iq.begin(),
                             iq.begin() + static_cast<std::ptrdiff_t>(n));
        iq = iq.subspan(n);
        if (m_searchBlock.size() < want)
            return true;
        if (!findCarrier())
            return false;
        releaseSearchBlock(audio);
    }
    process(iq, audio);
    return true;
}

bool FmDemodulator::finish(std::vector<float>& audio) {
    if (!m_error.empty())
        return false;
    if (!m_found) {
        if (!findCarrier())
            return false;
        releaseSearchBlock(audio);
    }
    if (m_channel) {
        m_filtered.clear();
        m_channel->finish(m_filtered);
        discriminate(audio);
    }
    return true;
}

// The mean turn of the phase from sample to sample, weighted by the samples'
// strength, is the carrier's offset.
bool FmDemodulator::findCarrier() {
    std::complex<double> sum{};
    double lengths = 0.0;
    for (std::size_t i = 2; i + 1 < m_searchBlock.size(); i += 2) {
        const std::complex<double> z(m_searchBlock[i], m_searchBlock[i + 1]);
        const std::complex<double> before(m_searchBlock[i - 2], m_searchBlock[i - 1]);
        const std::complex<double> step = z * std::conj(before);
        sum += step;
        lengths += std::abs(step);
    }
    m_found = true;
    const double offset = std::arg(sum) * m_iqRate / kTwoPi;
    if (lengths > 0.0 && std::abs(sum) >= kNoiseOnly * lengths) {
        if (std::abs(offset) > kCarrierSearchHz) {
            std::ostringstream why;
            why.precision(1);
            why << std::fixed << "no carrier within " << kCarrierSearchHz / 1000.0
                << " kHz of the tuned frequency: the signal lies " << std::abs(offset) / 1000.0
                << " kHz " << (offset > 0 ? "above" : "below") << " it";
            m_error = why.str();
            return false;
        }
        m_carrierHz = offset;
    }
    m_turn = std::polar(1.0, -kTwoPi * m_carrierHz / m_iqRate);
    return true;
}

// The start, held while the carrier was looked for, goes through first.
void FmDemodulator::releaseSearchBlock(std::vector<float>& audio) {
    std::vector<float> block;
    block.swap(m_searchBlock);
    process(block, audio);
}

void FmDemodulator::process(std::span<const float> iq, std::vector<float>& audio) {
    const std::size_t pairs = iq.size() / 2;
    m_mixed.resize(2 * pairs);
    std::complex<double> rotor = m_rotor;
    for (std::size_t i = 0; i < pairs; ++i) {
        const std::complex<float> r(static_cast<float>(rotor.real()),
                                    static_cast<float>(rotor.imag()));
        const std::complex<float> z = std::complex<float>(iq[2 * i], iq[2 * i + 1]) * r;
        m_mixed[2 * i] = z.real();
        m_mixed[2 * i + 1] = z.imag();
        rotor *= m_turn;
    }
    m_rotor = rotor / std::abs(rotor);
    if (m_channel) {
        m_filtered.clear();
        m_channel->push(m_mixed, m_filtered);
    } else {
        m_filtered.swap(m_mixed);
    }
    discriminate(audio);
}

// Each sample's phase step is the instantaneous frequency: the audio, full
// scale at the satellites' deviation.
void FmDemodulator::discriminate(std::vector<float>& audio) {
    const float toAudio = static_cast<float>(m_audioRate / (kTwoPi * kIqDeviationHz));
    const std::size_t pairs = m_filtered.size() / 2;
    const std::size_t start = audio.size();
    audio.resize(start + pairs);
    std::complex<float> previous = m_previous;
    double sum = 0.0;
    for (std::size_t i = 0; i < pairs; ++i) {
        const std::complex<float> z(m_filtered[2 * i], m_filtered[2 * i + 1]);
        const std::complex<float> step = z * std::conj(previous);
        const float v = fastAngle(step.imag(), step.real()) * toAudio;
        audio[start + i] = v;
        sum += v;
        previous = z;
    }
    m_previous = previous;
    m_meanSum += sum;
    m_meanCount += static_cast<long long>(pairs);
    if (m_meanCount >= static_cast<long long>(kFollowSeconds * m_audioRate)) {
        followCarrier(m_meanSum / static_cast<double>(m_meanCount) * kIqDeviationHz);
        m_meanSum = 0.0;
        m_meanCount = 0;
    }
}

void FmDemodulator::followCarrier(double meanHz) {
    m_carrierHz += kFollowGain * meanHz;
    m_turn = std::polar(1.0, -kTwoPi * m_carrierHz / m_iqRate);
}

} // namespace audio
