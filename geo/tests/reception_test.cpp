// The reception window end to end: the simulator on a pseudo-terminal, the
// worker, the controller, the "New Image" and "Last Image" windows, colour
// reception and the autosave.

#include "geo/autosave_schedule.h"
#include "geo/dat_file.h"
#include "geo/ui/geo_reception.h"
#include "receiver/level_list.h"

#include "geo/ui/halvex_view.h"
#include "geo/ui/image_document_template.h"
#include "platform/station_dir.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/message_box.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

using namespace reception;

namespace {

QList<int> g_messages;

QMessageBox::StandardButton answer(int id, const QString&) {
    g_messages << id;
    return QMessageBox::Ok;
}

// One Meteosat D2 picture of the test chart; white at full scale at the default
// level, so the level the link sets changes nothing.
class ReceptionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        g_messages.clear();
        platform::setMessageAnswerer(answer);
        station = platform::StationDir::path();
        QDir().mkpath(station);
        for (const QString& f : QDir(station).entryList(QDir::Files))
            QFile::remove(QDir(station).filePath(f));
        receiver::LevelList::instance().setEntries({});
        frame = std::make_unique<platform::MdiFrame>();
        frame->registerTemplate(imaging::imageDocumentTemplate());
        rx = std::make_unique<CGeoReception>();
        rx->setDialogParent(frame.get());
        GeoReceptionHost host;
        host.setStatus = [this](const QString& t) { texts << t; };
        rx->setHost(host);
    }
    void TearDown() override {
        rx.reset();
        frame.reset();
        if (rxsim.state() != QProcess::NotRunning) {
            rxsim.terminate();
            rxsim.waitForFinished(5000);
        }
        platform::setMessageAnswerer(nullptr);
    }

    // With a link name the device is reached through it, as a port name that
    // stays when the simulator is started again.
    bool startSimulator(const QByteArray& scenarioText, int speed, const QString& link = {}) {
#ifdef KELMORTH_RXSIM
        const QString scenario = dir.filePath("one.scn");
        QFile file(scenario);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(scenarioText);
        file.close();
        // Held: a test program slowed by a loaded machine still sees every
        // sample of the programme.
        QStringList args{"--hold", "--speed", QString::number(speed), "--once", "--type", "C"};
        if (!link.isEmpty())
            args << "--link" << link;
        rxsim.start(QStringLiteral(KELMORTH_RXSIM), args << scenario);
        if (!rxsim.waitForStarted(5000) || !rxsim.waitForReadyRead(5000))
            return false;
        device = QString::fromLocal8Bit(rxsim.readLine()).trimmed();
        if (!link.isEmpty())
            device = link;
        return !device.isEmpty();
#else
        (void)scenarioText;
        (void)speed;
        (void)link;
        return false;
#endif
    }

    GeoReceptionSettings settings() const {
        GeoReceptionSettings s;
        s.devicePath = device;
        s.streamSpeed = 10;
        s.sharedPort = false;
        s.paletteIR = QStringLiteral("over_ir.plt");
        s.paletteVIS = QStringLiteral("over_vis.plt");
        s.paletteWV = QStringLiteral("over_ir.plt");
        s.saveDirectory = station;
        return s;
    }

    template <typename Pred> bool waitFor(Pred pred, int ms) {
        QElapsedTimer t;
        t.start();
        while (!pred() && t.elapsed() < ms)
            QTest::qWait(50);
        return pred();
    }

    void copyProductFile(const QString& name) {
        QFile::copy(QDir(platform::StationDir::productDataDir()).filePath(name),
                    QDir(station).filePath(name));
    }

    QTemporaryDir dir;
    QString station;
    QString device;
    QProcess rxsim;
    std::unique_ptr<platform::MdiFrame> frame;
    std::unique_ptr<CGeoReception> rx;
    QStringList texts;
};

