/*
 * Tests the main frame of a fully initialised CHalvexApp, with QSettings redirected into a
 * temporary directory. Probe document, view and application targets claim a test command on demand
 * and append their name to a shared log, which shows which target along the route ran it or
 * answered its state query. Further tests cover document-type menus, file dialogs intercepted by
 * an answerer, toolbar icons, enabled states of reception commands, the reception status bars
 * across a restart, the progress painter, and how the options dialogs and pages copy controls into
 * HalvexSettings on accept.
 */
#include "app/ui/audio_source_page.h"
#include "app/ui/halvex_app.h"
#include "app/ui/main_frame.h"
#include "app/ui/options_dialog.h"
#include "app/ui/progress_display.h"
#include "app/ui/reception_options.h"
#include "app/ui/status_bars.h"
#include "audio/sdr_input.h"

#include "geo/ui/geo_reception.h"
#include "platform/halvex_commands.h"
#include "platform/settings_store.h"
#include "platform/station_dir.h"
#include "platform/ui/document.h"
#include "platform/ui/message_box.h"
#include "platform/ui/named_file_dialog.h"
#include "polar/ui/halvex_noaa_view.h"
#include "polar/ui/polar_reception.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <vector>

using namespace app;

namespace {

constexpr int kProbe = 40001; // a command every test target may claim

// Set in SetUp and cleared in TearDown; claimCommand writes through it unchecked, so probes may
// only handle commands while a fixture is live.
std::vector<QString>* g_log = nullptr;

// A target that handles kProbe when told to, and writes down who did.
struct Claim {
    QString who;
    // handles makes the target run the command, decides makes it answer the state query, and
    // enabled is the state it then reports.
    bool handles = false;
    bool decides = false;
    bool enabled = true;
};

// Returning false lets the route go on to the next target; only kProbe is ever claimed.
bool claimCommand(const Claim& c, int id) {
    if (id != kProbe || !c.handles)
        return false;
    g_log->push_back(c.who);
    return true;
}

bool claimUpdate(const Claim& c, platform::CommandState& s) {
    if (s.id != kProbe || !c.decides)
        return false;
    s.enabled = c.enabled;
    // The answering target's name goes into the text so a test can read who decided from
    // queryCommand.
    s.text = c.who;
    return true;
}

class ProbeDocument : public platform::Document {
public:
    Claim claim{QStringLiteral("document")};
    bool openFile(const QString&, QString*) override { return true; }
    bool saveFile(const QString&, QString*) override { return true; }
    // Any command the probe does not claim falls through to the base Document handling.
    bool onCommand(int id) override { return claimCommand(claim, id) || Document::onCommand(id); }
    bool onUpdateCommand(platform::CommandState& s) override {
        return claimUpdate(claim, s) || Document::onUpdateCommand(s);
    }
};

class ProbeView : public QWidget, public platform::CommandTarget {
public:
    Claim claim{QStringLiteral("view")};
    bool onCommand(int id) override { return claimCommand(claim, id); }
    bool onUpdateCommand(platform::CommandState& s) override { return claimUpdate(claim, s); }
};

class ProbeApp : public platform::CommandTarget {
public:
    Claim claim{QStringLiteral("application")};
    bool onCommand(int id) override { return claimCommand(claim, id); }
    bool onUpdateCommand(platform::CommandState& s) override { return claimUpdate(claim, s); }
};

class MainFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // User-scope INI settings go into the temporary directory, so the application reads and
        // writes no real configuration.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
        m_app = std::make_unique<CHalvexApp>(*qApp);
        ASSERT_TRUE(m_app->InitInstance());
        frame = m_app->mainFrame();
        g_log = &log;
    }
    void TearDown() override {
        // Child windows are closed before ExitInstance, while the frame still exists.
        frame->mdiArea()->closeAllSubWindows();
        m_app->ExitInstance();
        g_log = nullptr;
    }

    // Opens a probe document with a probe view in a child window.
    std::pair<ProbeDocument*, ProbeView*> openProbe() {
        // The template is static because the frame keeps a pointer to it; addView calls makeView
        // at once, which is how view is filled before the return.
        static platform::DocumentTemplate t;
        t.name = QStringLiteral("Probe");
        ProbeView* view = nullptr;
        t.makeView = [&view](platform::Document*, QWidget*) {
            view = new ProbeView;
            return view;
        };
        auto* doc = new ProbeDocument;
        frame->addView(doc, &t);
        return {doc, view};
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CHalvexApp> m_app;
    CMainFrame* frame = nullptr;
    std::vector<QString> log;
};

} // namespace

