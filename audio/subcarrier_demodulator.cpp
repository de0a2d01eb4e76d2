#include "subcarrier_demodulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace audio {

namespace {

constexpr long long kSubcarrierHz = 2400;
// The video reaches 2080 Hz (NOAA's 4160 words a second); the mixing product
// around 4800 Hz begins at 4800 - 2080 = 2720 Hz. The filters pass the one and
// stop the other; what lies between is empty in a clean signal and folds above
// 2080 Hz at worst.
constexpr double kVideoHz = 2080.0;
constexpr double kProductHz = 2720.0;
// Audio at or above twice this rate first goes down by a whole factor.
constexpr long long kFirstStageRateHz = 9600;
constexpr long long kHighestRateHz = 1000000;
// Kaiser windows of beta 5.65 hold the stop band 60 dB down, more than the
// interface's 8-bit samples tell apart; the length follows from the width of
// the transition.
constexpr double kKaiserBeta = 5.65;
constexpr double kKaiserLengthFactor = (60.0 - 8.0) / (2.285 * 2.0 * std::numbers::pi);
// Timing finer than this fraction of an input sample changes nothing at 8 bits.
constexpr long long kMostPhases = 1024;

// Levels are judged over chunks of half a second (one APT line, two WEFAX
// lines) and the last eight seconds of chunks; the reference peak then fades by
// half in thirty seconds, so that a fading signal is followed but the hiss after
// a pass is not lifted to full brightness at once.
constexpr std::size_t kChunk = kInterfaceRateHz / 2;
constexpr std::size_t kHistoryChunks = 16;
constexpr std::size_t kClipCount = kChunk / 200;
const float kPeakFadePerChunk = static_cast<float>(std::pow(0.5, 1.0 / 60.0));
// Audio is mixed and filtered in pieces of this many samples.
constexpr std::size_t kBlock = 8192;

double besselI0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

} // namespace

PairDecimator::PairDecimator(long long inRate, long long outRate, double inRateHz, double passHz,
                             double stopHz) {
    const long long g = std::gcd(inRate, outRate);
    const long long a = inRate / g;
    const long long b = outRate / g;
    m_step = a / b;
    m_stepPhase = a % b;
    m_phases = b;
    buildTable(std::min(m_phases, kMostPhases), inRateHz, passHz, stopHz);
}

PairDecimator::PairDecimator(long long inRate, long long outRate, double inRateHz, double passHz,
                             double stopHz, SubcarrierClock* clock)
    : m_clock(clock) {
    m_phases = kMostPhases;
    buildTable(kMostPhases, inRateHz, passHz, stopHz);
    const double step =
        clock ? clock->step() : static_cast<double>(inRate) / static_cast<double>(outRate);
    m_steeredStep = static_cast<std::uint64_t>(std::llround(std::ldexp(step, 32)));
    m_blockPairs.reserve(2 * SubcarrierClock::kBlock);
    m_blockInstants.reserve(SubcarrierClock::kBlock);
}

void PairDecimator::buildTable(long long tablePhases, double inRateHz, double passHz,
                               double stopHz) {
    const double cutoff = (passHz + stopHz) / 2.0 / inRateHz; // cycles a sample
    const double width = (stopHz - passHz) / inRateHz;
    m_half = static_cast<int>(std::ceil(kKaiserLengthFactor / width / 2.0));
    m_half = std::max(2, m_half + (m_half & 1)); // whole groups of four pairs
    m_taps = 2 * m_half;

    // Tap m of a phase meets input sample at + m - (half - 1), where the output
    // lies at + phase / phases. Each phase sums to one, so that no phase lends
    // the envelope a gain of its own.
    m_table.assign(static_cast<std::size_t>(tablePhases * m_taps * 2), 0.0f);
    const double i0Beta = besselI0(kKaiserBeta);
    std::vector<double> h(static_cast<std::size_t>(m_taps));
    for (long long p = 0; p < tablePhases; ++p) {
        const double fraction = static_cast<double>(p) / static_cast<double>(tablePhases);
        double sum = 0.0;
        for (int m = 0; m < m_taps; ++m) {
            const double t = fraction + (m_half - 1) - m;
            const double x = 2.0 * cutoff * t;
            const double sinc =
                std::abs(x) < 1e-12 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            const double r = t / m_half;
            const double w =
                r * r >= 1.0 ? 0.0 : besselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) / i0Beta;
            h[static_cast<std::size_t>(m)] = sinc * w;
            sum += sinc * w;
        }
        float* row = m_table.data() + p * m_taps * 2;
        for (int m = 0; m < m_taps; ++m) {
            const auto v = static_cast<float>(h[static_cast<std::size_t>(m)] / sum);
            row[2 * m] = v;
            row[2 * m + 1] = v;
        }
    }
    // Silence before the first sample, so that the first output is centred on it.
    m_base = -(m_half - 1);
    m_pairs.assign(static_cast<std::size_t>(2 * (m_half - 1)), 0.0f);
}

void PairDecimator::push(std::span<const float> pairs, std::vector<float>& out) {
    m_pairs.insert(m_pairs.end(), pairs.begin(), pairs.end());
    m_received += static_cast<long long>(pairs.size() / 2);
    run(out, false);
}