// Played at ten times real time: the simulator makes a picture's signal when the
// picture begins and then catches up in one burst, which at twenty times
// overflows the pseudo-terminal's buffer on a slow sanitizer build.
const QByteArray kOnePicture = "start 2024-05-01T12:00\nsignal 36\nreceiver-noise 1\n"
                               "meteosat code=D2 at=0:03 time=11:45 picture=chart\n";
const QByteArray kLaterPicture = "start 2024-05-01T12:00\nsignal 36\nreceiver-noise 1\n"
                                 "meteosat code=D2 at=0:03 time=11:50 picture=chart\n";

} // namespace

TEST_F(ReceptionFixture, PictureArrivesIsSavedWithItsMaskAndMovesToLastImage) {
#ifndef KELMORTH_RXSIM
    GTEST_SKIP() << "rxsim is not part of this build";
#endif
    copyProductFile("D2X.ORL");
    copyProductFile("over_ir.plt");
    ASSERT_TRUE(AutosaveSchedule::save({{QStringLiteral("d2"), kNoTime}}));
    ASSERT_TRUE(startSimulator(kOnePicture, 10));
    GeoReceptionSettings s = settings();
    s.dualGeoWindow = true;
    rx->setSettings(s);
    ASSERT_TRUE(rx->startCommand(true));
    ASSERT_TRUE(rx->isRunning());
    ASSERT_TRUE(rx->autosaveOn());
    ASSERT_NE(rx->lastView(), nullptr);
    CHalvexDoc* live = rx->liveView()->document();
    CHalvexDoc* last = rx->lastView()->document();
    EXPECT_EQ(live->title(), "New Image");
    EXPECT_EQ(last->title(), "Last Image");

    // Lines reach the live document while the picture is read.
    ASSERT_TRUE(waitFor([&] { return rx->lastState() == receiver::GeoState::ReadingImage; }, 30000))
        << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(rx->overlayLoaded());
    EXPECT_TRUE(rx->liveView()->colours().table().colourOn());
    EXPECT_TRUE(texts.contains("Reading image : D2   01-05-24 1145"));
    EXPECT_EQ(live->title(), "D2   01-05-24 1145");
    ASSERT_TRUE(waitFor([&] { return live->GetPixel(420, 700) != 0; }, 10000));

    ASSERT_TRUE(waitFor([&] { return rx->completedPictures() == 1; }, 120000))
        << "no complete picture";
    // Last Image holds the picture; New Image is black again.
    EXPECT_EQ(last->title(), "D2   01-05-24 1145");
    EXPECT_EQ(last->picture().name(), "D2  ");
    EXPECT_EQ(last->GetOverlayFlag(), 1);
    EXPECT_EQ(live->title(), "New Image");
    const auto pixels = live->picture().pixels();
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t p) { return p == 0; }));
    EXPECT_TRUE(rx->lastView()->colours().table().colourOn());
    EXPECT_FALSE(rx->liveView()->colours().table().colourOn());

    // Saved under its title with the mask burnt in, the same picture as Last Image.
    const QString saved = QDir(station).filePath("D2   01-05-24 1145.DAT");
    EXPECT_EQ(rx->lastSavedPath(), saved);
    geodoc::GeoPicture file;
    ASSERT_TRUE(geodoc::readDatFile(saved, file));
    EXPECT_EQ(file.overlayFlag(), 1);
    EXPECT_EQ(file.title(), "D2   01-05-24 1145");
    const auto lastPixels = last->picture().pixels();
    EXPECT_TRUE(std::equal(lastPixels.begin(), lastPixels.end(), file.pixels().begin()));

    EXPECT_TRUE(texts.contains("Saving Image : D2   01-05-24 1145"));
    EXPECT_EQ(texts.last(), "Waiting for start tone");
    rx->StopReception();
    EXPECT_FALSE(rx->isRunning());
    EXPECT_TRUE(g_messages.isEmpty());
}