TEST_F(MainFrameTest, CommandsGoToTheFirstHandlerAlongTheRoute) {
    auto [doc, view] = openProbe();
    ASSERT_NE(view, nullptr);
    ProbeApp appTarget;
    frame->setApplicationTarget(&appTarget);

    // Nobody decides: the command is disabled and nothing runs.
    EXPECT_FALSE(frame->queryCommand(kProbe).enabled);
    EXPECT_FALSE(frame->routeCommand(kProbe));

    appTarget.claim = {QStringLiteral("application"), true, true};
    doc->claim = {QStringLiteral("document"), true, true};
    // Document and application both claim the command; the document answers, so it comes before
    // the application on the route.
    EXPECT_EQ(frame->queryCommand(kProbe).text, "document");
    EXPECT_TRUE(frame->routeCommand(kProbe));
    view->claim = {QStringLiteral("view"), true, true};
    // Once the view claims too, it answers first: view, then document, then application.
    EXPECT_EQ(frame->queryCommand(kProbe).text, "view");
    EXPECT_TRUE(frame->routeCommand(kProbe));
    // A view that disables the command stops it even though others would run it.
    view->claim.enabled = false;
    // The view both decides and disables, so routing stops there and neither document nor
    // application runs; the log holds only the two earlier runs.
    EXPECT_FALSE(frame->routeCommand(kProbe));
    EXPECT_EQ(log, (std::vector<QString>{"document", "view"}));

    frame->mdiArea()->closeAllSubWindows();
    // Processing events lets closing the windows take effect before the route is queried again.
    QApplication::processEvents();
    EXPECT_EQ(frame->queryCommand(kProbe).text, "application");
    EXPECT_TRUE(frame->routeCommand(kProbe));
    EXPECT_EQ(log.back(), "application");
    // The application is put back as target because appTarget is a local that dies with the test.
    frame->setApplicationTarget(m_app.get());
}

TEST_F(MainFrameTest, DocumentTypeMenusShowOnlyWhileItsDocumentIsActive) {
    platform::DocumentTemplate t;
    t.name = QStringLiteral("Probe");
    t.makeView = [](platform::Document*, QWidget*) { return new ProbeView; };
    QMenu* probeMenu = nullptr;
    t.makeMenus = [&probeMenu](platform::MdiFrame* f) {
        probeMenu = new QMenu(QStringLiteral("&Probe"));
        probeMenu->addAction(f->commandAction(kProbe, QStringLiteral("Probe")));
        return QList<QMenu*>{probeMenu};
    };
    QAction* close = nullptr;
    // The first menu of the menu bar is searched for the item whose text begins "&Close".
    for (QAction* a : frame->menuBar()->actions().first()->menu()->actions()) {
        if (a->text().startsWith(QStringLiteral("&Close")))
            close = a;
    }
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->isVisible());
    // Save stays visible with no document open, through its toolbar action.
    EXPECT_TRUE(frame->findCommandAction(platform::cmd::kFileSave)->isVisible()); // toolbar
    frame->addView(new ProbeDocument, &t);
    ASSERT_NE(probeMenu, nullptr);
    EXPECT_TRUE(probeMenu->menuAction()->isVisible());
    EXPECT_TRUE(close->isVisible());
    frame->mdiArea()->closeAllSubWindows();
    QApplication::processEvents();
    EXPECT_FALSE(probeMenu->menuAction()->isVisible());
    EXPECT_FALSE(close->isVisible());
}

