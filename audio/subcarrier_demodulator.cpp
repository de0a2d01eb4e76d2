#include "subcarrier_demodulator.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace audio {

namespace {

constexpr double kMixRateHz = 9600.0;
// The low-pass filter at 9600 Hz: the video reaches 2080 Hz, the mixing
// product's lower edge lies at 4800 - 2080 = 2720 Hz; cut between them. A
// Kaiser window (beta 6) over 47 taps holds the product below -60 dB.
constexpr int kTaps = 47;
constexpr double kCutoffHz = 2400.0;
constexpr double kKaiserBeta = 6.0;
// Levels are judged over chunks of half a second (one APT line, two WEFAX
// lines) and the last eight seconds of chunks; the reference peak then fades by
// half in thirty seconds, so that a fading signal is followed but the hiss after
// a pass is not lifted to full brightness at once.
constexpr std::size_t kChunk = kInterfaceRateHz / 2;
constexpr std::size_t kHistoryChunks = 16;
constexpr std::size_t kClipCount = kChunk / 200;
const float kPeakFadePerChunk = static_cast<float>(std::pow(0.5, 1.0 / 60.0));
// Audio goes to the resampler in pieces of this many frames.
constexpr std::size_t kResampleBlock = 8192;

double besselI0(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 30; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

std::array<float, kTaps> designFilter() {
    std::array<double, kTaps> h{};
    double sum = 0.0;
    const int mid = kTaps / 2;
    for (int k = 0; k < kTaps; ++k) {
        const double n = k - mid;
        const double x = 2.0 * kCutoffHz / kMixRateHz * n;
        const double sinc = n == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
        const double r = n / mid;
        const double w = besselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) / besselI0(kKaiserBeta);
        h[static_cast<std::size_t>(k)] = sinc * w;
        sum += h[static_cast<std::size_t>(k)];
    }
    std::array<float, kTaps> out{};
    for (int k = 0; k < kTaps; ++k)
        out[static_cast<std::size_t>(k)] = static_cast<float>(h[static_cast<std::size_t>(k)] / sum);
    return out;
}

const std::array<float, kTaps>& filter() {
    static const std::array<float, kTaps> taps = designFilter();
    return taps;
}

} // namespace

struct SubcarrierDemodulator::Resampler {
    soxr_t soxr = nullptr;
    ~Resampler() {
        if (soxr)
            soxr_delete(soxr);
    }
};

SubcarrierDemodulator::SubcarrierDemodulator(double inputRateHz)
    : m_mixed(kTaps - 1, 0.0f), m_next(0) {
    m_envelope.reserve(kChunk);
    if (!(inputRateHz > 0.0)) {
        m_ok = false;
        m_error = "no sample rate";
        return;
    }
    if (inputRateHz == kMixRateHz)
        return;
    m_ratio = kMixRateHz / inputRateHz;
    // Low quality is 16-bit precision, more than the interface's 8-bit samples;
    // the pass band is widened to keep the upper sideband, which reaches 4480 Hz
    // of the 4800 Hz available.
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_LQ, 0);
    quality.passband_end = 0.94;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t err = nullptr;
    m_resampler = std::make_unique<Resampler>();
    m_resampler->soxr = soxr_create(inputRateHz, kMixRateHz, 1, &err, &io, &quality, &runtime);
    if (err || !m_resampler->soxr) {
        m_ok = false;
        m_error = std::string("cannot resample: ") + (err ? err : "no resampler");
        m_resampler.reset();
    }
}

SubcarrierDemodulator::~SubcarrierDemodulator() = default;

void SubcarrierDemodulator::push(std::span<const float> mono, std::vector<std::uint8_t>& out) {
    if (!m_ok || m_finished)
        return;
    if (!m_resampler) {
        mixAndFilter(mono);
    } else {
        while (!mono.empty()) {
            const std::size_t n = std::min(mono.size(), kResampleBlock);
            // A little more room than the ratio asks for.
            m_resampled.resize(static_cast<std::size_t>(static_cast<double>(n) * m_ratio) + 64);
            std::size_t used = 0, made = 0;
            soxr_process(m_resampler->soxr, mono.data(), n, &used, m_resampled.data(),
                         m_resampled.size(), &made);
            mixAndFilter(std::span<const float>(m_resampled.data(), made));
            // soxr takes all input that fits its output room; whatever it left
            // goes round again.
            if (used == 0 && made == 0)
                break;
            mono = mono.subspan(used);
        }
    }
    while (m_envelope.size() >= kChunk)
        levelChunk(out);
}