TEST_F(ReceptionFixture, SuspensionHandsTheCutPictureOverOnceAndClosingTheWindowStops) {
#ifndef KELMORTH_RXSIM
    GTEST_SKIP() << "rxsim is not part of this build";
#endif
    ASSERT_TRUE(AutosaveSchedule::save({{QStringLiteral("d2"), kNoTime}}));
    ASSERT_TRUE(startSimulator(kOnePicture, 10));
    rx->setSettings(settings());
    ASSERT_TRUE(rx->startCommand(true));
    ASSERT_TRUE(waitFor([&] { return rx->lastState() == receiver::GeoState::ReadingImage; }, 30000))
        << texts.join(QLatin1Char('|')).toStdString();

    // A borrower of the port suspends the reading and gives the port back: the
    // picture it cut is kept, marked, and the return brings no further picture.
    receiver::GeoWorker* worker = rx->worker();
    ASSERT_NE(worker, nullptr);
    worker->outputs().state.store(receiver::GeoState::Suspended);
    ASSERT_TRUE(waitFor([&] { return rx->lastState() == receiver::GeoState::Suspended; }, 2000));
    EXPECT_EQ(texts.last(), "Reception Suspended");
    ASSERT_TRUE(waitFor([&] { return rx->completedPictures() == 1; }, 5000));
    EXPECT_TRUE(rx->lastPictureReport().startsWith("incomplete: rows 0\u2013"))
        << rx->lastPictureReport().toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(station).filePath("D2   01-05-24 1145.DAT")));
    worker->outputs().state.store(receiver::GeoState::WaitingForTone);
    ASSERT_TRUE(waitFor(
        [&] {
            return texts.last().startsWith("Waiting for start tone - last picture "
                                           "incomplete: rows");
        },
        2000))
        << texts.join(QLatin1Char('|')).toStdString();
    QTest::qWait(600);
    EXPECT_EQ(rx->completedPictures(), 1);

    // Closing the live window stops reception within the worker's wait.
    QElapsedTimer t;
    t.start();
    frame->closeAllDocuments();
    QTest::qWait(50);
    EXPECT_FALSE(rx->isRunning());
    EXPECT_LT(t.elapsed(), 6000);
}

// A picture whose carrier went away for a stretch is saved (marked incomplete)
// but kept out of a sequence, which would show it as a half-black frame, unless
// the sequence asks for incomplete frames.
TEST_F(ReceptionFixture, AHalfSilentPictureStaysOutOfSequencesThatWantWholeOnes) {
#ifndef KELMORTH_RXSIM
    GTEST_SKIP() << "rxsim is not part of this build";
#endif
    const QByteArray halfSilent = kOnePicture + "silence at=1:30 length=0:50\n";
    ASSERT_TRUE(startSimulator(halfSilent, 10));
    rx->setSettings(settings());
    ASSERT_TRUE(rx->startCommand(false));
    int whole = 0, any = 0;
    SequenceFeed wholeOnly;
    wholeOnly.addPicture = [&](CHalvexDoc&) { ++whole; };
    SequenceFeed incompleteToo;
    incompleteToo.addPicture = [&](CHalvexDoc&) { ++any; };
    incompleteToo.takesIncomplete = [] { return true; };
    ASSERT_GE(rx->AddSequence(QStringLiteral("D2"), wholeOnly), 0);
    ASSERT_GE(rx->AddSequence(QStringLiteral("D2"), incompleteToo), 0);
    ASSERT_TRUE(waitFor([&] { return rx->completedPictures() == 1; }, 120000))
        << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(rx->lastPictureReport().startsWith("incomplete: rows "))
        << rx->lastPictureReport().toStdString();
    EXPECT_EQ(whole, 0);
    EXPECT_EQ(any, 1);
    rx->StopReception();
}