// File > Save Configuration asks where to save the configuration (it once
// opened the polar schedule, whose toolbar twin had its number), and the file
// dialogs start in the station directory, Open's on every kind of picture.
TEST_F(MainFrameTest, FileCommandsOpenTheirOwnDialogsInTheStationDirectory) {
    QStringList titles;
    QStringList directories;
    QStringList filters;
    // Each file dialog is answered with an empty optional, as if cancelled, after its title, start
    // directory and filters are recorded.
    platform::CNamedFileDialog::setAnswerer([&](const platform::CNamedFileDialog& d) {
        titles << d.title();
        directories << d.initialDirectory();
        filters << d.filterList();
        return std::optional<platform::CNamedFileDialog::Answer>();
    });
    // Command states are brought up to date before the two commands are routed.
    frame->updateAllCommands();
    frame->routeCommand(halvex::cmd::kSaveConfiguration);
    frame->routeCommand(platform::cmd::kFileOpen);
    platform::CNamedFileDialog::setAnswerer({});
    ASSERT_EQ(titles,
              (QStringList{QStringLiteral("Save Configuration"), QStringLiteral("Open File")}));
    for (const QString& dir : directories)
        EXPECT_EQ(QDir::cleanPath(dir), QDir::cleanPath(platform::StationDir::path()));
    // filters[1] belongs to Open; its first filter must cover every picture kind listed below.
    const auto open = platform::parseFilterList(filters[1]);
    ASSERT_FALSE(open.empty());
    for (const char* pattern : {"*.DAT", "*.NOA", "*.NSC", "*.ANM"})
        EXPECT_TRUE(open.front().patterns.contains(QLatin1String(pattern))) << pattern;
}

// Every toolbar button carries a picture of the program's icon set, drawn at the
// size asked for (twice the size on a screen of twice the density).
TEST_F(MainFrameTest, ToolbarButtonsHaveTheirIcons) {
    int buttons = 0;
    for (const char* name : {"MainToolbar", "ImageControls"}) {
        auto* bar = frame->findChild<QToolBar*>(QLatin1String(name));
        ASSERT_NE(bar, nullptr) << name;
        for (QAction* a : bar->actions()) {
            if (a->isSeparator())
                continue;
            ++buttons;
            EXPECT_FALSE(a->icon().isNull()) << qPrintable(a->toolTip());
            // Asking for 48 by 48 must give a pixmap of that full size.
            const QPixmap big = a->icon().pixmap(QSize(48, 48));
            EXPECT_EQ(big.size(), QSize(48, 48)) << qPrintable(a->toolTip());
        }
    }
    // Separators are skipped, so at least 18 real buttons must exist over the two bars.
    EXPECT_GE(buttons, 18);
}

TEST_F(MainFrameTest, SubsystemMenusArePresentAndEnabled) {
    frame->updateAllCommands();
    for (int id : {platform::cmd::kFileOpen, halvex::cmd::kOptions, halvex::cmd::kReceptionOptions,
                   platform::cmd::kAppAbout, halvex::cmd::kNewTrackingWindow,
                   halvex::cmd::kUserPositions, halvex::cmd::kFastTime, halvex::cmd::kGpsSetup}) {
        ASSERT_NE(frame->findCommandAction(id), nullptr) << id;
        EXPECT_TRUE(frame->findCommandAction(id)->isEnabled()) << id;
    }
    EXPECT_EQ(frame->findCommandAction(halvex::cmd::kZoomIn)->shortcut(), QKeySequence(Qt::Key_F9));
}

