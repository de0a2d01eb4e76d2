/*
 * Builds the halvex main window on top of platform::MdiFrame and routes its commands. The
 * constructor only sets the title; create() must run next to build the menus, toolbars, status bar
 * and the two reception bars and GPS bar, place the window and restore the saved toolbar layout,
 * and until then the bar pointers are null. Menus, toolbars and reception bars share one action
 * per command id from commandAction, so onUpdateCommand's enabled, checked and text values reach
 * every place a command appears. The reception windows set the running, allowed and marked flags,
 * and onUpdateCommand combines them. closeEvent writes the placement and toolbar layout back, and
 * openDocumentFile sends configuration files to the configuration loader.
 */
#include "main_frame.h"

#include "about_box.h"
#include "app/placement.h"
#include "halvex_app.h"
#include "halvex_configuration.h"
#include "progress_display.h"
#include "status_bars.h"

#include "platform/halvex_commands.h"
#include "platform/settings_store.h"
#include "platform/station_dir.h"
#include "platform/ui/document.h"
#include "platform/ui/help_viewer.h"
#include "platform/ui/named_file_dialog.h"
#include "tracking/ui/element_commands.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWhatsThis>

namespace app {

namespace hc = halvex::cmd;
namespace pc = platform::cmd;

namespace {

// Settings-store section where closeEvent writes the toolbar layout from saveState and create()
// reads it back, under the key "State".
const QString kToolbarSection = QStringLiteral("HalvexToolbars");

// The open dialog's filter list, in the order users know it, after one entry
// for every kind of picture the program opens, which the dialog starts on.
const QString kOpenFilter = QStringLiteral(
    "All Pictures (*.DAT;*.NOA;*.NSC;*.ANM)|*.DAT;*.NOA;*.NSC;*.ANM|"
    "Geostationary (*.DAT)|*.DAT|NOAA/Polar (*.NOA)|*.NOA|Animation (*.ANM)|*.ANM|"
    "NOAA Section (*.NSC)|*.NSC|Tracking Window (*.TRK)|*.TRK|Configuration File (*.CNF)|*.CNF|"
    "All Files (*.*)|*.*||");

// A toolbar picture of the program's icon set (SVG, drawn at the size asked for).
QIcon toolbarIcon(const char* name) {
    // Names map to Qt resource paths: "zoom-in" becomes ":/toolbar/zoom-in.svg".
    return QIcon(QStringLiteral(":/toolbar/%1.svg").arg(QLatin1String(name)));
}

} // namespace

// The title follows the active document: a document titled "a.NOA" gives kHalvexTitle followed by
// " - a.NOA", and having no active document gives kHalvexTitle alone.
CMainFrame::CMainFrame(CHalvexApp& app) : m_app(app) {
    setWindowTitle(QString::fromLatin1(kHalvexTitle));
    setObjectName(QStringLiteral("HalvexMainFrame"));
    connect(
        this, &platform::MdiFrame::activeDocumentChanged, this, [this](platform::Document* doc) {
            setWindowTitle(
                doc ? QStringLiteral("%1 - %2").arg(QString::fromLatin1(kHalvexTitle), doc->title())
                    : QString::fromLatin1(kHalvexTitle));
        });
}

CMainFrame::~CMainFrame() = default;

// Menus are built before the toolbars because the toolbar helper keeps any text an action already
// has; "&Open..." from the File menu therefore stays the action's text, and the toolbar's "Open"
// becomes only its tooltip.
bool CMainFrame::create() {
    buildMenus();
    buildToolBars();
    buildStatusBar();

    // Placement: the stored rectangle, or 10 pixels inside the screen.
    const QScreen* screen = QApplication::primaryScreen();
    // With no primary screen, placement is worked out inside a 1024 by 768 area at the origin.
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const MainWindowPlacement placement = mainWindowPlacement(m_app.settings(), available);
    setGeometry(placement.frame);

    // The bar's buttons are the shared command actions, so their enabled state and the "*Save"
    // text come from onUpdateCommand rather than from the bar.
    m_geoBar = new ReceptionStatusBar(
        QStringLiteral("Geostationary Reception Status"), QStringLiteral("GeoReceptionStatus"),
        commandAction(hc::kGeoStart, QStringLiteral("Start"), {},
                      QStringLiteral("Start receiving immediately (unsynchronised)")),
        commandAction(hc::kGeoSave, QStringLiteral("Save"), {},
                      QStringLiteral("Save this image when it finishes")),
        commandAction(hc::kGeoCancel, QStringLiteral("Cancel"), {},
                      QStringLiteral("Stop Receiving Now")),
        this);
    m_polarBar = new ReceptionStatusBar(
        QStringLiteral("Polar Reception Status"), QStringLiteral("PolarReceptionStatus"),
        commandAction(hc::kPolarStart, QStringLiteral("Start"), {},
                      QStringLiteral("Start receiving immediately (unsynchronised)")),
        commandAction(hc::kPolarSave, QStringLiteral("Save"), {},
                      QStringLiteral("Save this image when it finishes")),
        commandAction(hc::kPolarCancel, QStringLiteral("Cancel"), {},
                      QStringLiteral("Stop Receiving Now")),
        this);
    m_gpsBar = new GpsStatusBar(this);
    // Bars added to one area are laid out in the order they are added: polar, then geostationary,
    // then GPS.
    addToolBar(Qt::BottomToolBarArea, m_polarBar);
    addToolBar(Qt::BottomToolBarArea, m_geoBar);
    addToolBar(Qt::BottomToolBarArea, m_gpsBar);
    // The bars are all checked together here, after every one has been made, so a false return
    // tells the caller the window is incomplete.
    if (!m_mainToolBar || !m_imageBar || !m_geoBar || !m_polarBar || !m_gpsBar)
        return false;

    // The layout is restored only after every toolbar exists, because restoreState matches saved
    // entries by object name ("MainToolbar", "ImageControls" and those given to the status bars).
    // With no stored bytes the call fails and the default layout stays.
    restoreState(m_app.settingsStore().readBytes(kToolbarSection, QStringLiteral("State")));
    // Hiding after the restore overrides whatever visibility the saved layout held; only
    // ShowGeoStatusBar and ShowPolarStatusBar bring these bars up.
    m_geoBar->hide();
    m_polarBar->hide();
    // The GPS bar's visibility and first state text come from gpsAutoUpdate, not from the saved
    // layout.
    if (m_app.settings().gpsAutoUpdate) {
        m_gpsBar->setState(QStringLiteral("Waiting"));
        m_gpsBar->show();
    } else {
        m_gpsBar->setState(QStringLiteral("Inactive"));
        m_gpsBar->hide();
    }
    // The frame gets the same filter string that fileOpen gives its dialog.
    setOpenFilter(kOpenFilter);
    return true;
}

void CMainFrame::buildMenus() {
    QMenuBar* bar = menuBar();
    // Fetches the shared action for the id, gives it text, keys and tip, and appends it to the
    // menu; it returns the action so that callers can chain setCheckable.
    auto add = [this](QMenu* menu, int id, const QString& text, const QString& tip,
                      const QList<QKeySequence>& keys = {}) {
        QAction* a = commandAction(id, text, keys, tip);
        menu->addAction(a);
        return a;
    };

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    add(file, pc::kFileOpen, QStringLiteral("&Open..."),
        QStringLiteral("Open an existing document"),
        {QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence(Qt::Key_F2)});
    add(file, hc::kLoadConfiguration, QStringLiteral("Load Con&figuration..."),
        QStringLiteral("Load a saved window configuration"), {QKeySequence(Qt::CTRL | Qt::Key_F)});
    add(file, hc::kSaveConfiguration, QStringLiteral("Save Confi&guration..."),
        QStringLiteral("Save the current configuration to a file"));
    add(file, hc::kImageManager, QStringLiteral("Image &Manager..."),
        QStringLiteral("List, delete, rename and move polar image files"));
    file->addSeparator();
    add(file, hc::kNewSequence, QStringLiteral("&New Sequence..."),
        QStringLiteral("Create a new animation sequence"), {QKeySequence(Qt::CTRL | Qt::Key_N)});
    add(file, hc::kNewTrackingWindow, QStringLiteral("New &Tracking Window"),
        QStringLiteral("Open a new satellite tracking window"));
    QAction* setupAnchor = file->addSeparator();
    add(file, pc::kFilePrintSetup, QStringLiteral("P&rint Setup..."),
        QStringLiteral("Change the printer and printing options"));
    add(file, hc::kOptions, QStringLiteral("Opt&ions..."),
        QStringLiteral("Change general / file options"));
    file->addSeparator();
    QAction* exit = add(file, pc::kAppExit, QStringLiteral("E&xit"),
                        QStringLiteral("Quit the application; prompts to save documents"));
    // Recent-file entries are placed in the File menu by reference to the Exit action.
    setRecentFilesAnchor(file, exit);

    QMenu* receive = bar->addMenu(QStringLiteral("&Receive"));
    add(receive, hc::kReceiveGeo, QStringLiteral("&Geostationary..."),
        QStringLiteral("Receive Geostationary images"));
    add(receive, hc::kReceivePolar, QStringLiteral("&Polar..."),
        QStringLiteral("Receive Polar images"));
    add(receive, hc::kReceiveRecording, QStringLiteral("From &Recording..."),
        QStringLiteral("Play a recording of a receiver's audio through a reception window"));
    add(receive, hc::kReceiveFax, QStringLiteral("Radio&fax..."),
        QStringLiteral("Receive weather charts from the short-wave radiofax stations"));
    receive->addSeparator();
    QMenu* schedule = receive->addMenu(QStringLiteral("&Schedule"));
    add(schedule, hc::kScheduleGeo, QStringLiteral("&Geostationary..."),
        QStringLiteral("Enter or edit Geostationary schedule"));
    add(schedule, hc::kSchedulePolar, QStringLiteral("&Polar..."),
        QStringLiteral("Enter or edit Polar schedule"));
    QMenu* autosave = receive->addMenu(QStringLiteral("&Auto Save"));
    add(autosave, hc::kAutoSaveGeo, QStringLiteral("&Geostationary..."),
        QStringLiteral("Receive Geostationary images according to the current schedule"));
    add(autosave, hc::kAutoSavePolar, QStringLiteral("&Polar..."),
        QStringLiteral("Receive Polar images according to the current schedule"));
    receive->addSeparator();
    add(receive, hc::kReceptionOptions, QStringLiteral("&Options..."),
        QStringLiteral("Set Reception options"));
    add(receive, hc::kLevels, QStringLiteral("&Levels..."),
        QStringLiteral("Edit the stored input levels"));
    add(receive, hc::kPortTest, QStringLiteral("Port &Test..."),
        QStringLiteral("Test the serial ports for a receiver interface"));

    QMenu* update = bar->addMenu(QStringLiteral("&Update"));
    // The tracking module's element-update items come first in the Update menu, above the
    // separator.
    tracking::addElementMenuItems(*this, update);
    update->addSeparator();
    add(update, hc::kUserPositions, QStringLiteral("User Positions..."),
        QStringLiteral("Choose or edit the station location"));
    add(update, hc::kGpsSetup, QStringLiteral("GPS Setup..."),
        QStringLiteral("Set the GPS options"));

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    // The check mark is refreshed from onUpdateCommand, which reports whether the toolbar is
    // currently visible.
    add(view, pc::kViewToolbar, QStringLiteral("&Toolbar"),
        QStringLiteral("Show or hide the toolbar"))
        ->setCheckable(true);
    add(view, pc::kViewStatusBar, QStringLiteral("&Status Bar"),
        QStringLiteral("Show or hide the status bar"))
        ->setCheckable(true);
    add(view, hc::kViewGpsStatus, QStringLiteral("G&PS Status"),
        QStringLiteral("Show or hide the GPS status bar"))
        ->setCheckable(true);
    add(view, hc::kImageControlBar, QStringLiteral("I&mage Control Bar"),
        QStringLiteral("Show or hide the image control bar"))
        ->setCheckable(true);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    add(help, pc::kHelpIndex, QStringLiteral("Help Topics"), QStringLiteral("List Help topics"),
        {QKeySequence(Qt::Key_F1)});
    help->addSeparator();
    add(help, pc::kAppAbout, QStringLiteral("&About Halvex..."),
        QStringLiteral("Display program information, version number and copyright"));

    // Accelerators of commands that are not on the main menu; the document types'
    // menus give these actions their texts when they appear.
    commandAction(pc::kFileSave, QStringLiteral("&Save"),
                  {QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::Key_F3)},
                  QStringLiteral("Save the active document"));
    commandAction(pc::kFileSaveAs, QStringLiteral("Save &As..."), {},
                  QStringLiteral("Save the active document with a new name"));
    commandAction(pc::kFilePrint, QStringLiteral("&Print..."), {QKeySequence(Qt::CTRL | Qt::Key_P)},
                  QStringLiteral("Print the active document"));
    commandAction(pc::kEditCopy, QStringLiteral("&Copy"),
                  {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)});
    commandAction(pc::kEditCut, QStringLiteral("Cu&t"),
                  {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
    commandAction(pc::kEditPaste, QStringLiteral("&Paste"),
                  {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    commandAction(pc::kEditUndo, QStringLiteral("&Undo"),
                  {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)});
    commandAction(pc::kContextHelp, QStringLiteral("Context Help"),
                  {QKeySequence(Qt::SHIFT | Qt::Key_F1)},
                  QStringLiteral("Display help for clicked on buttons, menus and windows"));
    commandAction(hc::kZoomIn, QStringLiteral("Zoom &In"), {QKeySequence(Qt::Key_F9)},
                  QStringLiteral("Zoom in to this image "));
    commandAction(hc::kZoomOut, QStringLiteral("Zoom &Out"), {QKeySequence(Qt::Key_F10)},
                  QStringLiteral("Zoom out from the image"));
    // Fast Time has no status tip, only its F4 key.
    commandAction(hc::kFastTime, QStringLiteral("&Fast Time"), {QKeySequence(Qt::Key_F4)});
    commandAction(hc::kInvert, QStringLiteral("In&vert Image"), {QKeySequence(Qt::Key_F5)},
                  QStringLiteral("Invert the current Image"));
    commandAction(hc::kSwapVisibleInfrared, QStringLiteral("&Swap Visible / IR"),
                  {QKeySequence(Qt::Key_F6)},
                  QStringLiteral("Swap the visible and infrared halves of the picture"));

    // Menus follow their update handlers each time they open.
    for (QAction* top : bar->actions()) {
        if (top->menu())
            watchMenu(top->menu());
    }
    // These two actions are created after the watch loop and are added to no menu here.
    commandAction(pc::kFileClose, QStringLiteral("&Close"), {},
                  QStringLiteral("Close the active document"));
    commandAction(pc::kFilePrintPreview, QStringLiteral("Print Pre&view"), {},
                  QStringLiteral("Display full pages"));
    // A document type's menus stand before "&View"; its file items before the
    // configuration command.
    setDocumentMenuAnchors(view->menuAction(), file, setupAnchor);
}

void CMainFrame::buildToolBars() {
    // The action's existing text is kept and only an empty one is filled, while the tooltip is
    // always the toolbar text. kZoomIn keeps "Zoom &In" from buildMenus with the tooltip "Zoom
    // In"; kPointMode, which no menu item names here, takes "Point" if its action has no text yet.
    auto button = [this](QToolBar* bar, int id, const char* icon, const QString& text) {
        QAction* a = commandAction(id);
        a->setIcon(toolbarIcon(icon));
        if (a->text().isEmpty())
            a->setText(text);
        a->setToolTip(text);
        bar->addAction(a);
    };
    m_mainToolBar = new QToolBar(QStringLiteral("Toolbar"), this);
    // Each toolbar needs a unique object name for saveState and restoreState to match it.
    m_mainToolBar->setObjectName(QStringLiteral("MainToolbar"));
    m_mainToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button(m_mainToolBar, pc::kFileOpen, "open", QStringLiteral("Open"));
    button(m_mainToolBar, pc::kFileSave, "save", QStringLiteral("Save"));
    m_mainToolBar->addSeparator();
    button(m_mainToolBar, pc::kFilePrint, "print", QStringLiteral("Print"));
    m_mainToolBar->addSeparator();
    button(m_mainToolBar, hc::kLoadConfiguration, "load-configuration",
           QStringLiteral("Load Configuration"));
    m_mainToolBar->addSeparator();
    button(m_mainToolBar, hc::kReceiveGeo, "receive-geo", QStringLiteral("Receive Geostationary"));
    button(m_mainToolBar, hc::kReceivePolar, "receive-polar", QStringLiteral("Receive Polar"));
    button(m_mainToolBar, hc::kNewSequence, "new-animation", QStringLiteral("New Animation"));
    m_mainToolBar->addSeparator();
    button(m_mainToolBar, hc::kNewTrackingWindow, "new-tracking",
           QStringLiteral("New Tracking Window"));
    m_mainToolBar->addSeparator();
    button(m_mainToolBar, hc::kPointMode, "point", QStringLiteral("Point"));
    button(m_mainToolBar, hc::kTransectMode, "transect", QStringLiteral("Transect"));
    m_mainToolBar->addSeparator();
    button(m_mainToolBar, pc::kAppAbout, "about", QStringLiteral("About"));
    button(m_mainToolBar, pc::kContextHelp, "context-help", QStringLiteral("Context Help"));
    addToolBar(Qt::TopToolBarArea, m_mainToolBar);

    m_imageBar = new QToolBar(QStringLiteral("Image Controls"), this);
    m_imageBar->setObjectName(QStringLiteral("ImageControls"));
    m_imageBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button(m_imageBar, hc::kImageContrast, "contrast", QStringLiteral("Contrast"));
    button(m_imageBar, hc::kAutoLimits, "auto-limits", QStringLiteral("Auto Limits"));
    button(m_imageBar, hc::kZoomIn, "zoom-in", QStringLiteral("Zoom In"));
    button(m_imageBar, hc::kZoomOut, "zoom-out", QStringLiteral("Zoom Out"));
    button(m_imageBar, hc::kSwapVisibleInfrared, "swap-halves",
           QStringLiteral("Swap Visible / Infrared"));
    button(m_imageBar, hc::kMultispectral, "multispectral", QStringLiteral("Multispectral"));
    addToolBar(Qt::TopToolBarArea, m_imageBar);
}

void CMainFrame::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    // Permanent widgets are appended from left to right in call order, giving CAP, NUM, SCRL, then
    // the date and the time pane.
    auto pane = [bar](const QString& text) {
        auto* label = new QLabel(text, bar);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        bar->addPermanentWidget(label);
        return label;
    };
    // The keyboard lock states are not visible to an X11 client; the panes keep
    // their place and read greyed, as they do when the lock is off.
    for (const QString& lock :
         {QStringLiteral("CAP"), QStringLiteral("NUM"), QStringLiteral("SCRL")})
        pane(lock)->setEnabled(false);
    m_datePane = pane(QString());
    m_timePane = pane(QString());
    m_progress = new ProgressDisplay(bar);
    // A one-second timer keeps the date and time panes current, and the direct call fills them at
    // once instead of leaving them blank for the first second.
    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &CMainFrame::refreshClock);
    m_clock->start();
    refreshClock();
    bar->showMessage(QStringLiteral("Ready"));
}