// Closing the window while Auto Save's picture is being read ends the picture
// as a stop does: the part received is saved, its unread rows marked.
TEST_F(ReceptionFixture, ClosingTheWindowMidPictureKeepsWhatAutoSaveWanted) {
#ifndef KELMORTH_RXSIM
    GTEST_SKIP() << "rxsim is not part of this build";
#endif
    ASSERT_TRUE(AutosaveSchedule::save({{QStringLiteral("d2"), kNoTime}}));
    ASSERT_TRUE(startSimulator(kOnePicture, 10));
    rx->setSettings(settings());
    ASSERT_TRUE(rx->startCommand(true));
    ASSERT_TRUE(waitFor([&] { return rx->lastState() == receiver::GeoState::ReadingImage; }, 30000))
        << texts.join(QLatin1Char('|')).toStdString();
    CHalvexDoc* live = rx->liveView()->document();
    // A quarter into the picture (Meteosat is drawn from the bottom up).
    ASSERT_TRUE(waitFor([&] { return live->GetPixel(420, 600) != 0; }, 30000));
    frame->closeAllDocuments();
    ASSERT_TRUE(waitFor([&] { return !rx->isRunning(); }, 10000));
    const QString saved = QDir(station).filePath("D2   01-05-24 1145.DAT");
    EXPECT_TRUE(QFileInfo::exists(saved));
    EXPECT_EQ(rx->lastSavedPath(), saved);
    EXPECT_TRUE(rx->lastPictureReport().startsWith("incomplete: rows "))
        << rx->lastPictureReport().toStdString();
}