TEST_F(MainFrameTest, GeostationaryInputThreeListensOnThePolarInput) {
    // The value is a zero-based choice: 2 selects the third input, which the test name refers to.
    // publishSettings then pushes it into the geostationary reception.
    m_app->settings().geostationaryInput = 2;
    m_app->publishSettings();
    const receiver::ReceiverInput input = reception::CGeoReception::instance()->settings().input;
    EXPECT_EQ(input, receiver::ReceiverInput::Polar);
    EXPECT_EQ(receiver::geoSelectBytes(receiver::InterfaceType::C, input, false),
              (std::vector<std::uint8_t>{0x02, 0x4A}));
}

TEST_F(MainFrameTest, ReceivePolarOpensTheLiveWindowAndPortTestWaitsForIt) {
    static QList<int> messages;
    messages.clear();
    platform::setMessageAnswerer([](int id, const QString&) {
        messages << id;
        return QMessageBox::Ok;
    });
    // A port with nothing behind it: the reception starts, finds no data and
    // stops with message 1027.
    qputenv("HALVEX_COM4", m_dir.filePath("nothing-here").toLocal8Bit());
    m_app->settings().polarComPort = 3;
    frame->updateAllCommands();
    ASSERT_TRUE(frame->findCommandAction(halvex::cmd::kReceivePolar)->isEnabled());
    EXPECT_TRUE(frame->findCommandAction(halvex::cmd::kPortTest)->isEnabled());
    frame->findCommandAction(halvex::cmd::kReceivePolar)->trigger();
    polar::CPolarReception* rx = polar::CPolarReception::instance();
    ASSERT_NE(rx, nullptr);
    ASSERT_NE(rx->liveView(), nullptr);
    EXPECT_EQ(frame->activeView(), rx->liveView());
    // Both commands are disabled only while the reception runs, so this is checked only if it has
    // not stopped yet.
    if (rx->isRunning()) {
        frame->updateAllCommands();
        EXPECT_FALSE(frame->findCommandAction(halvex::cmd::kPortTest)->isEnabled());
        EXPECT_FALSE(frame->findCommandAction(halvex::cmd::kReceivePolar)->isEnabled());
    }
    QElapsedTimer t;
    t.start();
    // Polled every 50 ms for at most 20 seconds, letting the reception find no data and stop.
    while (rx->isRunning() && t.elapsed() < 20000)
        QTest::qWait(50);
    EXPECT_FALSE(rx->isRunning());
    EXPECT_EQ(messages, QList<int>{1027});
    frame->updateAllCommands();
    // Port Test is enabled again once the reception has stopped.
    EXPECT_TRUE(frame->findCommandAction(halvex::cmd::kPortTest)->isEnabled());
    qunsetenv("HALVEX_COM4");
    platform::setMessageAnswerer(nullptr);
}

TEST_F(MainFrameTest, ReceptionBarsStartHiddenAndSaveReadsStarWhenMarked) {
    EXPECT_TRUE(frame->geoStatusBar()->isHidden());
    EXPECT_TRUE(frame->polarStatusBar()->isHidden());
    EXPECT_EQ(frame->gpsStatusBar()->stateText(), "GPS : Inactive");

    frame->ShowGeoStatusBar(true);
    frame->SetGeoStatus(QStringLiteral("Waiting for start tone"));
    frame->setGeoReceptionRunning(true);
    frame->SetGeoButtons(true, true);
    // A marked save shows as "*Save", an unmarked one as "Save".
    frame->setGeoSaveMarked(true);
    frame->updateAllCommands();
    EXPECT_TRUE(frame->findCommandAction(halvex::cmd::kGeoSave)->isEnabled());
    EXPECT_EQ(frame->findCommandAction(halvex::cmd::kGeoSave)->text(), "*Save");
    frame->setGeoSaveMarked(false);
    frame->updateAllCommands();
    EXPECT_EQ(frame->findCommandAction(halvex::cmd::kGeoSave)->text(), "Save");

    // Closing with the bar shown saves a layout in which it is hidden.
    frame->close();
    // The first instance exits, then a second is created and swapped in so m_app owns it, and the
    // old one is destroyed before the new one initialises from the saved layout.
    m_app->ExitInstance();
    auto second = std::make_unique<CHalvexApp>(*qApp);
    m_app.swap(second);
    second.reset();
    ASSERT_TRUE(m_app->InitInstance());
    frame = m_app->mainFrame();
    EXPECT_TRUE(frame->geoStatusBar()->isHidden());
}

