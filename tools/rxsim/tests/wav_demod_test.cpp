#include "tools/rxsim/wav_demod.h"

#include "platform/byte_io.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// The envelope that the test recordings carry on their 2400 Hz subcarrier.
double envelope(double t) {
    return 0.5 + 0.4 * std::sin(2.0 * std::numbers::pi * 40.0 * t);
}

std::vector<std::uint8_t> makeWav(int rate, int channels, int bits, bool isFloat, double seconds) {
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    const int bytesPerSample = bits / 8;
    platform::ByteWriter w;
    w.writeFixedText("RIFF", 4);
    w.writeU32le(0); // left wrong on purpose: readers must not rely on it
    w.writeFixedText("WAVE", 4);
    w.writeFixedText("LIST", 4); // a chunk to skip, odd-sized with its pad byte
    w.writeU32le(3);
    w.writeBytes(std::vector<std::uint8_t>{1, 2, 3, 0});
    w.writeFixedText("fmt ", 4);
    w.writeU32le(16);
    w.writeU16le(isFloat ? 3 : 1);
    w.writeU16le(static_cast<std::uint16_t>(channels));
    w.writeU32le(static_cast<std::uint32_t>(rate));
    w.writeU32le(static_cast<std::uint32_t>(rate * channels * bytesPerSample));
    w.writeU16le(static_cast<std::uint16_t>(channels * bytesPerSample));
    w.writeU16le(static_cast<std::uint16_t>(bits));
    w.writeFixedText("data", 4);
    w.writeU32le(frames * static_cast<std::uint32_t>(channels * bytesPerSample));
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double x = 0.9 * envelope(t) * std::cos(2.0 * std::numbers::pi * 2400.0 * t);
        for (int c = 0; c < channels; ++c) {
            if (isFloat)
                w.writeF32le(static_cast<float>(x));
            else if (bits == 8)
                w.writeU8(static_cast<std::uint8_t>(std::lround(128 + 127 * x)));
            else
                w.writeI16le(static_cast<std::int16_t>(std::lround(32767 * x)));
        }
    }
    return w.take();
}

} // namespace

TEST(WavDemod, RecoversTheEnvelopeOfAnAmSubcarrier) {
    struct Case {
        int rate, channels, bits;
        bool isFloat;
    };
    for (const Case c : {Case{48000, 1, 16, false}, Case{11025, 2, 8, false},
                         Case{44100, 2, 16, false}, Case{22050, 1, 32, true}}) {
        SCOPED_TRACE(c.rate);
        const auto bytes = makeWav(c.rate, c.channels, c.bits, c.isFloat, 1.0);
        std::string error;
        const auto audio = synth::parseWav(bytes, &error);
        ASSERT_TRUE(audio.has_value()) << error;
        EXPECT_EQ(audio->sampleRate, c.rate);
        const auto out = synth::demodulateApt(*audio);
        EXPECT_NEAR(static_cast<double>(out.size()), 4800.0, 1.0);
        // The envelope spans 0.1 .. 0.9 and is scaled to 0 .. 255; away from the
        // ends of the recording it follows within a few steps.
        double worst = 0.0;
        for (std::size_t k = 100; k + 100 < out.size(); ++k) {
            const double expected = (envelope(k / 4800.0) - 0.1) / 0.8 * 255.0;
            worst = std::max(worst, std::abs(out[k] - expected));
        }
        EXPECT_LT(worst, 8.0);
    }
}

TEST(WavDemod, RejectsWhatIsNotUsableAudio) {
    std::string error;
    const auto good = makeWav(8000, 1, 16, false, 0.1);
    EXPECT_FALSE(
        synth::parseWav(std::vector<std::uint8_t>(good.begin(), good.begin() + 30), &error));
    auto noData = std::vector<std::uint8_t>(good.begin(), good.begin() + 48);
    EXPECT_FALSE(synth::parseWav(noData, &error));
    EXPECT_EQ(error, "no data chunk");
    auto adpcm = good;
    adpcm[32] = 2; // format tag of the fmt chunk
    EXPECT_FALSE(synth::parseWav(adpcm, &error));
    // A data chunk that claims more than the file holds is read as far as it goes.
    auto cut = std::vector<std::uint8_t>(good.begin(), good.end() - 100);
    const auto audio = synth::parseWav(cut, &error);
    ASSERT_TRUE(audio.has_value()) << error;
    EXPECT_EQ(audio->mono.size(), 800u - 50u);
    EXPECT_FALSE(synth::readWavFile("/nonexistent/recording.wav", &error));
}