TEST_F(ReceptionFixture, WindowThreadHeldUpAcrossAPictureEndSavesEachUnderItsOwnName) {
#ifndef KELMORTH_RXSIM
    GTEST_SKIP() << "rxsim is not part of this build";
#endif
    ASSERT_TRUE(
        AutosaveSchedule::save({{QStringLiteral("d2"), kNoTime}, {QStringLiteral("d3"), kNoTime}}));
    const QByteArray twoPictures = "start 2024-05-01T12:00\nsignal 36\nreceiver-noise 1\n"
                                   "meteosat code=D2 at=0:03 time=11:45 picture=flat:60\n"
                                   "meteosat code=D3 at=3:50 time=11:50 picture=flat:200\n";
    ASSERT_TRUE(startSimulator(twoPictures, 10));
    rx->setSettings(settings());
    ASSERT_TRUE(rx->startCommand(true));
    ASSERT_TRUE(waitFor([&] { return rx->lastState() == receiver::GeoState::ReadingImage; }, 30000))
        << texts.join(QLatin1Char('|')).toStdString();

    // The window thread does nothing (a dialog, a slow server) until the second
    // picture is being read.
    receiver::GeoWorker* worker = rx->worker();
    ASSERT_NE(worker, nullptr);
    QElapsedTimer held;
    held.start();
    while (!(worker->outputs().pictureSerial() == 2 &&
             worker->outputs().state == receiver::GeoState::ReadingImage) &&
           held.elapsed() < 120000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(worker->outputs().pictureSerial(), 2);
    EXPECT_EQ(rx->completedPictures(), 0);

    // The first picture was kept whole with its own name; the window then takes
    // up the second.
    ASSERT_TRUE(waitFor([&] { return rx->completedPictures() == 1; }, 2000));
    geodoc::GeoPicture first;
    ASSERT_TRUE(geodoc::readDatFile(QDir(station).filePath("D2   01-05-24 1145.DAT"), first));
    EXPECT_EQ(first.title(), "D2   01-05-24 1145");
    EXPECT_NEAR(first.pixels()[400 * 840 + 400], 60, 8);
    ASSERT_TRUE(
        waitFor([&] { return rx->liveView()->document()->title() == "D3   01-05-24 1150"; }, 2000));
    ASSERT_TRUE(waitFor([&] { return rx->completedPictures() == 2; }, 120000));
    geodoc::GeoPicture second;
    ASSERT_TRUE(geodoc::readDatFile(QDir(station).filePath("D3   01-05-24 1150.DAT"), second));
    EXPECT_NEAR(second.pixels()[400 * 840 + 400], 200, 8);
    EXPECT_TRUE(rx->lastPictureReport().isEmpty()) << rx->lastPictureReport().toStdString();
    rx->StopReception();
}

// A station whose pictures cannot be written (a full or read-only disk; here a
// file where the folder should be) says so in the bar, with the system's
// reason, and keeps saying it while it waits for the next picture.
TEST_F(ReceptionFixture, AnAutosaveThatCannotBeWrittenIsReportedInTheBar) {
#ifndef KELMORTH_RXSIM
    GTEST_SKIP() << "rxsim is not part of this build";
#endif
    ASSERT_TRUE(AutosaveSchedule::save({{QStringLiteral("d2"), kNoTime}}));
    ASSERT_TRUE(startSimulator(kOnePicture, 10));
    GeoReceptionSettings s = settings();
    s.saveDirectory = dir.filePath("one.scn"); // a file, not a folder
    rx->setSettings(s);
    ASSERT_TRUE(rx->startCommand(true));
    ASSERT_TRUE(waitFor([&] { return rx->completedPictures() == 1; }, 120000))
        << texts.join(QLatin1Char('|')).toStdString();
    const QString reason = QString::fromLocal8Bit(std::strerror(ENOTDIR));
    EXPECT_TRUE(texts.contains("Could not save D2   01-05-24 1145: " + reason))
        << texts.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(waitFor(
        [&] {
            return texts.last() == "Waiting for start tone - last picture not saved: " + reason;
        },
        10000))
        << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(rx->lastSavedPath().isEmpty());
    rx->StopReception();
}

TEST_F(ReceptionFixture, SimulatorRestartedMidPictureKeepsReceptionAndSavesBothPictures) {
#ifndef KELMORTH_RXSIM
    GTEST_SKIP() << "rxsim is not part of this build";
#endif
    ASSERT_TRUE(AutosaveSchedule::save({{QStringLiteral("d2"), kNoTime}}));
    const QString link = dir.filePath("com1");
    ASSERT_TRUE(startSimulator(kOnePicture, 10, link));
    rx->setSettings(settings());
    ASSERT_TRUE(rx->startCommand(true));
    ASSERT_TRUE(waitFor([&] { return rx->lastState() == receiver::GeoState::ReadingImage; }, 30000))
        << texts.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(
        waitFor([&] { return rx->liveView()->document()->GetPixel(420, 750) != 0; }, 10000));
    rxsim.kill();
    rxsim.waitForFinished(5000);
    // The port gave data once: the reception waits, saying that none comes.
    ASSERT_TRUE(waitFor(
        [&] { return texts.contains("No data from the receiver interface - waiting"); }, 10000));
    QTest::qWait(1500);
    EXPECT_TRUE(rx->isRunning());
    EXPECT_TRUE(g_messages.isEmpty());

    // The interface comes back behind the same name with the next picture.
    ASSERT_TRUE(startSimulator(kLaterPicture, 10, link));
    ASSERT_TRUE(waitFor([&] { return rx->completedPictures() == 2; }, 90000))
        << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(g_messages.isEmpty());
    EXPECT_TRUE(rx->lastPictureReport().isEmpty()) << rx->lastPictureReport().toStdString();
    // Each under its own name: the cut one and the whole one after it.
    geodoc::GeoPicture cut;
    ASSERT_TRUE(geodoc::readDatFile(QDir(station).filePath("D2   01-05-24 1145.DAT"), cut));
    geodoc::GeoPicture whole;
    ASSERT_TRUE(geodoc::readDatFile(QDir(station).filePath("D2   01-05-24 1150.DAT"), whole));
    EXPECT_EQ(whole.title(), "D2   01-05-24 1150");
    EXPECT_TRUE(texts.filter("D2   incomplete: rows 0\u2013").size() == 1)
        << texts.join(QLatin1Char('|')).toStdString();
    rx->StopReception();
}

TEST_F(ReceptionFixture, EmptyScheduleWarnsAndReceptionGoesOn) {
    rx->setSettings(settings());
    rx->StartAutosave(true);
    EXPECT_EQ(g_messages, QList<int>{1031});
    EXPECT_FALSE(rx->autosaveOn());
}