void SubcarrierDemodulator::finish(std::vector<std::uint8_t>& out) {
    if (!m_ok || m_finished)
        return;
    if (m_resampler) {
        // Drain what the resampler's filter still holds.
        for (;;) {
            m_resampled.resize(kResampleBlock);
            std::size_t made = 0;
            soxr_process(m_resampler->soxr, nullptr, 0, nullptr, m_resampled.data(),
                         m_resampled.size(), &made);
            if (made == 0)
                break;
            mixAndFilter(std::span<const float>(m_resampled.data(), made));
        }
    }
    // Flush the filter with silence so that the last of the audio comes out;
    // audio that never began gives nothing.
    if (m_next > 0) {
        const std::vector<float> tail(kTaps, 0.0f);
        mixAndFilter(tail);
    }
    while (!m_envelope.empty())
        levelChunk(out);
    m_finished = true;
}

// Mixing by e^(-j pi n / 2) multiplies the samples by 1, -j, -1, j in turn: the
// even samples form the in-phase part and the odd ones the quadrature part, each
// with its sign. The filter's output is wanted at every second sample only, and
// there the in-phase part meets the filter's even taps and the quadrature part
// its odd ones.
void SubcarrierDemodulator::mixAndFilter(std::span<const float> at9600) {
    static constexpr float kSign[4] = {1.0f, -1.0f, -1.0f, 1.0f};
    const std::array<float, kTaps>& h = filter();
    const std::size_t carried = m_mixed.size();
    m_mixed.resize(carried + at9600.size());
    long long n = m_next;
    for (std::size_t i = 0; i < at9600.size(); ++i, ++n)
        m_mixed[carried + i] = at9600[i] * kSign[n & 3];
    // Outputs at the even absolute indices among the new samples.
    const std::size_t firstNew = carried;
    std::size_t pos = firstNew + static_cast<std::size_t>(m_next & 1);
    for (; pos < m_mixed.size(); pos += 2) {
        const float* z = m_mixed.data() + pos;
        float i = 0.0f, q = 0.0f;
        for (int k = 0; k + 1 < kTaps; k += 2) {
            i += h[static_cast<std::size_t>(k)] * z[-k];
            q += h[static_cast<std::size_t>(k + 1)] * z[-(k + 1)];
        }
        i += h[kTaps - 1] * z[-(kTaps - 1)];
        m_envelope.push_back(2.0f * std::sqrt(i * i + q * q));
    }
    m_next += static_cast<long long>(at9600.size());
    // Keep the filter's memory only.
    const std::size_t keep = kTaps - 1;
    if (m_mixed.size() > keep)
        m_mixed.erase(m_mixed.begin(), m_mixed.end() - static_cast<std::ptrdiff_t>(keep));
}

void SubcarrierDemodulator::levelChunk(std::vector<std::uint8_t>& out) {
    const std::size_t n = std::min(m_envelope.size(), kChunk);
    if (n == 0)
        return;
    m_sorted.assign(m_envelope.begin(), m_envelope.begin() + static_cast<std::ptrdiff_t>(n));
    const std::size_t clip = std::min(kClipCount * n / kChunk, n - 1);
    std::nth_element(m_sorted.begin(), m_sorted.begin() + static_cast<std::ptrdiff_t>(clip),
                     m_sorted.end());
    const float low = m_sorted[clip];
    const std::size_t hiIndex = n - 1 - clip;
    std::nth_element(m_sorted.begin(), m_sorted.begin() + static_cast<std::ptrdiff_t>(hiIndex),
                     m_sorted.end());
    const float high = m_sorted[hiIndex];
    m_history.push_back({low, high});
    if (m_history.size() > kHistoryChunks)
        m_history.pop_front();
    float refLow = low, refHigh = high;
    for (const Extremes& e : m_history) {
        refLow = std::min(refLow, e.low);
        refHigh = std::max(refHigh, e.high);
    }
    m_peak = std::max(refHigh, m_peak * kPeakFadePerChunk);
    refHigh = m_peak;
    const float span = refHigh - refLow;
    const std::size_t start = out.size();
    out.resize(start + n);
    if (!(span > 1e-6f)) {
        // Digital silence: nothing at the interface's input.
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(), 0);
    } else {
        const float scale = static_cast<float>(kPeakLevel) / span;
        for (std::size_t k = 0; k < n; ++k) {
            const float v = (m_envelope[k] - refLow) * scale + 0.5f;
            out[start + k] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
        }
    }
    m_envelope.erase(m_envelope.begin(), m_envelope.begin() + static_cast<std::ptrdiff_t>(n));
}

} // namespace audio
