#include "audio/audio_devices.h"
#include "audio/subcarrier_modulator.h"

#include "receiver/receiver_link.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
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

LinkSettings polarLink() {
    LinkSettings s;
    s.role = LinkRole::Polar;
    s.readTimeoutMs = 1000;
    return s;
}

// A command that gives a second of audio and exits: the link opens with data,
// then its reads fail as on a silent port and the fault is reported.
TEST(CommandDevice, ACommandThatExitsEarlyIsReported) {
    std::string raw;
    audio::appendModulatedRaw(std::vector<std::uint8_t>(4800, 200), 11025, raw);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("second.raw"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(raw.data(), static_cast<qint64>(raw.size()));
    }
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

} // namespace
