/*
 * Reads WAVE bytes into mono float samples and demodulates an amplitude-modulated 2400 Hz
 * subcarrier into 8-bit envelope samples at kSampleRate. parseWav walks the RIFF chunks, reads the
 * format with readFormat, and stops at the first data chunk, so a format chunk after the data is
 * never read. Each frame's channels are averaged into one sample in about -1..1. demodulateApt
 * mixes to base band, then filters and resamples in one pass using windowed-sinc taps cached for
 * 256 fractional phases. It then takes the magnitude and stretches the levels so that 0.5% of
 * samples clip at each end. readWavFile only loads a file's bytes and hands them to parseWav.
 */
#include "wav_demod.h"

#include "sample_stream.h"

#include "platform/byte_io.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>

namespace synth {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr double kSubcarrierHz = 2400.0;
constexpr double kCutoffHz = 2200.0;
// The filter spans 5 ms on each side of an output; at 48 kHz that is 240 taps each way.
constexpr double kFilterHalfSeconds = 0.005;
// Output positions are rounded to 1/256 of an input sample, which bounds how many tap sets can be
// cached.
constexpr int kFilterPhases = 256;
// This fraction of the envelope samples is allowed to clip at each end; 4800 outputs give 24.
constexpr double kClipFraction = 0.005;

// The error text is optional, and the return is always false, so callers can fail in one
// statement.
bool fail(std::string* error, const char* why) {
    if (error)
        *error = why;
    return false;
}

struct Format {
    std::uint16_t tag = 0;
    int channels = 0;
    int sampleRate = 0;
    int blockAlign = 0;
    int bits = 0;
};

// Reads the format fields in file order and fails if the chunk ends before them. For the
// extensible format it takes the real tag from its sub-format.
bool readFormat(platform::ByteReader& chunk, Format& f, std::string* error) {
    f.tag = chunk.readU16le();
    f.channels = chunk.readU16le();
    f.sampleRate = static_cast<int>(chunk.readU32le());
    chunk.readU32le(); // byte rate
    f.blockAlign = chunk.readU16le();
    f.bits = chunk.readU16le();
    if (!chunk.ok())
        return fail(error, "format chunk too short");
    if (f.tag == kFormatExtensible) {
        chunk.readU16le();         // extension size
        chunk.readU16le();         // valid bits
        chunk.readU32le();         // channel mask
        f.tag = chunk.readU16le(); // the sub-format GUID starts with the format tag
        if (!chunk.ok())
            return fail(error, "extensible format chunk too short");
    }
    if (f.tag != kFormatPcm && f.tag != kFormatFloat)
        return fail(error, "not PCM or float audio");
    // Sample rates must lie between 1000 and 1000000, and at least one channel is required.
    if (f.channels < 1 || f.sampleRate < 1000 || f.sampleRate > 1000000)
        return fail(error, "unusable channel count or sample rate");
    const bool bitsOk = f.tag == kFormatFloat
                            ? f.bits == 32
                            : (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
    // The block size must equal channels times bytes per sample exactly, so padded sample
    // containers are rejected.
    if (!bitsOk || f.blockAlign != f.channels * f.bits / 8)
        return fail(error, "unsupported sample size");
    return true;
}

// Scales each integer format to about -1..1; 8-bit samples are unsigned around 128, and float
// samples are clamped.
float readSample(platform::ByteReader& r, const Format& f) {
    if (f.tag == kFormatFloat)
        return std::clamp(r.readF32le(), -1.0f, 1.0f);
    switch (f.bits) {
    case 8:
        return (static_cast<int>(r.readU8()) - 128) / 128.0f;
    case 16:
        return r.readI16le() / 32768.0f;
    case 24: {
        const std::uint32_t lo = r.readU16le();
        const std::uint32_t hi = r.readU8();
        // The three bytes are placed at the top of 32 bits and shifted back down to extend the
        // sign; bytes 00 00 80 give -8388608, which is -1.0.
        auto v = static_cast<std::int32_t>((hi << 24) | (lo << 8)) >> 8;
        return static_cast<float>(v) / 8388608.0f;
    }
    default:
        return static_cast<float>(r.readI32le() / 2147483648.0);
    }
}

// An ideal 2200 Hz low-pass shaped by a Blackman window, and zero outside ±5 ms.
double windowedSinc(double tSeconds) {
    if (std::abs(tSeconds) >= kFilterHalfSeconds)
        return 0.0;
    const double x = 2.0 * kCutoffHz * tSeconds;
    const double sinc = x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
    // Blackman window over the filter's span.
    const double u = (tSeconds / kFilterHalfSeconds + 1.0) / 2.0;
    const double w = 0.42 - 0.5 * std::cos(2.0 * std::numbers::pi * u) +
                     0.08 * std::cos(4.0 * std::numbers::pi * u);
    return sinc * w;
}

} // namespace

std::optional<WavAudio> parseWav(std::span<const std::uint8_t> bytes, std::string* error) {
    platform::ByteReader r(bytes);
    const std::string riff = r.readFixedText(4);
    // The RIFF size is skipped, because recorders may leave it wrong.
    r.readU32le();
    const std::string wave = r.readFixedText(4);
    if (!r.ok() || riff != "RIFF" || wave != "WAVE") {
        fail(error, "not a RIFF WAVE file");
        return std::nullopt;
    }
    Format format;
    bool haveFormat = false;
    std::span<const std::uint8_t> data;
    bool haveData = false;
    // A chunk header needs 8 bytes, and the walk ends at the first data chunk.
    while (r.remaining() >= 8 && !haveData) {
        const std::string id = r.readFixedText(4);
        const std::uint32_t size = r.readU32le();
        const std::size_t start = r.position();
        // A recorder that stopped early may leave a data size past the end.
        const std::size_t available = std::min<std::size_t>(size, r.remaining());
        if (id == "fmt ") {
            platform::ByteReader chunk(bytes.subspan(start, available));
            if (!readFormat(chunk, format, error))
                return std::nullopt;
            haveFormat = true;
        } else if (id == "data") {
            data = bytes.subspan(start, available);
            haveData = true;
        }
        // A chunk of odd size is followed by a pad byte; the 3-byte LIST chunk in the tests
        // advances by 4.
        r.seek(start + available + (available % 2));
    }
    if (!haveFormat || !haveData) {
        fail(error, haveFormat ? "no data chunk" : "no format chunk");
        return std::nullopt;
    }
    WavAudio audio;
    audio.sampleRate = format.sampleRate;
    // A trailing partial frame is dropped.
    const std::size_t frames = data.size() / static_cast<std::size_t>(format.blockAlign);
    audio.mono.reserve(frames);
    platform::ByteReader d(data);
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (int c = 0; c < format.channels; ++c)
            sum += readSample(d, format);
        audio.mono.push_back(sum / static_cast<float>(format.channels));
    }
    return audio;
}