void CMainFrame::refreshClock() {
    const QDateTime now = QDateTime::currentDateTime();
    // The default-constructed locale decides the long date and time formats shown in the panes.
    const QLocale locale;
    m_datePane->setText(locale.toString(now.date(), QLocale::LongFormat));
    m_timePane->setText(locale.toString(now.time(), QLocale::LongFormat));
}

void CMainFrame::SetGeoStatus(const QString& text) {
    m_geoBar->setText(text);
}

void CMainFrame::SetPolarStatus(const QString& text) {
    m_polarBar->setText(text);
}

void CMainFrame::ShowGeoStatusBar(bool show) {
    m_geoBar->setVisible(show);
}

void CMainFrame::ShowPolarStatusBar(bool show) {
    m_polarBar->setVisible(show);
}

// Only the flags are stored; the buttons change at their next update, when onUpdateCommand
// combines each flag with m_geoRunning. With start allowed but no reception running, Start stays
// greyed.
void CMainFrame::SetGeoButtons(bool startEnabled, bool saveEnabled) {
    m_geoStartAllowed = startEnabled;
    m_geoSaveAllowed = saveEnabled;
}

void CMainFrame::SetPolarButtons(bool startEnabled, bool saveEnabled) {
    m_polarStartAllowed = startEnabled;
    m_polarSaveAllowed = saveEnabled;
}

