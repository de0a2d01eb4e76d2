// The polar reception worker end to end: the rxsim program plays a NOAA pass on
// a pseudo-terminal as the receiver interface would, the PolarDecoder thread
// opens it, identifies the interface, tunes it and finds the picture, and this
// test copies the published lines as the reception window does.

#include "polar/polar_decoder.h"
#include "polar/polar_picture.h"

#include "tools/rxsim/apt_synth.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <thread>

using namespace polar;

namespace {

constexpr int kPassLines = 40;
constexpr int kWantedLines = 25;

double meanDifference(const std::uint8_t* a, const std::uint8_t* b, int count) {
    long sum = 0;
    for (int i = 0; i < count; ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return double(sum) / count;
}

} // namespace

TEST(PolarDecoderOverRxsim, ReceivesANoaaPassFromTheSimulatedInterface) {
#ifndef KELMORTH_RXSIM
    GTEST_SKIP() << "the rxsim program is not part of this build";
#else
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString scenario = dir.filePath(QStringLiteral("pass.scn"));
    {
        QFile f(scenario);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Full scale at the default level; hiss first, then the pass.
        f.write("start 2024-05-01T12:00\nsignal 36\nlevel 36\nreceiver-noise 1\n"
                "noaa channel=137.62 at=0:03 first=0 lines=40 direction=descending "
                "pictureA=chart0 pictureB=chart1\n");
    }
    QProcess rxsim;
    rxsim.start(QStringLiteral(KELMORTH_RXSIM),
                {QStringLiteral("--speed"), QStringLiteral("5"), QStringLiteral("--type"),
                 QStringLiteral("C"), scenario});
    ASSERT_TRUE(rxsim.waitForStarted(5000));
    ASSERT_TRUE(rxsim.waitForReadyRead(5000));
    const QString device = QString::fromLocal8Bit(rxsim.readLine()).trimmed();
    ASSERT_TRUE(device.startsWith(QLatin1String("/dev/"))) << device.toStdString();

    PolarDecoderSettings settings;
    settings.link.portIndex = 3;
    settings.link.devicePath = device;
    settings.link.clock = [] { return QTime(12, 0); };
    settings.parameters.satelliteType = kNoaa;
    settings.parameters.channelCode = kManualChannel1;
    PolarDecoder decoder;
    ASSERT_TRUE(decoder.start(settings));
    EXPECT_FALSE(decoder.start(settings)); // one reception at a time

    // The reception window's part: poll, copy every slot up to the one last
    // published while the state is ReadingImage.
    PolarPicture picture(kNoaa);
    std::vector<std::uint8_t> line(2080);
    int cursor = 0;
    int lines = 0;
    QElapsedTimer clock;
    clock.start();
    PolarShared& shared = decoder.shared();
    // The simulator needs about five seconds; on a loaded machine it may take
    // many times that, and the loop ends as soon as the lines are in.
    while (lines < kWantedLines && clock.elapsed() < 90000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (shared.startupDone.load() && !shared.dataPresent.load())
            break;
        while (shared.ring.lastSlot() >= 0 && cursor != shared.ring.lastSlot() &&
               shared.state.load() == PolarState::ReadingImage) {
            ASSERT_TRUE(shared.ring.copySlot(cursor, line));
            picture.storeRow(lines++, line);
            cursor = (cursor + 1) % shared.ring.slotCount();
        }
    }
    EXPECT_TRUE(shared.dataPresent.load());
    EXPECT_EQ(decoder.interfaceType(), receiver::InterfaceType::C);
    // The interface goes away: reads fail, the worker serves its last block again
    // and carries on until it is stopped.
    rxsim.terminate();
    rxsim.waitForFinished(5000);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NE(shared.state.load(), PolarState::Ended);
    decoder.stop();
    EXPECT_EQ(shared.state.load(), PolarState::Ended);
    EXPECT_FALSE(decoder.isRunning());
    ASSERT_GE(lines, kWantedLines);
    picture.setLineCount(lines);

    // Each line starts at the same word of a sent line: sync A at its end.
    synth::AptPass pass;
    pass.lines = kPassLines;
    const synth::AptSynth apt(pass);
    std::vector<std::uint8_t> words(2 * 2080);
    auto render = [&](int k) {
        apt.renderWords(k, std::span<std::uint8_t, 2080>(words.data(), 2080));
        apt.renderWords(k + 1, std::span<std::uint8_t, 2080>(words.data() + 2080, 2080));
    };
    int firstLine = -1, firstWord = -1;
    double best = 1e9;
    for (int k = 0; k < 8; ++k) {
        render(k);
        for (int d = 0; d < 60; ++d) {
            const double diff = meanDifference(picture.row(0).data(), words.data() + d, 2080);
            if (diff < best) {
                best = diff;
                firstLine = k;
                firstWord = d;
            }
        }
    }
    ASSERT_LT(best, 8.0);
    for (int j = 1; j < lines && firstLine + j < kPassLines - 1; ++j) {
        render(firstLine + j);
        EXPECT_LT(meanDifference(picture.row(j).data(), words.data() + firstWord, 2080), 8.0)
            << "line " << j;
    }
#endif
}