std::optional<WavAudio> readWavFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail(error, "cannot open the file");
        return std::nullopt;
    }
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    return parseWav(bytes, error);
}

std::vector<std::uint8_t> demodulateApt(const WavAudio& audio) {
    const double rate = audio.sampleRate;
    const auto n = static_cast<std::int64_t>(audio.mono.size());
    if (rate <= 0 || n == 0)
        return {};
    // Mix to base band once; the filter then runs on I and Q.
    std::vector<float> in(audio.mono.size()), qu(audio.mono.size());
    // Phase steps at 2400 Hz; fmod keeps the angle small so precision holds late in long
    // recordings.
    const double step = 2.0 * std::numbers::pi * kSubcarrierHz / rate;
    for (std::int64_t i = 0; i < n; ++i) {
        const double phase = std::fmod(step * static_cast<double>(i), 2.0 * std::numbers::pi);
        in[static_cast<std::size_t>(i)] = static_cast<float>(audio.mono[i] * std::cos(phase));
        qu[static_cast<std::size_t>(i)] = static_cast<float>(audio.mono[i] * std::sin(phase));
    }
    // The half-width in taps is rounded up: 48000 Hz gives 240 and 11025 Hz gives 56.
    const auto half = static_cast<int>(std::ceil(kFilterHalfSeconds * rate));
    // Filter taps for each fractional position of an output sample between two
    // input samples, normalised to unit gain at DC.
    std::map<int, std::vector<float>> taps;
    // Each phase's taps are built on first use; the returned reference stays valid because map
    // entries never move.
    auto tapsFor = [&](int phase) -> const std::vector<float>& {
        auto it = taps.find(phase);
        if (it != taps.end())
            return it->second;
        std::vector<float> t(static_cast<std::size_t>(2 * half + 1));
        double sum = 0.0;
        const double frac = static_cast<double>(phase) / kFilterPhases;
        for (int k = -half; k <= half; ++k) {
            // Tap k sits k - frac input samples from the output instant, which lies frac of a
            // sample past the base sample.
            const double w = windowedSinc((k - frac) / rate);
            t[static_cast<std::size_t>(k + half)] = static_cast<float>(w);
            sum += w;
        }
        for (float& v : t)
            v = static_cast<float>(v / sum);
        return taps.emplace(phase, std::move(t)).first->second;
    };

    // The output count is truncated, so one second of audio yields kSampleRate outputs.
    const auto outputs = static_cast<std::size_t>(static_cast<double>(n) * kSampleRate / rate);
    std::vector<float> envelope(outputs);
    for (std::size_t k = 0; k < outputs; ++k) {
        const double centre = static_cast<double>(k) * rate / kSampleRate;
        auto base = static_cast<std::int64_t>(std::floor(centre));
        int phase =
            static_cast<int>(std::lround((centre - static_cast<double>(base)) * kFilterPhases));
        // A fraction that rounds up to 256 is carried into the next base sample with phase 0.
        if (phase == kFilterPhases) {
            phase = 0;
            ++base;
        }
        const auto& t = tapsFor(phase);
        double i = 0.0, q = 0.0;
        for (int j = -half; j <= half; ++j) {
            const std::int64_t at = base + j;
            // Taps beyond either end are skipped without renormalising, so the first and last few
            // outputs come out weaker.
            if (at < 0 || at >= n)
                continue;
            const float w = t[static_cast<std::size_t>(j + half)];
            i += w * in[static_cast<std::size_t>(at)];
            q += w * qu[static_cast<std::size_t>(at)];
        }
        // Mixing halves the amplitude, so doubling the I/Q magnitude restores it whatever the
        // carrier's phase.
        envelope[k] = static_cast<float>(2.0 * std::sqrt(i * i + q * q));
    }

    std::vector<float> sorted = envelope;
    // A recording too short for even one output returns no samples.
    if (sorted.empty())
        return {};
    const auto clip = static_cast<std::size_t>(static_cast<double>(sorted.size()) * kClipFraction);
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(clip),
                     sorted.end());
    // With 24 clipped samples, lo is the 25th smallest value and hi the 25th largest.
    const float lo = sorted[clip];
    const std::size_t hiIndex = sorted.size() - 1 - clip;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(hiIndex),
                     sorted.end());
    const float hi = sorted[hiIndex];
    // A flat envelope uses a span of 1 so the scaling never divides by zero.
    const float span = hi > lo ? hi - lo : 1.0f;
    std::vector<std::uint8_t> out(envelope.size());
    for (std::size_t k = 0; k < envelope.size(); ++k)
        out[k] = static_cast<std::uint8_t>(
            std::clamp(std::lround((envelope[k] - lo) / span * 255.0f), 0L, 255L));
    return out;
}

} // namespace synth