TEST(ProgressDisplay, PixelsAtZeroAndAtOneHundredPercent) {
    QImage image(300, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    {
        QPainter p(&image);
        paintProgress(p, QStringLiteral("Remove Overlay : "), 0);
    }
    // At 0% the whole strip is black, from the top-left to the bottom-right pixel.
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(299, 19), qRgb(0, 0, 0));
    bool hasWhite = false;
    for (int x = 0; x < 300; ++x)
        hasWhite = hasWhite || image.pixel(x, 10) == qRgb(255, 255, 255);
    EXPECT_TRUE(hasWhite); // the caption and "0%"

    image.fill(Qt::green);
    {
        QPainter p(&image);
        paintProgress(p, QString(), 100);
    }
    // At 100% the fill colour qRgb(128, 0, 0) spans the full width.
    EXPECT_EQ(image.pixel(0, 0), qRgb(128, 0, 0));
    EXPECT_EQ(image.pixel(299, 0), qRgb(128, 0, 0));
    image.fill(Qt::green);
    {
        QPainter p(&image);
        paintProgress(p, QString(), 50);
    }
    // At 50% of 300 pixels, 300 * 50 / 100 = 150 columns are filled: 0 to 149 dark red, 150 black.
    EXPECT_EQ(image.pixel(149, 0), qRgb(128, 0, 0));
    EXPECT_EQ(image.pixel(150, 0), qRgb(0, 0, 0));
}

TEST(OptionsDialogs, OkCopiesAndCancelChangesNothing) {
    HalvexSettings s;
    {
        OptionsDialog d(s);
        d.saveOnExitGroup()->button(2)->setChecked(true);
        d.autoColour()->setChecked(false);
        // Cancel leaves s at its defaults: saveOnExit 0 and autoColourOnLoad 1.
        d.reject();
    }
    EXPECT_EQ(s.saveOnExit, 0);
    EXPECT_EQ(s.autoColourOnLoad, 1);
    {
        OptionsDialog d(s);
        d.saveOnExitGroup()->button(2)->setChecked(true);
        d.temperatureGroup()->button(0)->setChecked(true);
        d.autoColour()->setChecked(false);
        // OK stores the index of each checked radio button as the setting's value, and the
        // unchecked box as 0.
        d.accept();
    }
    EXPECT_EQ(s.saveOnExit, 2);
    EXPECT_EQ(s.tempsDegF, 0);
    EXPECT_EQ(s.autoColourOnLoad, 0);
}

