// zenolt as a user meets it: its first start, the satellite blocks through an
// exit and a new start, the program-wide display switches, the commands the
// tracking clock holds back, and one element database shared with a second
// program on the station.

#include "scripted_user_interface.h"

#include "zenolt/ui/zenolt_app.h"
#include "zenolt/ui/zenolt_commands.h"
#include "zenolt/ui/zenolt_doc.h"
#include "zenolt/ui/zenolt_frame.h"

#include "platform/halvex_commands.h"
#include "platform/settings_store.h"
#include "platform/ui/message_box.h"
#include "skorval/include/skorval.h"
#include "skorval/orbit_library.h"
#include "skorval/tests/test_support.h"
#include "tracking/ui/location_dialogs.h"
#include "tracking/ui/track_view.h"
#include "tracking/ui/tracking_commands.h"
#include "tracking/ui/tracking_service.h"

#include <QMenuBar>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

namespace zenolt {
namespace {

namespace tc = tracking::cmd;
namespace hc = halvex::cmd;

// Installed as the message answerer, so every message box the code raises returns Ok without
// waiting for a person.
QMessageBox::StandardButton answerOk(int, const QString&) {
    return QMessageBox::Ok;
}

class ZenoltUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setMessageAnswerer(answerOk);
        // The zenolt settings are cleared and the element database is reduced to NOAA 19 and NOAA
        // 18. recompute() follows the additions so that lookups see the new records. Every test
        // starts from this same state.
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Kelmorth"),
                  QString::fromLatin1(kZenoltSettingsTitle))
            .clear();
        skorval::OrbitLibrary& library = skorval::OrbitLibrary::instance();
        library.database().clear();
        library.database().add(skorval::test::makeRecord("NOAA 19", 33591));
        library.database().add(skorval::test::makeRecord("NOAA 18", 28654));
        library.recompute();
    }
    void TearDown() override {
        // The tracking service is a single instance that outlives each test. Its clock modes are
        // reset here so no later test starts fast or stopped.
        tracking::TrackingService& service = tracking::TrackingService::instance();
        service.setFast(false);
        service.setSlip(false);
        platform::setMessageAnswerer(nullptr);
    }

    // Settings as a previous run left them.
    void storeSettings(const ZenoltSettings& s) {
        platform::SettingsStore store(QString::fromLatin1(kZenoltSettingsTitle));
        writeZenoltSettings(store, s);
        store.sync();
    }
    // A stored location keeps the start from asking for one, unlike the first-start test.
    static ZenoltSettings locatedSettings() {
        ZenoltSettings s;
        s.locations.entries[0] = {"Kelmorth", 57.25, 3.5};
        s.locations.locationSet = true;
        return s;
    }
    static ZenoltSettings storedSettings() {
        platform::SettingsStore store(QString::fromLatin1(kZenoltSettingsTitle));
        return readZenoltSettings(store);
    }
};

TEST_F(ZenoltUiTest, AFirstStartShowsAnEmptyWindowAndAsksForALocation) {
    CZenoltApp app;
    ASSERT_TRUE(app.InitInstance());
    CZenoltFrame* frame = app.frame();
    // With no stored location the service opens its location dialog by itself. QTRY_VERIFY runs
    // the event loop until the dialog appears, and the test closes it before exit.
    EXPECT_EQ(frame->windowTitle(), "Kelmorth Zenolt for Windows");
    EXPECT_EQ(app.document()->title(), "Kelmorth");
    EXPECT_EQ(app.document()->data().satelliteCount(), 0);
    EXPECT_TRUE(app.document()->data().footprint);
    EXPECT_TRUE(app.document()->data().nameLabels);
    EXPECT_EQ(app.document()->data().summaryFlags, 0x1F00u);
    ASSERT_NE(frame->view(), nullptr);
    EXPECT_EQ(frame->view()->document(), app.document());

    QStringList menus;
    for (QAction* a : frame->menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, QStringList(
                         {"&File", "&Satellite", "&View", "&Update", "&Table", "&Clock", "&Help"}));

    tracking::TrackingService& service = tracking::TrackingService::instance();
    QTRY_VERIFY(service.setUserLocationDialog() != nullptr);
    service.setUserLocationDialog()->close();
    app.ExitInstance();
}

