#include "audio/audio_devices.h"
#include "audio/subcarrier_modulator.h"

#include "receiver/receiver_link.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <numeric>

namespace {

using receiver::CReceiverLink;
using receiver::LinkRole;
using receiver::LinkSettings;
using receiver::WorkerSignal;

// The provider stays set only while a test needs it.
struct ProvidedDevice {
    explicit ProvidedDevice(std::shared_ptr<receiver::SampleDevice> device) {
        receiver::setSampleDeviceProvider([device](LinkRole) { return device; });
    }
    ~ProvidedDevice() { receiver::setSampleDeviceProvider(nullptr); }
};

// A second of a bright picture as raw 16-bit audio at 11025 Hz, for a command to play.
bool writeSecondOfAudio(const QString& path) {
    std::string raw;
    audio::appendModulatedRaw(std::vector<std::uint8_t>(4800, 200), 11025, raw);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) &&
           f.write(raw.data(), static_cast<qint64>(raw.size())) == static_cast<qint64>(raw.size());
}

LinkSettings polarLink() {
    LinkSettings s;
    s.role = LinkRole::Polar;
    s.readTimeoutMs = 1000;
    return s;
}

// A command that gives a second of audio and exits: the link opens with data,
// then its reads fail as on a silent port and the fault is reported.
TEST(CommandDevice, ACommandThatExitsEarlyIsReported) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("second.raw"));
    ASSERT_TRUE(writeSecondOfAudio(path));
    auto device =
        std::make_shared<audio::CommandDevice>(QStringLiteral("cat '%1'").arg(path), 11025);
    ProvidedDevice provided(device);
    WorkerSignal signal;
    CReceiverLink link(polarLink(), signal);
    ASSERT_TRUE(link.Open(false));
    EXPECT_EQ(link.interfaceType(), receiver::InterfaceType::C);
    std::vector<std::uint8_t> block(600);
    int good = 0;
    for (int i = 0; i < 20 && link.ReadBlock(block); ++i)
        ++good;
    EXPECT_GE(good, 5);
    EXPECT_LE(good, 9);
    EXPECT_FALSE(link.ReadBlock(block));
    EXPECT_GE(link.readFailuresInARow(), 1);
    EXPECT_EQ(device->fault(), QStringLiteral("The audio command has ended"));
    link.Close();
}

TEST(CommandDevice, ACommandThatCannotStartGivesNoData) {
    auto device = std::make_shared<audio::CommandDevice>(
        QStringLiteral("/nonexistent/sdr-program --out -"), 48000);
    ProvidedDevice provided(device);
    WorkerSignal signal;
    CReceiverLink link(polarLink(), signal);
    EXPECT_FALSE(link.Open(false));
    EXPECT_TRUE(link.portTried());
    EXPECT_FALSE(device->fault().isEmpty());
    // The reception's no-data message names the fault.
    EXPECT_EQ(receiver::sourceOpenFault(LinkRole::Polar), device->fault());
    link.Close();
}

// A command slow to give its first audio (longer than a read may wait), then
// silent for a while, then giving audio again: the link opens once the audio
// comes, the silence is a stall that is reported and ends, as on a silent
// interface, and the stream carries on.
TEST(CommandDevice, ACommandThatStallsIsWaitedForAndResumes) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("second.raw"));
    ASSERT_TRUE(writeSecondOfAudio(path));
    auto device = std::make_shared<audio::CommandDevice>(
        QStringLiteral("sleep 2; cat '%1'; sleep 4; cat '%1'; sleep 30").arg(path), 11025);
    ProvidedDevice provided(device);
    WorkerSignal signal;
    CReceiverLink link(polarLink(), signal);
    ASSERT_TRUE(link.Open(false));
    EXPECT_TRUE(receiver::sourceOpenFault(LinkRole::Polar).isEmpty());

    std::vector<std::uint8_t> block(600);
    bool stallReported = false;
    int goodAfterStall = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (goodAfterStall < 3 && std::chrono::steady_clock::now() < deadline) {
        if (link.ReadBlock(block)) {
            if (stallReported) {
                ++goodAfterStall;
                EXPECT_GT(*std::max_element(block.begin(), block.end()), 150);
            }
        } else {
            stallReported = stallReported ||
                            device->fault() == QStringLiteral("The audio command gives no audio");
        }
    }
    EXPECT_TRUE(stallReported);
    EXPECT_EQ(goodAfterStall, 3);
    EXPECT_FALSE(device->finished());
    EXPECT_TRUE(device->fault().isEmpty());
    link.Close();
}