// A sound card chosen before but unplugged now stays chosen; the card and its
// level are offered only for the sound-card source.
TEST(OptionsDialogs, AudioPageChoosesASoundCardAndItsLevel) {
    HalvexSettings s;
    // Source 2 is the sound-card source, so the card and level controls are enabled and the
    // command field is not.
    s.geoSource = 2;
    s.geoSoundCard = QStringLiteral("usb-radio-card");
    s.geoSoundCardLevel = 40;
    AudioSourcePage page(s);
    const AudioSourcePage::InputControls& geo = page.geo();
    EXPECT_TRUE(geo.card->isEnabled());
    EXPECT_FALSE(geo.command->isEnabled());
    // The stored card name stays the current choice and its text is marked "(not present)".
    EXPECT_EQ(geo.card->currentData().toString(), QStringLiteral("usb-radio-card"));
    EXPECT_TRUE(geo.card->currentText().endsWith(QStringLiteral("(not present)")));
    EXPECT_EQ(geo.cardLevel->value(), 40);
    const AudioSourcePage::InputControls& polar = page.polar();
    EXPECT_FALSE(polar.card->isEnabled());
    polar.source->setCurrentIndex(2);
    EXPECT_TRUE(polar.card->isEnabled());
    EXPECT_TRUE(polar.cardLevel->isEnabled());
    EXPECT_EQ(polar.card->currentData().toString(), QString()); // the default input
    polar.cardLevel->setValue(150);                             // clamped by the scale
    page.apply();
    EXPECT_EQ(s.geoSource, 2);
    EXPECT_EQ(s.geoSoundCard, QStringLiteral("usb-radio-card"));
    EXPECT_EQ(s.polarSource, 2);
    EXPECT_EQ(s.polarSoundCard, QString());
    // The level of 150 is stored as 99, and an empty card name stands for the default input.
    EXPECT_EQ(s.polarSoundCardLevel, 99);
}

TEST(OptionsDialogs, AudioPageChoosesAnSdrAndSaysWhenThereIsNone) {
    HalvexSettings s;
    AudioSourcePage page(s);
    const AudioSourcePage::InputControls& polar = page.polar();
    EXPECT_FALSE(polar.sdrFrequency->isEnabled());
    // Source index 3 is the SDR, which enables the device and Doppler controls and disables the
    // card.
    polar.source->setCurrentIndex(3);
    EXPECT_TRUE(polar.sdrDevice->isEnabled());
    EXPECT_TRUE(polar.sdrDoppler->isEnabled());
    EXPECT_FALSE(polar.card->isEnabled());
    if (audio::sdrDevices().empty())
        EXPECT_EQ(polar.sdrDevice->currentText(), audio::kNoSdrDevice);
    EXPECT_EQ(page.geo().sdrDoppler, nullptr); // no automatic passes on that input
    polar.sdrFrequency->setValue(137.9);
    polar.sdrGain->setValue(-1);
    polar.sdrPpm->setValue(-12);
    polar.sdrDoppler->setChecked(false);
    page.apply();
    EXPECT_EQ(s.polarSource, 3);
    // 137.9 MHz is stored as 137900 kHz.
    EXPECT_EQ(s.polarSdr.frequencyKHz, 137900);
    EXPECT_EQ(s.polarSdr.gainDb, -1);
    // A gain of -1 is shown as "Automatic" and stored as -1.
    EXPECT_EQ(polar.sdrGain->text(), QStringLiteral("Automatic"));
    EXPECT_EQ(s.polarSdr.ppm, -12);
    // The unchecked Doppler box is stored as 0.
    EXPECT_EQ(s.polarSdr.doppler, 0);
}