void CMainFrame::showProgress(const QString& caption, double fraction) {
    m_progress->show(caption, fraction);
}

void CMainFrame::endProgress(const QString& caption) {
    m_progress->end(caption);
}

// Each case toggles or opens something and returns true as handled; every other id goes to
// MdiFrame.
bool CMainFrame::onCommand(int id) {
    switch (id) {
    case pc::kViewToolbar:
        m_mainToolBar->setVisible(!m_mainToolBar->isVisible());
        return true;
    case pc::kViewStatusBar:
        statusBar()->setVisible(!statusBar()->isVisible());
        return true;
    case hc::kViewGpsStatus:
        m_gpsBar->setVisible(!m_gpsBar->isVisible());
        return true;
    case hc::kImageControlBar:
        m_imageBar->setVisible(!m_imageBar->isVisible());
        return true;
    case pc::kAppAbout: {
        AboutBox about(this);
        about.exec();
        return true;
    }
    case pc::kHelpIndex:
        openHelp();
        return true;
    case pc::kContextHelp:
        QWhatsThis::enterWhatsThisMode();
        return true;
    case pc::kFilePrintSetup: {
        // The static printer is made on first use and keeps the chosen printer and options for
        // later Print Setup calls in this run.
        static QPrinter printer;
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(QStringLiteral("Print Setup"));
        dialog.exec();
        return true;
    }
    default:
        break;
    }
    return platform::MdiFrame::onCommand(id);
}