// A recording through the link: samples at the interface's levels, levelled in
// software by the link's level, then silence once it has been played.
TEST(RecordingDevice, PlaysThroughTheLinkThenGivesSilence) {
    QTemporaryDir dir;
    const std::string path = QDir(dir.path()).filePath(QStringLiteral("tone.flac")).toStdString();
    std::vector<std::uint8_t> picture(4800 * 2);
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<std::uint8_t>((i / 240) % 2 ? 220 : 30);
    std::string why;
    ASSERT_TRUE(audio::writeModulatedRecording(
        path, picture, {44100, 2, audio::sndfileFormatNamed("flac16")}, &why))
        << why;
    auto device = std::make_shared<audio::RecordingDevice>(QString::fromStdString(path), 0.0);
    ProvidedDevice provided(device);
    WorkerSignal signal;
    CReceiverLink link(polarLink(), signal);
    ASSERT_TRUE(link.Open(false));
    std::vector<std::uint8_t> block(2400);
    auto peak = [&] { return *std::max_element(block.begin(), block.end()); };
    ASSERT_TRUE(link.ReadBlock(block));
    const int atUnity = peak();
    EXPECT_GE(atUnity, 240);
    link.levelControl().setLevelRecord(20);
    ASSERT_TRUE(link.ReadBlock(block));
    EXPECT_LT(peak(), atUnity * 0.7);
    while (!device->ended())
        ASSERT_TRUE(link.ReadBlock(block));
    ASSERT_TRUE(link.ReadBlock(block));
    EXPECT_EQ(std::accumulate(block.begin(), block.end(), 0), 0);
    EXPECT_TRUE(device->fault().isEmpty());
    EXPECT_GT(device->framesRead(), 0);
    EXPECT_EQ(device->framesRead(), device->framesAnnounced());
    link.Close();
}

// A sound card stood in for by audio made here: what it captures, how many
// frames it gives before it goes, and why it went.
class FakeSoundCard : public audio::AudioReader {
public:
    FakeSoundCard(std::vector<float> audio, int rateHz, std::string goneBecause)
        : m_audio(std::move(audio)), m_goneBecause(std::move(goneBecause)) {
        m_rateHz = rateHz;
    }

    std::size_t read(std::span<float> mono, int) override {
        const std::size_t n = std::min(mono.size(), m_audio.size() - m_pos);
        std::copy_n(m_audio.begin() + static_cast<std::ptrdiff_t>(m_pos), n, mono.begin());
        m_pos += n;
        m_framesRead += static_cast<long long>(n);
        if (n == 0) {
            m_ended = true;
            m_error = m_goneBecause;
        }
        return n;
    }

private:
    std::vector<float> m_audio;
    std::size_t m_pos = 0;
    std::string m_goneBecause;
};

std::vector<float> modulatedAudio(std::size_t samples, std::uint8_t level, int rateHz) {
    std::string raw;
    audio::appendModulatedRaw(std::vector<std::uint8_t>(samples, level), rateHz, raw);
    std::vector<float> audio(raw.size() / 2);
    for (std::size_t i = 0; i < audio.size(); ++i)
        audio[i] = static_cast<float>(static_cast<std::int16_t>(
                       static_cast<std::uint8_t>(raw[2 * i]) |
                       (static_cast<std::uint8_t>(raw[2 * i + 1]) << 8))) /
                   32768.0f;
    return audio;
}

// The card's audio is demodulated and levelled at the card's own level, and a card that goes
// mid-pass makes the link fail at once, the fault naming why; what was read
// before stays read.
TEST(SoundCardDevice, ReadsAtItsLevelAndReportsACardThatHasGone) {
    constexpr int kRate = 48000;
    struct Case {
        int level;
        int lowestPeak;
        int highestPeak;
    };
    // 36 leaves the samples as demodulated; each step is 3 %.
    for (const Case c : {Case{36, 220, 255}, Case{20, 130, 175}}) {
        SCOPED_TRACE(c.level);
        const std::vector<float> audio = modulatedAudio(4800, 200, kRate);
        auto device = std::make_shared<audio::SoundCardDevice>(
            [&](QString*) {
                return std::make_unique<FakeSoundCard>(audio, kRate, "it is no longer present");
            },
            c.level);
        ProvidedDevice provided(device);
        WorkerSignal signal;
        CReceiverLink link(polarLink(), signal);
        ASSERT_TRUE(link.Open(false));
        std::vector<std::uint8_t> block(600);
        int good = 0;
        while (link.ReadBlock(block)) {
            ++good;
            if (good == 3) {
                const int peak = *std::max_element(block.begin(), block.end());
                EXPECT_GE(peak, c.lowestPeak);
                EXPECT_LE(peak, c.highestPeak);
            }
        }
        EXPECT_GE(good, 5);
        EXPECT_TRUE(device->finished());
        EXPECT_EQ(device->fault(),
                  QStringLiteral("The sound card has gone: it is no longer present"));
        // Gone for good: further reads fail without waiting out the read time.
        const auto began = std::chrono::steady_clock::now();
        EXPECT_FALSE(link.ReadBlock(block));
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(900));
        link.Close();
    }
}

TEST(SoundCardDevice, ACardThatCannotBeOpenedGivesNoDataWithItsReason) {
    auto device = std::make_shared<audio::SoundCardDevice>(
        [](QString* why) -> std::unique_ptr<audio::AudioReader> {
            *why = QStringLiteral("No sound card is present to record from");
            return nullptr;
        },
        100);
    ProvidedDevice provided(device);
    WorkerSignal signal;
    CReceiverLink link(polarLink(), signal);
    EXPECT_FALSE(link.Open(false));
    EXPECT_EQ(receiver::sourceOpenFault(LinkRole::Polar),
              QStringLiteral("No sound card is present to record from"));
    link.Close();
}

} // namespace
