// The polar reception window end to end: the simulator plays a NOAA pass on a
// pseudo-terminal, the controller opens the live "New Image" window, lines
// arrive in it, the picture marked for saving is written when the signal goes
// and reopens as the same picture; the simulator killed mid-pass stops nothing
// but the lines.

#include "polar/noa_file.h"
#include "polar/ui/halvex_noaa_doc.h"
#include "polar/ui/halvex_noaa_view.h"
#include "polar/ui/polar_document_template.h"
#include "polar/ui/polar_reception.h"

#include "platform/station_clock.h"
#include "platform/ui/framework_messages.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/message_box.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace polar;

namespace {

QList<int> g_messages;

QMessageBox::StandardButton answer(int id, const QString&) {
    g_messages << id;
    return QMessageBox::Ok;
}

// A 60-line descending NOAA pass of the two test charts, then the squelch closes.
const QByteArray kPass = "start 2024-05-01T12:00\nsignal 36\nlevel 36\nreceiver-noise 1\n"
                         "noaa channel=137.62 at=0:03 first=0 lines=60 direction=descending "
                         "pictureA=chart0 pictureB=chart1\n"
                         "silence input=polar at=0:33 length=600\n";

class PolarReceptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_messages.clear();
        platform::setMessageAnswerer(answer);
        frame = std::make_unique<platform::MdiFrame>();
        frame->registerTemplate(polarDocumentTemplate());
        rx = std::make_unique<CPolarReception>();
        rx->setDialogParent(frame.get());
        PolarReceptionHost host;
        host.setStatus = [this](const QString& t) { texts << t; };
        rx->setHost(host);
    }
    void TearDown() override {
        rx.reset();
        frame.reset();
        if (rxsim.state() != QProcess::NotRunning) {
            rxsim.kill();
            rxsim.waitForFinished(5000);
        }
        platform::setMessageAnswerer(nullptr);
    }

    bool startSimulator(const QByteArray& scenarioText, int speed) {
#ifdef KELMORTH_RXSIM
        const QString scenario = dir.filePath("pass.scn");
        QFile file(scenario);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(scenarioText);
        file.close();
        rxsim.start(QStringLiteral(KELMORTH_RXSIM),
                    {"--hold", "--speed", QString::number(speed), "--type", "C", scenario});
        if (!rxsim.waitForStarted(5000) || !rxsim.waitForReadyRead(5000))
            return false;
        device = QString::fromLocal8Bit(rxsim.readLine()).trimmed();
        return !device.isEmpty();
#else
        (void)scenarioText;
        (void)speed;
        return false;
#endif
    }

    PolarReceptionSettings settings() const {
        PolarReceptionSettings s;
        s.decoder.link.portIndex = 3;
        s.decoder.link.devicePath = device;
        s.decoder.link.clock = [] { return QTime(12, 0); };
        s.decoder.parameters.satelliteType = kNoaa;
        s.decoder.parameters.ascending = false;
        s.decoder.parameters.channelCode = kManualChannel1;
        s.saveDirectory = dir.path();
        return s;
    }

    template <typename Pred> bool waitFor(Pred pred, int ms) {
        QElapsedTimer t;
        t.start();
        while (!pred() && t.elapsed() < ms)
            QTest::qWait(50);
        return pred();
    }

    QTemporaryDir dir;
    QString device;
    QProcess rxsim;
    std::unique_ptr<platform::MdiFrame> frame;
    std::unique_ptr<CPolarReception> rx;
    QStringList texts;
};

class PolarBetweenPasses : public PolarReceptionTest,
                           public ::testing::WithParamInterface<const char*> {};

} // namespace

