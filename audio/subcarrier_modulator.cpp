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
constexpr std::size_t kBlock = 4800;

// Interface samples -> audio at rateHz, handed to sink block by block. The
// envelope is brought to the audio rate by the band-limited resampler, then
// multiplied by the subcarrier.
void modulate(std::span<const std::uint8_t> samples, int rateHz,
              const std::function<void(std::span<const float>)>& sink) {
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t err = nullptr;
    soxr_t soxr = soxr_create(kInterfaceRateHz, rateHz, 1, &err, &io, &quality, nullptr);
    if (err || !soxr)
        return;
    const double ratio = static_cast<double>(rateHz) / kInterfaceRateHz;
    std::vector<float> envelope;
    std::vector<float> audio(static_cast<std::size_t>(kBlock * ratio) + 256);
    const double step = 2.0 * std::numbers::pi * kSubcarrierHz / rateHz;
    long long n = 0;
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
            if (took == 0 && made == 0)
                break;
        }
    }
    for (;;) {
        std::size_t made = 0;
        soxr_process(soxr, nullptr, 0, nullptr, audio.data(), audio.size(), &made);
        if (made == 0)
            break;
        emit(made);
    }
    soxr_delete(soxr);
}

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
                             const RecordingFormat& format, std::string* error) {
    SF_INFO info{};
    info.samplerate = format.rateHz;
    info.channels = format.channels;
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
    modulate(samples, format.rateHz, [&](std::span<const float> mono) {
        frames.resize(mono.size() * static_cast<std::size_t>(format.channels));
        for (std::size_t i = 0; i < mono.size(); ++i)
            for (int c = 0; c < format.channels; ++c)
                frames[i * static_cast<std::size_t>(format.channels) +
                       static_cast<std::size_t>(c)] = mono[i];
        const auto count = static_cast<sf_count_t>(mono.size());
        if (ok && sf_writef_float(file, frames.data(), count) != count)
            ok = false;
    });
    if (!ok && error)
        *error = sf_strerror(file);
    return sf_close(file) == 0 && ok;
}

void appendModulatedRaw(std::span<const std::uint8_t> samples, int rateHz, std::string& out) {
    modulate(samples, rateHz, [&](std::span<const float> mono) {
        for (float v : mono) {
            const auto s =
                static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
            out.push_back(static_cast<char>(s & 0xFF));
            out.push_back(static_cast<char>((s >> 8) & 0xFF));
        }
    });
}

} // namespace audio
