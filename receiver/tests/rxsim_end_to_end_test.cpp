// A Meteosat picture from the simulator, over a pseudo-terminal, through the
// whole worker: link, identification, start tone, phasing, header, lines.

#include "receiver/geo_worker.h"
#include "receiver/level_list.h"
#include "receiver/port_test.h"
#include "tools/rxsim/picture_source.h"
#include "wefax_signal.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace receiver;

TEST(RxsimEndToEnd, MeteosatPictureArrivesWithItsNameTitleAndContent) {
#if !defined(KELMORTH_RXSIM)
    GTEST_SKIP() << "rxsim is not part of this build";
#else
    QTemporaryDir dir;
    const QString scenario = dir.filePath("one.scn");
    {
        QFile file(scenario);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // White at full scale at the link's default level, so the picture comes
        // through at its sent brightness.
        file.write("start 2024-05-01T12:00\nsignal 36\nreceiver-noise 1\n"
                   "meteosat code=D2 at=0:03 time=11:45 picture=chart\n");
    }
    // Ten times real time: a picture takes 21 s. The simulator holds its
    // programme for a reader that falls behind, so a sanitizer build under load
    // loses no sample.
    QProcess rxsim;
    rxsim.start(QStringLiteral(KELMORTH_RXSIM),
                {"--hold", "--speed", "10", "--once", "--type", "C", scenario});
    ASSERT_TRUE(rxsim.waitForStarted(20000));
    ASSERT_TRUE(rxsim.waitForReadyRead(20000));
    const QString device = QString::fromLocal8Bit(rxsim.readLine()).trimmed();
    ASSERT_FALSE(device.isEmpty());

    LevelList::instance().setEntries({});
    GeoWorker worker;
    GeoWorkerSettings settings;
    settings.link.devicePath = device;
    ASSERT_TRUE(worker.start(settings));

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    bool complete = false;
    std::vector<std::uint8_t> picture;
    SignalGaps gaps;
    while (Clock::now() < deadline && !complete) {
        if (worker.outputs().state == GeoState::Ended)
            break;
        // The worker's own copy of the picture it finished.
        for (FinishedPicture& finished : worker.outputs().takeFinished()) {
            picture = std::move(finished.pixels);
            gaps = finished.gaps;
            complete = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const InterfaceType type = worker.link() ? worker.link()->interfaceType() : InterfaceType::A;
    const PictureText text = worker.outputs().pictureText();
    worker.stop();
    rxsim.terminate();
    rxsim.waitForFinished(5000);

    ASSERT_TRUE(complete) << "no complete picture";
    EXPECT_TRUE(gaps.empty()) << gaps.describe().toStdString();
    EXPECT_EQ(type, InterfaceType::C);
    EXPECT_EQ(text.name, "D2  ");
    EXPECT_EQ(text.title, "D2   01-05-24 1145");
    wefax::Picture sent(kGeoPixels);
    const synth::TestChart chart(0);
    for (int y = 0; y < kGeoHeight; ++y)
        chart.renderRow(y, kGeoHeight,
                        std::span<std::uint8_t>(
                            sent.data() + static_cast<std::ptrdiff_t>(y) * kGeoWidth, kGeoWidth));
    EXPECT_GT(wefax::psnr(wefax::fromBuffer(picture.data()), sent), 30.0);
#endif
}

TEST(RxsimEndToEnd, PortTestFindsTheAntennaTracker) {
#ifndef KELMORTH_RXSIM
    GTEST_SKIP() << "rxsim is not part of this build";
#else
    QProcess rxsim;
    rxsim.start(QStringLiteral(KELMORTH_RXSIM), {"--tracker"});
    ASSERT_TRUE(rxsim.waitForStarted(20000));
    ASSERT_TRUE(rxsim.waitForReadyRead(20000));
    const QString device = QString::fromLocal8Bit(rxsim.readLine()).trimmed();
    const PortTestReport report = testSerialPort(device);
    rxsim.terminate();
    rxsim.waitForFinished(5000);
    EXPECT_EQ(report.text, "Antenna tracker");
    EXPECT_FALSE(report.ok);
#endif
}