TEST_F(PolarReceptionTest, PassArrivesLineByLineAndTheMarkedPictureIsSavedWhole) {
#ifndef KELMORTH_RXSIM
    GTEST_SKIP() << "rxsim is not part of this build";
#endif
    ASSERT_TRUE(startSimulator(kPass, 20));
    rx->setSettings(settings());
    ASSERT_TRUE(rx->startCommand());
    ASSERT_TRUE(rx->isRunning());
    CHalvexNOAAView* live = rx->liveView();
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->isReceiving());
    EXPECT_EQ(live->document()->title(), "New Image");
    EXPECT_FALSE(rx->startCommandEnabled()); // one polar reception at a time

    // Lines arrive in the live document while the pass is read.
    ASSERT_TRUE(waitFor([&] { return rx->core().lineCount() >= 5; }, 60000))
        << texts.join('|').toStdString();
    EXPECT_EQ(rx->polarState(), PolarState::ReadingImage);
    EXPECT_TRUE(texts.contains("Reading image"));
    EXPECT_NE(live->document()->title(), "New Image");
    rx->ToggleSaveMark();
    EXPECT_TRUE(rx->core().saveMarked());

    // The squelch closes: 40 s without signal end the picture, which is saved.
    ASSERT_TRUE(waitFor([&] { return rx->core().saved(); }, 90000))
        << texts.join('|').toStdString();
    EXPECT_EQ(rx->polarState(), PolarState::Idle);
    EXPECT_EQ(texts.last(), "Reception Complete");
    const PolarPicture& held = live->document()->picture();
    // The pass and the 80 s of silence (two lines a second) that ended it.
    EXPECT_GT(held.lineCount(), 60 + 120);
    EXPECT_LT(held.lineCount(), 60 + 200);
    // Both test charts are in the picture: channel A's half is not blank.
    long sum = 0;
    for (int x = 100; x < 900; ++x)
        sum += held.pixel(x, 10);
    EXPECT_GT(sum, 800 * 20);

    const QString path = rx->core().lastSavedPath();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(path.endsWith(held.title(false) + ".NOA")) << path.toStdString();
    PolarPicture reopened(kMeteor);
    ASSERT_TRUE(readNoaFile(path, reopened));
    ASSERT_EQ(reopened.lineCount(), held.lineCount());
    EXPECT_EQ(reopened.satelliteType(), kNoaa);
    EXPECT_EQ(reopened.firstLineTime(), held.firstLineTime());
    for (int r = 0; r < held.lineCount(); ++r) {
        const auto a = held.row(r);
        const auto b = reopened.row(r);
        ASSERT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end())) << "row " << r;
    }
    // Saved once: "Save" after the end does not write again.
    const QString again = dir.filePath("again.NOA");
    ASSERT_TRUE(QFile::rename(path, again));
    rx->ToggleSaveMark();
    EXPECT_FALSE(QFile::exists(path));

    rx->StopReception();
    EXPECT_FALSE(rx->isRunning());
    EXPECT_FALSE(live->isReceiving());
    EXPECT_EQ(rx->polarState(), PolarState::Ended);
    EXPECT_TRUE(g_messages.isEmpty());
}

// The same pass read with the times of a pass that sets an hour later, as the
// automatic reception knows them: its silence is a signal lost, not the set, and
// the picture it ended is reported incomplete. Without those times silence is
// the end of the pass and the picture is clean (above).
TEST_F(PolarReceptionTest, SilenceLongBeforeThePassSetsLeavesThePictureMarkedIncomplete) {
#ifndef KELMORTH_RXSIM
    GTEST_SKIP() << "rxsim is not part of this build";
#endif
    ASSERT_TRUE(startSimulator(kPass, 20));
    rx->setSettings(settings());
    ASSERT_TRUE(rx->startCommand());
    rx->core().setStopTime(platform::stationClockSeconds() + 3600);
    ASSERT_TRUE(waitFor([&] { return rx->core().lineCount() >= 5; }, 60000))
        << texts.join('|').toStdString();
    ASSERT_TRUE(waitFor([&] { return rx->polarState() == PolarState::Idle; }, 90000))
        << texts.join('|').toStdString();
    EXPECT_TRUE(rx->core().lastPictureReport().startsWith("incomplete: rows "))
        << rx->core().lastPictureReport().toStdString();
    EXPECT_TRUE(texts.last().startsWith("Reception Complete - last picture incomplete: rows "))
        << texts.last().toStdString();
    rx->StopReception();
}

TEST_F(PolarReceptionTest, SimulatorKilledMidPassAndWindowClosed) {
#ifndef KELMORTH_RXSIM
    GTEST_SKIP() << "rxsim is not part of this build";
#endif
    ASSERT_TRUE(startSimulator(kPass, 10));
    rx->setSettings(settings());
    ASSERT_TRUE(rx->startCommand());
    ASSERT_TRUE(waitFor([&] { return rx->core().lineCount() >= 3; }, 60000));
    rxsim.kill();
    ASSERT_TRUE(rxsim.waitForFinished(5000));
    // Polls go on over a port that has gone away.
    QTest::qWait(1500);
    EXPECT_TRUE(rx->isRunning());
    // Closing the live window stops the reception and its worker.
    frame->mdiArea()->closeAllSubWindows();
    ASSERT_TRUE(waitFor([&] { return !rx->isRunning() && !rx->liveView(); }, 10000));
    EXPECT_EQ(rx->polarState(), PolarState::Ended);
    EXPECT_EQ(rx->liveView(), nullptr);
}