TEST_F(ZenoltUiTest, BlocksAreSavedLoadedAndTheWindowsSatellitesComeBackAfterARestart) {
    storeSettings(locatedSettings());
    {
        CZenoltApp app;
        ASSERT_TRUE(app.InitInstance());
        CZenoltFrame* frame = app.frame();
        CZenoltDoc* doc = app.document();
        ASSERT_TRUE(doc->addSatellite("NOAA 19"));
        EXPECT_EQ(app.settings().blocks[0][0], "NOAA 19");
        // Save Block 2 copies the window's block 0 into blocks[2]. Load Block 2 then makes block 2
        // current and rebuilds the same document from it.
        EXPECT_TRUE(frame->routeCommand(cmd::kSaveBlockFirst + 1)); // Save Block 2
        EXPECT_TRUE(frame->routeCommand(tc::kClearAll));
        EXPECT_EQ(doc->data().satelliteCount(), 0);
        EXPECT_TRUE(frame->routeCommand(cmd::kLoadBlockFirst + 1)); // Load Block 2
        EXPECT_EQ(app.document(), doc); // the same document and view, started afresh
        EXPECT_EQ(doc->data().names[0], "NOAA 19");
        EXPECT_EQ(doc->data().satelliteCount(), 1);
        // A slot of 1 or more shows the name was found in the element database.
        EXPECT_GE(doc->satelliteSlots()[0], 1);
        // Adding NOAA 18 after the load is mirrored into block 0 only. So blocks[2] stays {"NOAA
        // 19"} while blocks[0] becomes {"NOAA 19", "NOAA 18"}, and a restart reopens block 0
        // because InitInstance resets currentBlock to 0.
        ASSERT_TRUE(doc->addSatellite("NOAA 18"));
        app.ExitInstance();
    }
    const ZenoltSettings stored = storedSettings();
    EXPECT_EQ(stored.blocks[2], (SatelliteBlock{"NOAA 19", "", "", "", "", ""}));
    EXPECT_EQ(stored.blocks[0], (SatelliteBlock{"NOAA 19", "NOAA 18", "", "", "", ""}));

    CZenoltApp again;
    ASSERT_TRUE(again.InitInstance());
    EXPECT_EQ(again.settings().currentBlock, 0);
    EXPECT_EQ(again.document()->data().names, stored.blocks[0]);
    again.ExitInstance();
}

TEST_F(ZenoltUiTest, DisplaySwitchesBelongToTheProgramAndOutliveTheDocument) {
    storeSettings(locatedSettings());
    CZenoltApp app;
    ASSERT_TRUE(app.InitInstance());
    CZenoltFrame* frame = app.frame();
    // Each command flips a switch from its default. Footprint goes off, ground track on and the
    // alternate map on, and the lat/long summary row clears bit 0x0100 from 0x1F00.
    EXPECT_TRUE(frame->routeCommand(tc::kFootprint));
    EXPECT_TRUE(frame->routeCommand(tc::kGroundTrack));
    EXPECT_TRUE(frame->routeCommand(tc::kSummaryLatLong));
    EXPECT_TRUE(frame->routeCommand(tc::kAlternateMap));
    EXPECT_TRUE(frame->routeCommand(cmd::kShowLocalTime));
    const DisplaySwitches expected{true, false, true, false, true, 0x1F00u & ~0x0100u};
    EXPECT_EQ(app.settings().display, expected);

    // File New builds a fresh document from the settings, so the switches show that they live in
    // the program rather than in the replaced document.
    EXPECT_TRUE(frame->routeCommand(platform::cmd::kFileNew));
    EXPECT_FALSE(app.document()->data().footprint);
    EXPECT_TRUE(app.document()->data().groundTrack);
    // Local time and the alternate map reach the library's flags.
    EXPECT_EQ(frame->view()->displayFlags(false) & 0x50u, 0x50u);
    // Local time and UTC act as a radio pair: exactly one of them is checked.
    EXPECT_TRUE(frame->queryCommand(cmd::kShowLocalTime).checked);
    EXPECT_FALSE(frame->queryCommand(cmd::kShowUtc).checked);
    app.ExitInstance();

    const ZenoltSettings stored = storedSettings();
    EXPECT_EQ(stored.display, expected);
    EXPECT_TRUE(stored.displayLocalTime);
}

