/*
 * Turns a stream of interface samples (4800 bytes a second) into audio in which each byte is the
 * amplitude of a 2400 Hz subcarrier, and hands the audio to a sink block by block. When the signal
 * path has neither clock error nor Doppler, modulate() brings the envelope to the audio rate with
 * the soxr resampler. Otherwise modulateAlongPath() computes each audio sample's satellite time
 * directly and reads the envelope there through a windowed-sinc interpolator.
 * writeModulatedRecording() sends the blocks to libsndfile, first through FrequencyModulator for
 * I/Q recordings. appendModulatedRaw() turns the same blocks into 16-bit bytes.
 */
#include "subcarrier_modulator.h"

#include "subcarrier_demodulator.h"

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace audio {

namespace {

constexpr double kSubcarrierHz = 2400.0;
// The interface's output is proportional to the subcarrier's amplitude, so a
// sample's value is the amplitude itself: 0 no subcarrier, 255 full white,
// which stays clear of full scale so that 8-bit audio does not clip.
constexpr float kWhiteAmplitude = 0.9f;
// One second of interface samples per block, so memory use does not grow with the length of the
// pass.
constexpr std::size_t kBlock = 4800;

// Interface samples -> audio at rateHz, handed to sink block by block. The
// envelope is brought to the audio rate by the band-limited resampler, then
// multiplied by the subcarrier.
void modulate(std::span<const std::uint8_t> samples, int rateHz,
              const std::function<void(std::span<const float>)>& sink) {
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t err = nullptr;
    // One float channel at high quality; if creation fails, nothing reaches the sink.
    soxr_t soxr = soxr_create(kInterfaceRateHz, rateHz, 1, &err, &io, &quality, nullptr);
    if (err || !soxr)
        return;
    const double ratio = static_cast<double>(rateHz) / kInterfaceRateHz;
    std::vector<float> envelope;
    // Room for one block's output at the rate ratio, plus slack; at 11025 Hz that is 11025 + 256
    // floats. soxr may still return fewer samples per call, which the loop below handles.
    std::vector<float> audio(static_cast<std::size_t>(kBlock * ratio) + 256);
    const double step = 2.0 * std::numbers::pi * kSubcarrierHz / rateHz;
    long long n = 0;
    // n counts audio samples across every block, so the subcarrier's phase runs on without a break
    // at block edges. Ten seconds of samples hold exactly 24000 subcarrier cycles, so taking n
    // modulo rateHz * 10 leaves the phase unchanged while keeping the cosine's argument small.
    auto emit = [&](std::size_t made) {
        for (std::size_t i = 0; i < made; ++i, ++n)
            audio[i] = static_cast<float>(audio[i] *
                                          std::cos(step * static_cast<double>(n % (rateHz * 10))));
        sink(std::span<const float>(audio.data(), made));
    };
    for (std::size_t at = 0; at < samples.size(); at += kBlock) {
        const std::size_t count = std::min(kBlock, samples.size() - at);
        envelope.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            envelope[i] = kWhiteAmplitude * samples[at + i] / 255.0f;
        std::size_t used = 0;
        while (used < count) {
            std::size_t took = 0, made = 0;
            soxr_process(soxr, envelope.data() + used, count - used, &took, audio.data(),
                         audio.size(), &made);
            used += took;
            emit(made);
            // A call that neither takes nor makes samples ends the block rather than spinning.
            if (took == 0 && made == 0)
                break;
        }
    }
    // Null input tells soxr the input is over; this drains the samples its filter still holds.
    for (;;) {
        std::size_t made = 0;
        soxr_process(soxr, nullptr, 0, nullptr, audio.data(), audio.size(), &made);
        if (made == 0)
            break;
        emit(made);
    }
    soxr_delete(soxr);
}

// The satellite's time at recorder time t for a pass lasting `duration`
// seconds: the Doppler curve's stretch is -d (t - tc) / sqrt((t - tc)^2 + w^2)
// about mid-pass tc, whose integral this is.
double satelliteTime(double t, double duration, double doppler) {
    if (doppler == 0.0)
        return t;
    // tc is mid-pass and w sets how sharply the stretch swings. Subtracting hypot(tc, w) makes
    // satelliteTime(0) = 0. For a 40 s pass, tc = 20 and w = 4, so at t = 0 the rate is 1 + 0.981
    // d, reaching the opposite value at the end.
    const double tc = duration / 2.0;
    const double w = duration / 10.0;
    return t - doppler * (std::hypot(t - tc, w) - std::hypot(tc, w));
}

// A windowed-sinc interpolator of the interface samples at any instant: 8 taps
// either side, 256 phases.
class EnvelopeAt {
public:
    explicit EnvelopeAt(std::span<const std::uint8_t> samples) : m_samples(samples) {
        m_table.resize(kPhases * 2 * kHalf);
        // Each of the 256 phases holds 16 taps at offsets from -7 - f to 8 - f. The cosine-squared
        // window falls to zero 8 samples from the centre.
        for (int p = 0; p < kPhases; ++p) {
            const double f = static_cast<double>(p) / kPhases;
            double sum = 0.0;
            for (int m = 0; m < 2 * kHalf; ++m) {
                const double x = static_cast<double>(m - kHalf + 1) - f;
                const double sinc = std::abs(x) < 1e-9
                                        ? 1.0
                                        : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
                const double window = std::cos(std::numbers::pi * x / (2.0 * kHalf));
                m_table[static_cast<std::size_t>(p * 2 * kHalf + m)] =
                    static_cast<float>(sinc * window * window);
                sum += sinc * window * window;
            }
            // Each phase is scaled to sum to one, so a constant input, such as grey, comes out at
            // the same level at every phase.
            for (int m = 0; m < 2 * kHalf; ++m)
                m_table[static_cast<std::size_t>(p * 2 * kHalf + m)] /= static_cast<float>(sum);
        }
    }
    // The amplitude at sample position x (4800 a second).
    float operator()(double x) const {
        const auto i = static_cast<long long>(std::floor(x));
        // The phase is the fraction truncated to 256ths; for x = 10.3, i = 10 and p = 76.
        const auto p = static_cast<int>((x - static_cast<double>(i)) * kPhases);
        const float* t = m_table.data() + static_cast<std::size_t>(p * 2 * kHalf);
        const auto n = static_cast<long long>(m_samples.size());
        float sum = 0.0f;
        for (int m = 0; m < 2 * kHalf; ++m) {
            const long long k = i - kHalf + 1 + m;
            // Taps before the first sample or past the last count as zero, so the amplitude fades
            // to no subcarrier beyond the stream's ends.
            if (k >= 0 && k < n)
                sum += t[m] * static_cast<float>(m_samples[static_cast<std::size_t>(k)]);
        }
        return kWhiteAmplitude * sum / 255.0f;
    }

private:
    static constexpr int kHalf = 8;
    static constexpr int kPhases = 256;
    std::span<const std::uint8_t> m_samples;
    std::vector<float> m_table;
};

// The same audio as modulate(), its timing bent by the signal path: a recorder
// running fast takes its samples closer together in true time, and true time
// runs into the satellite's time through the Doppler curve.
void modulateAlongPath(std::span<const std::uint8_t> samples, int rateHz, const SignalPath& path,
                       const std::function<void(std::span<const float>)>& sink) {
    const EnvelopeAt envelope(samples);
    const double duration = static_cast<double>(samples.size()) / kInterfaceRateHz;
    // A recorder running fast takes more samples per true second. At 11025 Hz with +1000 ppm, this
    // is 11036.025, and audio sample n lies at n / 11036.025 true seconds.
    const double trueRate = rateHz * (1.0 + path.clockErrorPpm * 1e-6);
    const double doppler = path.dopplerPpm * 1e-6;
    std::vector<float> audio(kBlock);
    for (long long n = 0;; n += static_cast<long long>(kBlock)) {
        std::size_t made = 0;
        for (; made < kBlock; ++made) {
            const double t =
                satelliteTime(static_cast<double>(n + static_cast<long long>(made)) / trueRate,
                              duration, doppler);
            // The audio ends once satellite time passes the stream's end, which leaves a short
            // final block. If the end falls exactly on a block edge, the next pass makes nothing,
            // sends nothing and returns.
            if (t >= duration)
                break;
            double cycles = kSubcarrierHz * t;
            // The phase comes from absolute time, cut to its fraction so that the cosine's
            // argument stays in [0, 2π) however long the pass runs.
            cycles -= std::floor(cycles);
            audio[made] = static_cast<float>(envelope(t * kInterfaceRateHz) *
                                             std::cos(2.0 * std::numbers::pi * cycles));
        }
        if (made > 0)
            sink(std::span<const float>(audio.data(), made));
        if (made < kBlock)
            return;
    }
}

void modulateSignal(std::span<const std::uint8_t> samples, int rateHz, const SignalPath& path,
                    const std::function<void(std::span<const float>)>& sink) {
    if (path.clockErrorPpm == 0.0 && path.dopplerPpm == 0.0)
        modulate(samples, rateHz, sink);
    else
        modulateAlongPath(samples, rateHz, path, sink);
}

// Audio as an SDR hears it: the audio frequency-modulates a carrier at the
// offset, given as interleaved I and Q.
class FrequencyModulator {
public:
    FrequencyModulator(int rateHz, double offsetHz) : m_rate(rateHz), m_offset(offsetHz) {}
    void operator()(std::span<const float> audio, std::vector<float>& iq) {
        iq.resize(2 * audio.size());
        for (std::size_t i = 0; i < audio.size(); ++i) {
            // The instantaneous frequency is the offset plus the deviation scaled by the audio.
            // With a 6 kHz offset and audio at 0.9, it is 21300 Hz, or 0.111 cycles per sample at
            // 192 kHz.
            m_cycles += (m_offset + kIqDeviationHz * audio[i]) / m_rate;
            m_cycles -= std::floor(m_cycles);
            const double a = 2.0 * std::numbers::pi * m_cycles;
            iq[2 * i] = static_cast<float>(kIqAmplitude * std::cos(a));
            iq[2 * i + 1] = static_cast<float>(kIqAmplitude * std::sin(a));
        }
    }

private:
    static constexpr double kIqAmplitude = 0.7;
    double m_rate;
    double m_offset;
    double m_cycles = 0.0;
};

} // namespace

int sndfileFormatNamed(const std::string& name) {
    if (name == "wav8")
        return SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
    if (name == "wav16")
        return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    if (name == "wav24")
        return SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    if (name == "wavfloat")
        return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    if (name == "flac16")
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    if (name == "flac24")
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    if (name == "ogg")
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    return 0;
}

bool writeModulatedRecording(const std::string& path, std::span<const std::uint8_t> samples,
                             const RecordingFormat& format, std::string* error,
                             const SignalPath& signal) {
    SF_INFO info{};
    info.samplerate = format.rateHz;
    info.channels = signal.iq ? 2 : format.channels;
    info.format = format.sndfileFormat;
    if (!sf_format_check(&info)) {
        if (error)
            *error = "unsupported recording format";
        return false;
    }
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        if (error)
            *error = sf_strerror(nullptr);
        return false;
    }
    std::vector<float> frames;
    bool ok = true;
    FrequencyModulator fm(format.rateHz, signal.carrierOffsetHz);
    modulateSignal(samples, format.rateHz, signal, [&](std::span<const float> mono) {
        if (signal.iq) {
            fm(mono, frames);
        } else {
            // Mono audio is copied into every channel of each frame.
            frames.resize(mono.size() * static_cast<std::size_t>(format.channels));
            for (std::size_t i = 0; i < mono.size(); ++i)
                for (int c = 0; c < format.channels; ++c)
                    frames[i * static_cast<std::size_t>(format.channels) +
                           static_cast<std::size_t>(c)] = mono[i];
        }
        // In both branches mono.size() is the frame count; the I/Q vector holds two floats per
        // frame.
        const auto count = static_cast<sf_count_t>(mono.size());
        // After the first failed write, later blocks are still modulated but are no longer
        // written.
        if (ok && sf_writef_float(file, frames.data(), count) != count)
            ok = false;
    });
    if (!ok && error)
        *error = sf_strerror(file);
    // The file is closed even after a failed write, and a failed close also makes the result
    // false.
    return sf_close(file) == 0 && ok;
}

void appendModulatedRaw(std::span<const std::uint8_t> samples, int rateHz, std::string& out) {
    modulate(samples, rateHz, [&](std::span<const float> mono) {
        for (float v : mono) {
            const auto s =
                static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
            // Low byte first, for little-endian output.
            out.push_back(static_cast<char>(s & 0xFF));
            out.push_back(static_cast<char>((s >> 8) & 0xFF));
        }
    });
}

} // namespace audio