TEST(OptionsDialogs, GeostationaryPageSetsTypeAndHeaderMode) {
    QTemporaryDir dir;
    HalvexSettings s;
    s.goes8Mode = 1;
    {
        // Never shown: OK changes nothing.
        ReceptionOptionsSheet sheet(s, dir.path());
        sheet.geoPage()->satelliteGroup()->button(3)->setChecked(true);
        // A sheet that was never shown stores nothing on OK, so geoSat keeps its default.
        sheet.accept();
        EXPECT_EQ(s.geoSat, kMeteosat);
    }
    ReceptionOptionsSheet sheet(s, dir.path());
    sheet.show();
    GeoSetup* page = sheet.geoPage();
    // The slip button is enabled only once GMS, button 3, is chosen.
    EXPECT_FALSE(page->slipButton()->isEnabled());
    page->satelliteGroup()->button(3)->setChecked(true); // GMS keeps the GOES mode
    EXPECT_TRUE(page->slipButton()->isEnabled());
    page->colourCheck(1)->setChecked(false);
    // Unchecking colour 1 disables its palette list and stores overlayIR as 0.
    EXPECT_FALSE(page->paletteList(1)->isEnabled());
    page->channelGroup()->button(2)->setChecked(true);
    sheet.accept();
    EXPECT_EQ(s.geoSat, kGms);
    EXPECT_EQ(s.goes8Mode, 1);
    EXPECT_EQ(s.overlayIR, 0);
    EXPECT_EQ(s.geostationaryChannel, 2);
    // The palette name is kept though the temporary directory has no such file.
    EXPECT_EQ(s.paletteIR, "over_ir.plt"); // kept although not on disk

    ReceptionOptionsSheet again(s, dir.path());
    again.show();
    again.geoPage()->satelliteGroup()->button(1)->setChecked(true); // GOES (Old)
    again.accept();
    EXPECT_EQ(s.geoSat, kGoes);
    // GOES (Old), button 1, clears goes8Mode, while GMS left it at 1.
    EXPECT_EQ(s.goes8Mode, 0);

    GmsSlipDialog slip(s);
    slip.enabledBox()->setChecked(true);
    slip.pixelsBox()->setValue(-250); // clamped by the field's range
    slip.accept();
    EXPECT_EQ(s.gmsSlipEnabled, 1);
    // Slip values are clamped to the field's range, so -250 is stored as -200.
    EXPECT_EQ(s.gmsSlipValue, -200);
}

TEST(OptionsDialogs, PolarPageKeepsSyncChoicesPerTypeAndRefusesAnOutOfRangeDelay) {
    QTemporaryDir dir;
    HalvexSettings s;
    s.polarSat = kNoaa;
    s.meteorSyncType = 1;
    ReceptionOptionsSheet sheet(s, dir.path());
    sheet.show();
    sheet.tabs()->setCurrentWidget(sheet.polarPage());
    PolarSetup* page = sheet.polarPage();
    // NOAA has no sync variant, so the variant buttons are disabled.
    EXPECT_FALSE(page->syncVariantGroup()->button(0)->isEnabled()); // NOAA has no variant
    page->syncModeGroup()->button(1)->setChecked(true);             // NOAA: Every Line
    page->satelliteGroup()->button(2)->setChecked(true);            // Okean
    EXPECT_EQ(page->syncVariantGroup()->button(1)->text(), "Stripes");
    page->syncModeGroup()->button(1)->setChecked(true);    // Okean: Asynchronous
    page->syncVariantGroup()->button(1)->setChecked(true); // Stripes
    // Going back to Meteor restores its stored sync type and variant, as the next two checks show.
    page->satelliteGroup()->button(1)->setChecked(true);   // Meteor, as stored
    EXPECT_TRUE(page->syncVariantGroup()->button(1)->isChecked());
    EXPECT_TRUE(page->syncModeGroup()->button(0)->isChecked());
    page->directionGroup()->button(1)->setChecked(true);

    static QList<int> messages;
    messages.clear();
    platform::setMessageAnswerer([](int id, const QString&) {
        messages << id;
        return QMessageBox::Ok;
    });
    page->delaySeconds()->setValue(1000);
    // A delay of 1000 seconds is refused with one message and nothing is stored, not even the
    // satellite.
    sheet.accept();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(s.polarSat, kNoaa); // refused: nothing stored
    page->delaySeconds()->setValue(999);
    // 999 seconds is accepted, and each satellite type keeps its own sync choices.
    sheet.accept();
    platform::setMessageAnswerer(nullptr);
    EXPECT_EQ(s.polarSat, kMeteor);
    EXPECT_EQ(s.noaaEveryLine, 1);
    EXPECT_EQ(s.okeanAsync, 1);
    EXPECT_EQ(s.okeanSyncStripes, 1);
    EXPECT_EQ(s.meteorSyncType, 1);
    EXPECT_EQ(s.meteorAsync, 0);
    // Direction button 1 is stored as ascendingPass 0.
    EXPECT_EQ(s.ascendingPass, 0);
    EXPECT_EQ(s.delayTime, 999);
}