TEST_F(ZenoltUiTest, ElementAndScheduleCommandsWaitWhileTheClockIsFastOrStopped) {
    storeSettings(locatedSettings());
    CZenoltApp app;
    ASSERT_TRUE(app.InitInstance());
    CZenoltFrame* frame = app.frame();
    tracking::TrackingService& service = tracking::TrackingService::instance();
    // These commands need the real-time clock, so they are enabled only when the clock is neither
    // fast nor stopped. User Positions is held back only while fast. Fast and Slip each disable
    // the other, which is why the case with both on is not tried.
    const int realTimeOnly[] = {hc::kUpdateFileAmsat, hc::kUpdateNetTrackSat, hc::kUpdateManual,
                                hc::kAddSatellite,    hc::kDeleteSatellite,   hc::kExportNasa,
                                tc::kQuickSchedule,   tc::kFullSchedule,      tc::kMultiSchedule};
    struct Mode {
        bool fast;
        bool slip;
    };
    for (const Mode m : {Mode{false, false}, Mode{true, false}, Mode{false, true}}) {
        service.setFast(m.fast);
        service.setSlip(m.slip);
        const bool realTime = !m.fast && !m.slip;
        for (int id : realTimeOnly)
            EXPECT_EQ(frame->queryCommand(id).enabled, realTime) << id;
        EXPECT_EQ(frame->queryCommand(tc::kUserPositions).enabled, !m.fast);
        const platform::CommandState fast = frame->queryCommand(tc::kFast);
        EXPECT_EQ(fast.enabled, !m.slip);
        EXPECT_EQ(fast.checked, m.fast);
        const platform::CommandState slip = frame->queryCommand(tc::kSlip);
        EXPECT_EQ(slip.enabled, !m.fast);
        EXPECT_EQ(slip.checked, m.slip);
        // Both modes are reset after each case so the next case starts from real time.
        service.setFast(false);
        service.setSlip(false);
    }
    app.ExitInstance();
}

// The second program answers on its standard output.
QString runPeer(const QStringList& arguments, int* exitCode) {
    // Runs the database peer program built next to the tests, with the path given by
    // ZENOLT_DATABASE_PEER. After two minutes without an exit it returns "timeout" and leaves
    // *exitCode untouched, so callers start it at -1.
    QProcess peer;
    peer.start(QStringLiteral(ZENOLT_DATABASE_PEER), arguments);
    if (!peer.waitForFinished(120000))
        return QStringLiteral("timeout");
    *exitCode = peer.exitCode();
    return QString::fromLocal8Bit(peer.readAllStandardOutput()).trimmed();
}

TEST_F(ZenoltUiTest, AnotherProgramOnTheStationSharesTheElementDatabase) {
    ZenoltSettings s = locatedSettings();
    s.blocks[0] = {"NOAA 19", "NOAA 18", "", "", "", ""};
    storeSettings(s);
    CZenoltApp app;
    ASSERT_TRUE(app.InitInstance());
    CZenoltDoc* doc = app.document();
    // NOAA 18 in the window's second place has a database slot before the peer deletes it.
    ASSERT_GE(doc->satelliteSlots()[1], 1);

    // Deleted over there: gone here at once, and from the window at its check.
    int exitCode = -1;
    runPeer({QStringLiteral("delete"), QStringLiteral("NOAA 18")}, &exitCode);
    ASSERT_EQ(exitCode, 0);
    // The deletion is visible here without reloading, because both programs use one element table
    // on the station.
    EXPECT_EQ(SkorvalGetSatIndex("NOAA 18"), -1);
    // elementsChanged stands in for the window's check. It drops the missing name from the window,
    // and the document's mirror copies the result into blocks[0].
    tracking::TrackingService::instance().elementsChanged();
    EXPECT_EQ(doc->data().names, (SatelliteBlock{"NOAA 19", "", "", "", "", ""}));
    EXPECT_EQ(app.settings().blocks[0], doc->data().names);

    // Added here through the Update menu: known over there.
    test::ScriptedUserInterface ui;
    // The scripted interface answers the Elements dialog with this record. Any nonzero result from
    // the dialog's validator makes the add fail.
    ui.form = skorval::formFromRecord(skorval::test::makeRecord("NEWSAT", 40001));
    skorval::setUserInterface(&ui);
    EXPECT_TRUE(app.frame()->routeCommand(hc::kAddSatellite));
    skorval::setUserInterface(nullptr);
    const int here = SkorvalGetSatIndex("NEWSAT");
    ASSERT_GE(here, 1);
    EXPECT_EQ(runPeer({QStringLiteral("index"), QStringLiteral("NEWSAT")}, &exitCode),
              QString::number(here));
    app.ExitInstance();
}

} // namespace
} // namespace zenolt