// Closing the live window in the middle of a pass (as quitting does, which
// closes every window) ends the picture as Cancel does: a picture marked for
// saving (as every Auto Save picture is saved) is written, any other is left to
// the window's question whether to save it.
TEST_F(PolarReceptionTest, ClosingTheWindowMidPassKeepsThePicture) {
#ifndef KELMORTH_RXSIM
    GTEST_SKIP() << "rxsim is not part of this build";
#endif
    for (const bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "marked" : "not marked");
        g_messages.clear();
        ASSERT_TRUE(startSimulator(kPass, 10));
        rx->setSettings(settings());
        ASSERT_TRUE(rx->startCommand());
        ASSERT_TRUE(waitFor([&] { return rx->core().lineCount() > 20; }, 60000))
            << texts.join('|').toStdString();
        if (marked)
            rx->ToggleSaveMark();
        frame->mdiArea()->closeAllSubWindows();
        ASSERT_TRUE(waitFor([&] { return !rx->isRunning() && !rx->liveView(); }, 10000));
        if (marked) {
            ASSERT_TRUE(rx->core().saved());
            PolarPicture back(kMeteor);
            ASSERT_TRUE(readNoaFile(rx->core().lastSavedPath(), back));
            EXPECT_GT(back.lineCount(), 20);
            EXPECT_TRUE(g_messages.isEmpty());
        } else {
            // Offered: the window asked whether to save the received picture.
            EXPECT_EQ(g_messages, QList<int>{platform::fwmsg::kAskToSave});
        }
        rxsim.kill();
        rxsim.waitForFinished(5000);
    }
}

TEST_F(PolarReceptionTest, NoDevicePresentStopsWithMessage1027) {
    device = dir.filePath("no-such-port");
    rx->setSettings(settings());
    ASSERT_TRUE(rx->startCommand());
    ASSERT_TRUE(waitFor([&] { return !rx->isRunning(); }, 20000));
    EXPECT_EQ(g_messages, QList<int>{1027});
    ASSERT_NE(rx->liveView(), nullptr);
    EXPECT_FALSE(rx->liveView()->isReceiving());
}

// A source holding two passes: once the first picture has ended and been saved,
// the window looks for the next start and saves the second picture too, under a
// name of its own even when both began in the same minute.
TEST_P(PolarBetweenPasses, TheWindowWaitsForTheNextPassAndSavesItToo) {
#ifndef KELMORTH_RXSIM
    GTEST_SKIP() << "rxsim is not part of this build";
#endif
    // Between the passes the squelch is closed, or open on receiver hiss: either
    // way the first picture ends with its signal and each pass is its own file.
    const QByteArray between = GetParam();
    const QByteArray twoPasses =
        "start 2024-05-01T12:00\nsignal 36\nlevel 36\nreceiver-noise 1\n"
        "noaa channel=137.62 at=0:03 first=0 lines=30 direction=descending "
        "pictureA=chart0 pictureB=chart1\n" +
        between +
        " input=polar at=0:18 length=90\n"
        "noaa channel=137.62 at=1:50 first=0 lines=30 direction=descending "
        "pictureA=chart0 pictureB=chart1\n" +
        between + " input=polar at=2:05 length=600\n";
    ASSERT_TRUE(startSimulator(twoPasses, 20));
    rx->setSettings(settings());
    ASSERT_TRUE(rx->startCommand());
    QStringList saved;
    QObject::connect(rx.get(), &CPolarReception::pictureSaved,
                     [&](const QString& path) { saved << path; });
    // Each picture is marked while it is read and the window rearmed once it
    // has ended, as the recording playback does on its poll.
    QTimer playback;
    QObject::connect(&playback, &QTimer::timeout, [&] {
        if (rx->polarState() == PolarState::ReadingImage && !rx->core().saveMarked())
            rx->ToggleSaveMark();
        rx->core().awaitNextPicture();
    });
    playback.start(100);
    ASSERT_TRUE(waitFor([&] { return saved.size() >= 2; }, 120000))
        << texts.join('|').toStdString();
    EXPECT_NE(saved[0], saved[1]);
    for (const QString& path : saved) {
        PolarPicture reopened(kMeteor);
        ASSERT_TRUE(readNoaFile(path, reopened)) << path.toStdString();
        EXPECT_GT(reopened.lineCount(), 25);
    }
    rx->StopReception();
    EXPECT_TRUE(g_messages.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Channel, PolarBetweenPasses, ::testing::Values("silence", "noise"));