bool CMainFrame::onUpdateCommand(platform::CommandState& state) {
    switch (state.id) {
    case pc::kViewToolbar:
        state.checkable = true;
        state.checked = m_mainToolBar->isVisible();
        return true;
    case pc::kViewStatusBar:
        state.checkable = true;
        state.checked = statusBar()->isVisible();
        return true;
    case hc::kViewGpsStatus:
        state.checkable = true;
        state.checked = m_gpsBar->isVisible();
        return true;
    case hc::kImageControlBar:
        state.checkable = true;
        state.checked = m_imageBar->isVisible();
        return true;
    case pc::kAppAbout:
    case pc::kHelpIndex:
    case pc::kContextHelp:
    case pc::kFilePrintSetup:
        state.enabled = true;
        return true;
    // Start and Save need both a running reception and the flag from SetGeoButtons; Cancel needs
    // only a running reception.
    case hc::kGeoStart:
        state.enabled = m_geoRunning && m_geoStartAllowed;
        return true;
    case hc::kGeoSave:
        state.enabled = m_geoRunning && m_geoSaveAllowed;
        // A marked picture shows "*Save"; with m_geoSaveMarked false the text is "Save" again.
        state.text = m_geoSaveMarked ? QStringLiteral("*Save") : QStringLiteral("Save");
        return true;
    case hc::kGeoCancel:
        state.enabled = m_geoRunning;
        return true;
    case hc::kPolarStart:
        state.enabled = m_polarRunning && m_polarStartAllowed;
        return true;
    case hc::kPolarSave:
        state.enabled = m_polarRunning && m_polarSaveAllowed;
        state.text = m_polarSaveMarked ? QStringLiteral("*Save") : QStringLiteral("Save");
        return true;
    case hc::kPolarCancel:
        state.enabled = m_polarRunning;
        return true;
    default:
        break;
    }
    return platform::MdiFrame::onUpdateCommand(state);
}