void PairDecimator::finish(std::vector<float>& out) {
    m_pairs.resize(m_pairs.size() + static_cast<std::size_t>(2 * (m_half + 1)), 0.0f);
    run(out, true);
}

namespace {

// One output: the table row's taps over the pairs from z on.
inline void filterPair(const float* t, const float* z, std::size_t width, std::vector<float>& out) {
    // Eight running sums, even ones in-phase and odd ones quadrature, which
    // the compiler keeps in vector registers.
    float acc[8] = {};
    for (std::size_t i = 0; i < width; i += 8)
        for (std::size_t u = 0; u < 8; ++u)
            acc[u] += t[i + u] * z[i + u];
    out.push_back((acc[0] + acc[2]) + (acc[4] + acc[6]));
    out.push_back((acc[1] + acc[3]) + (acc[5] + acc[7]));
}

} // namespace

void PairDecimator::run(std::vector<float>& out, bool toEnd) {
    if (m_steeredStep != 0) {
        runSteered(out, toEnd);
        return;
    }
    const long long available = m_base + static_cast<long long>(m_pairs.size() / 2);
    const long long tablePhases = std::min(m_phases, kMostPhases);
    const std::size_t width = static_cast<std::size_t>(m_taps) * 2;
    while (m_at + m_half < available && (!toEnd || m_at < m_received)) {
        const long long row = tablePhases == m_phases ? m_phase : m_phase * tablePhases / m_phases;
        const float* t = m_table.data() + static_cast<std::size_t>(row) * width;
        const float* z = m_pairs.data() + 2 * static_cast<std::size_t>(m_at - m_half + 1 - m_base);
        filterPair(t, z, width, out);
        m_at += m_step;
        m_phase += m_stepPhase;
        if (m_phase >= m_phases) {
            m_phase -= m_phases;
            ++m_at;
        }
    }
    dropUsed(available);
}

// The position advances in fixed point; the table row is the nearest phase
// below it (a thousandth of an input sample, far finer than 8-bit samples
// tell apart). Every clock block the clock sees the outputs and sets the step.
void PairDecimator::runSteered(std::vector<float>& out, bool toEnd) {
    const long long available = m_base + static_cast<long long>(m_pairs.size() / 2);
    const std::size_t width = static_cast<std::size_t>(m_taps) * 2;
    constexpr int kRowShift = 32 - 10; // kMostPhases = 2^10
    constexpr std::uint64_t kFractionMask = (std::uint64_t{1} << 32) - 1;
    while (m_at + m_half < available && (!toEnd || m_at < m_received)) {
        const auto row = static_cast<std::size_t>(m_fraction >> kRowShift);
        const float* t = m_table.data() + row * width;
        const float* z = m_pairs.data() + 2 * static_cast<std::size_t>(m_at - m_half + 1 - m_base);
        const std::size_t made = out.size();
        filterPair(t, z, width, out);
        if (m_clock) {
            m_blockPairs.push_back(out[made]);
            m_blockPairs.push_back(out[made + 1]);
            m_blockInstants.push_back(static_cast<double>(m_at) +
                                      std::ldexp(static_cast<double>(m_fraction), -32));
            if (m_blockInstants.size() == SubcarrierClock::kBlock) {
                m_clock->observe(m_blockPairs, m_blockInstants);
                m_steeredStep =
                    static_cast<std::uint64_t>(std::llround(std::ldexp(m_clock->step(), 32)));
                m_blockPairs.clear();
                m_blockInstants.clear();
            }
        }
        const std::uint64_t next = m_fraction + m_steeredStep;
        m_at += static_cast<long long>(next >> 32);
        m_fraction = next & kFractionMask;
    }
    dropUsed(available);
}

// Keep only what the next output reaches back to.
void PairDecimator::dropUsed(long long available) {
    const long long drop = std::min(m_at - m_half + 1 - m_base, available - m_base);
    if (drop > 0) {
        m_pairs.erase(m_pairs.begin(), m_pairs.begin() + static_cast<std::ptrdiff_t>(2 * drop));
        m_base += drop;
    }
}

