// An SDR as the receiver: live I/Q through the same FM path as an SDR
// recording, and a clear word when there is no device. The live stream here is
// a recording handed over the way a receiver hands its samples over (in pieces,
// some reads with nothing in them), so the test needs no hardware.

#include "audio/iq_reader.h"
#include "audio/sdr_input.h"
#include "audio/subcarrier_modulator.h"
#include "polar/polar_stream_decoder.h"
#include "receiver/sample_source.h"
#include "tools/rxsim/apt_synth.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A recording's I/Q given as a receiver gives it: at most a few thousand pairs
// a read, and every third read nothing (the time-out of a read that came too
// early).
class LiveIq : public audio::IqSource {
public:
    explicit LiveIq(std::unique_ptr<audio::IqSource> recording)
        : m_recording(std::move(recording)) {}
    bool live() const override { return true; }
    std::size_t read(std::span<float> pairs, int timeoutMs) override {
        if (++m_reads % 3 == 0)
            return 0;
        const std::size_t got = m_recording->read(
            pairs.first(std::min<std::size_t>(pairs.size(), 2 * 3000)), timeoutMs);
        if (got == 0)
            m_ended = true;
        return got;
    }

private:
    std::unique_ptr<audio::IqSource> m_recording;
    int m_reads = 0;
};

} // namespace

TEST(SdrSource, LiveIqDecodesAsTheRecordingDoes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath(QStringLiteral("pass.wav")).toStdString();
    std::vector<std::uint8_t> stream(4800, 128);
    synth::AptPass pass;
    pass.lines = 60;
    const auto apt = synth::synthesizeApt(pass);
    stream.insert(stream.end(), apt.begin(), apt.end());
    stream.insert(stream.end(), 4800, 128);
    audio::RecordingFormat format;
    format.rateHz = 192000;
    format.sndfileFormat = audio::sndfileFormatNamed("wav16");
    audio::SignalPath path_;
    path_.iq = true;
    path_.carrierOffsetHz = 4000.0;
    std::string why;
    ASSERT_TRUE(audio::writeModulatedRecording(path, stream, format, &why, path_)) << why;

    audio::SdrDevice device([&](int* rateHz, QString* fault) -> std::unique_ptr<audio::IqSource> {
        audio::IqSourceShape shape;
        std::string error;
        auto recording = audio::openIqSource(path, audio::IqFormat::Recording, 0, &shape, &error);
        if (!recording) {
            *fault = QString::fromStdString(error);
            return nullptr;
        }
        *rateHz = shape.rateHz;
        return std::make_unique<LiveIq>(std::move(recording));
    });
    ASSERT_TRUE(device.open()) << device.fault().toStdString();
    std::vector<std::uint8_t> samples;
    std::array<std::uint8_t, 4800> block{};
    while (!device.finished()) {
        const int got = device.read(block, 100);
        samples.insert(samples.end(), block.begin(), block.begin() + std::max(got, 0));
    }
    device.close();
    // The demodulator's start-up and the end of the audio cost a few lines'
    // worth at most.
    EXPECT_NEAR(static_cast<double>(samples.size()), static_cast<double>(stream.size()), 4800.0);

    receiver::MemorySampleSource source(samples);
    polar::PolarParameters p;
    p.satelliteType = polar::kNoaa;
    polar::PolarStreamDecoder decoder(p, 0);
    const auto pictures = decoder.decode(source);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_GE(pictures.front()->lineCount(), pass.lines - 4);
}

TEST(SdrSource, NoDeviceIsSaidPlainly) {
    audio::SdrSettings settings;
    // No module answers to this driver, whatever modules the machine has.
    settings.device = QStringLiteral("driver=kelmorth-test-none");
    audio::SdrDevice device(
        audio::sdrOpener(settings, std::make_shared<audio::SdrTuning>(137.1e6)));
    EXPECT_FALSE(device.open());
    EXPECT_EQ(device.fault(), audio::kNoSdrDevice);
}

TEST(SdrSource, DopplerShiftsTheTuningByTheRangeRate) {
    // Coming nearer at 7 km/s, 137.1 MHz arrives 3.2 kHz high.
    EXPECT_NEAR(audio::dopplerShiftedHz(137.1e6, -7.0) - 137.1e6, 3201.2, 0.5);
    EXPECT_DOUBLE_EQ(audio::dopplerShiftedHz(137.1e6, 0.0), 137.1e6);
}