// The dialog starts on the filter used last, which at first is index 0, the "All Pictures" entry
// of kOpenFilter. A cancelled dialog returns before the index is stored, so the earlier choice
// stays.
void CMainFrame::fileOpen() {
    platform::CNamedFileDialog dialog(platform::CNamedFileDialog::Mode::Open,
                                      QStringLiteral("Open File"), QStringLiteral("DAT"),
                                      kOpenFilter);
    dialog.setFilterIndex(m_openFilterIndex);
    if (!dialog.exec(this))
        return;
    // The filter chosen last is offered again within this run.
    m_openFilterIndex = dialog.filterIndex();
    // Going through this class's openDocumentFile means a chosen .CNF file is loaded as a
    // configuration.
    openDocumentFile(dialog.path());
}

void CMainFrame::openHelp() {
    platform::showHelp(this, platform::StationDir::filePath(QStringLiteral("help/index.html")),
                       QStringLiteral("Halvex Help"));
}

void CMainFrame::storePlacement() {
    HalvexSettings& s = m_app.settings();
    // Stored states are 3 for maximised, 2 for minimised and 1 for normal.
    s.windowState = isMaximized() ? 3 : isMinimized() ? 2 : 1;
    // The normal rectangle is kept even while maximised, for the next normal start.
    const QRect g = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    s.windowLeft = g.left();
    s.windowTop = g.top();
    // QRect's right and bottom are the last pixel inside, so one is added to store exclusive
    // edges: left 10 and width 800 give right 809, stored as 810, and right minus left is the
    // width again.
    s.windowRight = g.right() + 1;
    s.windowBottom = g.bottom() + 1;
}

// The order matters: the placement is copied into the settings first, and the reception bars are
// hidden before saveState so the stored layout has them hidden. The configuration and fax station
// are saved next, and the base class's close handling runs last.
void CMainFrame::closeEvent(QCloseEvent* event) {
    storePlacement();
    // The reception bars always start hidden.
    m_geoBar->hide();
    m_polarBar->hide();
    m_app.settingsStore().writeBytes(kToolbarSection, QStringLiteral("State"), saveState());
    if (HalvexConfiguration* configuration = m_app.configuration())
        configuration->saveOnExit();
    m_app.recordFaxStation();
    platform::MdiFrame::closeEvent(event);
}

// A configuration path creates no document and returns null; every other path opens through
// MdiFrame.
platform::Document* CMainFrame::openDocumentFile(const QString& path) {
    if (HalvexConfiguration::isConfigurationPath(path)) {
        if (HalvexConfiguration* configuration = m_app.configuration())
            configuration->loadConfiguration(path);
        return nullptr;
    }
    return platform::MdiFrame::openDocumentFile(path);
}

} // namespace app