SubcarrierDemodulator::SubcarrierDemodulator(double inputRateHz, bool tracking) {
    m_envelope.reserve(2 * kChunk);
    const long long rate = std::isfinite(inputRateHz) ? std::llround(inputRateHz) : 0;
    // The subcarrier has to lie below half the rate.
    if (rate <= 2 * kSubcarrierHz || rate > kHighestRateHz) {
        m_ok = false;
        m_error = "cannot demodulate audio at " + std::to_string(rate) + " samples a second";
        return;
    }
    // One period of the subcarrier's phase at this rate: rate / gcd(rate, 2400)
    // samples. The phase is reckoned in whole numbers, so it never drifts.
    const long long period = rate / std::gcd(rate, kSubcarrierHz);
    m_mixing.resize(static_cast<std::size_t>(2 * period));
    for (long long n = 0; n < period; ++n) {
        const double phase = 2.0 * std::numbers::pi *
                             static_cast<double>((n * kSubcarrierHz) % rate) /
                             static_cast<double>(rate);
        m_mixing[static_cast<std::size_t>(2 * n)] = static_cast<float>(std::cos(phase));
        m_mixing[static_cast<std::size_t>(2 * n + 1)] = static_cast<float>(-std::sin(phase));
    }
    const double rateHz = static_cast<double>(rate);
    const long long factor = rate / kFirstStageRateHz;
    // What folds onto the band below kProductHz after a first reduction by a
    // whole factor comes from above rate / factor - kProductHz: stop there.
    const long long divisor = factor >= 2 ? factor : 1;
    const double reducedHz = rateHz / static_cast<double>(divisor);
    if (divisor > 1)
        m_first =
            std::make_unique<PairDecimator>(factor, 1, rateHz, kVideoHz, reducedHz - kProductHz);
    if (tracking) {
        // The second stage's input sample n lies at audio sample n * divisor,
        // where the mixing's phase is 2400 * n * divisor / rate cycles.
        m_clock = std::make_unique<SubcarrierClock>(static_cast<double>(kSubcarrierHz) / reducedHz,
                                                    reducedHz / kInterfaceRateHz);
        m_second = std::make_unique<PairDecimator>(rate, divisor * kInterfaceRateHz, reducedHz,
                                                   kVideoHz, kProductHz, m_clock.get());
    } else {
        m_second = std::make_unique<PairDecimator>(rate, divisor * kInterfaceRateHz, reducedHz,
                                                   kVideoHz, kProductHz);
    }
}

SubcarrierDemodulator::~SubcarrierDemodulator() = default;

void SubcarrierDemodulator::push(std::span<const float> mono, std::vector<std::uint8_t>& out) {
    if (!m_ok || m_finished)
        return;
    const std::size_t period = m_mixing.size() / 2;
    while (!mono.empty()) {
        const std::size_t n = std::min(mono.size(), kBlock);
        m_mixed.resize(2 * n);
        std::size_t k = m_mixingAt;
        for (std::size_t i = 0; i < n; ++i) {
            m_mixed[2 * i] = mono[i] * m_mixing[2 * k];
            m_mixed[2 * i + 1] = mono[i] * m_mixing[2 * k + 1];
            if (++k == period)
                k = 0;
        }
        m_mixingAt = k;
        m_atInterfaceRate.clear();
        if (m_first) {
            m_between.clear();
            m_first->push(m_mixed, m_between);
            m_second->push(m_between, m_atInterfaceRate);
        } else {
            m_second->push(m_mixed, m_atInterfaceRate);
        }
        envelopeOf(m_atInterfaceRate);
        while (m_envelope.size() >= kChunk)
            levelChunk(out);
        mono = mono.subspan(n);
    }
}

void SubcarrierDemodulator::finish(std::vector<std::uint8_t>& out) {
    if (!m_ok || m_finished)
        return;
    m_atInterfaceRate.clear();
    if (m_first) {
        m_between.clear();
        m_first->finish(m_between);
        m_second->push(m_between, m_atInterfaceRate);
    }
    m_second->finish(m_atInterfaceRate);
    envelopeOf(m_atInterfaceRate);
    while (!m_envelope.empty())
        levelChunk(out);
    m_finished = true;
}

// Mixing a carrier of amplitude A down to base band leaves A / 2.
void SubcarrierDemodulator::envelopeOf(std::span<const float> pairs) {
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
        m_envelope.push_back(2.0f * std::sqrt(pairs[i] * pairs[i] + pairs[i + 1] * pairs[i + 1]));
}

void SubcarrierDemodulator::levelChunk(std::vector<std::uint8_t>& out) {
    const std::size_t n = std::min(m_envelope.size(), kChunk);
    if (n == 0)
        return;
    m_sorted.assign(m_envelope.begin(), m_envelope.begin() + static_cast<std::ptrdiff_t>(n));
    const std::size_t clip = std::min(kClipCount * n / kChunk, n - 1);
    const std::size_t hiIndex = n - 1 - clip;
    std::nth_element(m_sorted.begin(), m_sorted.begin() + static_cast<std::ptrdiff_t>(hiIndex),
                     m_sorted.end());
    m_history.push_back(m_sorted[hiIndex]);
    if (m_history.size() > kHistoryChunks)
        m_history.pop_front();
    const float recent = *std::max_element(m_history.begin(), m_history.end());
    m_peak = std::max(recent, m_peak * kPeakFadePerChunk);
    const std::size_t start = out.size();
    out.resize(start + n);
    if (!(m_peak > 1e-6f)) {
        // Digital silence: nothing at the interface's input.
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), 0);
    } else {
        const float gain = static_cast<float>(kPeakLevel) / m_peak;
        for (std::size_t k = 0; k < n; ++k) {
            const float v = m_envelope[k] * gain + 0.5f;
            out[start + k] = static_cast<std::uint8_t>(std::min(v, 255.0f));
        }
    }
    m_envelope.erase(m_envelope.begin(), m_envelope.begin() + static_cast<std::ptrdiff_t>(n));
}

} // namespace audio
