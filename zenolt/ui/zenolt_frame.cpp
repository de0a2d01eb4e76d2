/*
 * Registers one document template whose views are tracking views, builds the menu bar from command
 * actions, and handles a few commands itself while passing the rest to the MdiFrame base.
 * showDocument places a document's view in a frameless, maximized subwindow. It also links the
 * document's resize hint to fitToView, which sizes the top window around the view's size hint plus
 * the frame's own menu and status bars. view and fitToView read the active view, so they do
 * nothing useful until showDocument has succeeded. onUpdateCommand reports the state of the same
 * ids that onCommand handles, so a change to one usually needs a matching change to the other.
 */
#include "zenolt_frame.h"

#include "zenolt_about_box.h"
#include "zenolt_commands.h"
#include "zenolt_doc.h"

#include "platform/halvex_commands.h"
#include "platform/station_dir.h"
#include "platform/ui/help_viewer.h"
#include "tracking/ui/element_commands.h"
#include "tracking/ui/track_view.h"
#include "tracking/ui/tracking_commands.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTimer>

namespace zenolt {

namespace pc = platform::cmd;
namespace tc = tracking::cmd;

CZenoltFrame::CZenoltFrame() {
    setWindowTitle(QString::fromLatin1(kZenoltWindowTitle));
    // The single subwindow always fills the MDI area, so the area never needs a border or scroll
    // bars.
    mdiArea()->setFrameShape(QFrame::NoFrame);
    mdiArea()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mdiArea()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAcceptDrops(false);

    platform::DocumentTemplate t;
    t.name = QStringLiteral("Zenolt");
    t.typeName = QStringLiteral("Tracking Window");
    // The template's view factory returns null for a document that is not a CTrackDoc, so addView
    // then has no view to show.
    t.makeView = [](platform::Document* document, QWidget* parent) -> QWidget* {
        auto* doc = qobject_cast<tracking::CTrackDoc*>(document);
        return doc ? new tracking::CTrackView(doc, parent) : nullptr;
    };
    // The template pointer is kept so that showDocument can ask addView for this template's view.
    m_template = registerTemplate(std::move(t));

    buildMenus();
    statusBar()->showMessage(QStringLiteral("Ready"));
}

tracking::CTrackView* CZenoltFrame::showDocument(CZenoltDoc* document) {
    // With no subwindow there is nothing to show or connect, and the caller gets null.
    QMdiSubWindow* sub = addView(document, m_template);
    if (!sub)
        return nullptr;
    // The one window fills the frame: no frame of its own to move or close.
    sub->setWindowFlags(Qt::FramelessWindowHint);
    sub->showMaximized();
    // Each call adds another connection, so showing the same document twice would fit the frame
    // twice per resize hint.
    connect(document, &tracking::CTrackDoc::viewsUpdate, this, [this](int hint) {
        if (hint == tracking::CTrackDoc::kResize)
            QTimer::singleShot(0, this, &CZenoltFrame::fitToView);
    });
    // Null if the subwindow's widget is not a CTrackView.
    return qobject_cast<tracking::CTrackView*>(sub->widget());
}

tracking::CTrackView* CZenoltFrame::view() const {
    // Null when no view is active or the active one is not a tracking view.
    return qobject_cast<tracking::CTrackView*>(activeView());
}

void CZenoltFrame::fitToView() {
    tracking::CTrackView* v = view();
    // Only a normal window is resized; a maximized, minimized or full-screen frame keeps its size.
    if (!v || isMaximized() || isMinimized() || isFullScreen())
        return;
    // Decorations are everything outside the MDI area. For example, a 800x600 frame with a 800x540
    // area gives 0x60, so a view hint of 640x480 resizes the frame to 640x540.
    const QSize decorations = size() - mdiArea()->size();
    resize(v->sizeHint() + decorations);
}

void CZenoltFrame::buildMenus() {
    QMenuBar* bar = menuBar();
    // Every menu item goes through commandAction so that it is routed by id; checkable marks the
    // items whose check mark onUpdateCommand sets.
    auto add = [this](QMenu* menu, int id, const QString& text, const QString& tip,
                      const QList<QKeySequence>& keys = {}, bool checkable = false) {
        QAction* a = commandAction(id, text, keys, tip);
        a->setCheckable(checkable);
        menu->addAction(a);
        return a;
    };

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    QMenu* load = file->addMenu(QStringLiteral("&Load Block"));
    QMenu* save = file->addMenu(QStringLiteral("&Save Block"));
    // Block n loads with the n-th of F9 to F12 and saves with Alt and the same key.
    constexpr Qt::Key kBlockKeys[4] = {Qt::Key_F9, Qt::Key_F10, Qt::Key_F11, Qt::Key_F12};
    // Only blocks 1 to 4 are offered; block 0 is the mirror of the open window.
    for (int n = 1; n <= 4; ++n) {
        const QString text = QStringLiteral("Block &%1").arg(n);
        // The ids are consecutive: block 1 uses kLoadBlockFirst and block 4 uses kLoadBlockFirst +
        // 3, and the same holds for the save ids.
        add(load, cmd::kLoadBlockFirst + n - 1, text,
            QStringLiteral("Start a tracking window with the satellites of block %1").arg(n),
            {QKeySequence(kBlockKeys[n - 1])});
        add(save, cmd::kSaveBlockFirst + n - 1, text,
            QStringLiteral("Keep this window's satellites as block %1").arg(n),
            {QKeySequence(Qt::ALT | kBlockKeys[n - 1])});
    }
    file->addSeparator();
    add(file, pc::kFilePrint, QStringLiteral("&Print..."),
        QStringLiteral("Print the tracking window"), {QKeySequence(Qt::CTRL | Qt::Key_P)});
    add(file, pc::kFilePrintSetup, QStringLiteral("P&rint Setup..."),
        QStringLiteral("Change the printer and printing options"));
    file->addSeparator();
    add(file, pc::kAppExit, QStringLiteral("E&xit"), QStringLiteral("Quit the application"));

    QMenu* satellite = bar->addMenu(QStringLiteral("&Satellite"));
    add(satellite, tc::kNewSatellite, QStringLiteral("&New Satellite..."),
        QStringLiteral("Add a satellite to the tracking window"));
    QMenu* remove = satellite->addMenu(QStringLiteral("&Remove Satellite"));
    // One Remove item per place, with id kRemoveSatelliteFirst + k and a 1-based label, so place 0
    // is shown as Sat1.
    for (int k = 0; k < tracking::kPlaceCount; ++k)
        add(remove, tc::kRemoveSatelliteFirst + k, QStringLiteral("Sat%1").arg(k + 1),
            QStringLiteral("Remove this satellite from the tracking window"));
    add(satellite, tc::kSwapSatellite, QStringLiteral("&Swap Satellite..."),
        QStringLiteral("Replace the last satellite of the tracking window"));
    add(satellite, tc::kClearAll, QStringLiteral("&Clear All"),
        QStringLiteral("Remove every satellite from the tracking window"));

    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    add(view, tc::kGroundTrack, QStringLiteral("&Ground Track"),
        QStringLiteral("Draw the ground track of each satellite"), {}, true);
    add(view, tc::kNameLabel, QStringLiteral("&Name Label"),
        QStringLiteral("Show each satellite's name on the map"), {}, true);
    add(view, tc::kFootprint, QStringLiteral("&Footprint"),
        QStringLiteral("Show the area each satellite can be received from"), {}, true);
    add(view, tc::kRiseSetSounds, QStringLiteral("&Rise/Set Sounds"),
        QStringLiteral("Beep when a satellite rises or sets"), {}, true);
    QMenu* summary = view->addMenu(QStringLiteral("Summary &Options"));
    add(summary, tc::kSummaryLatLong, QStringLiteral("&SSP Lat / Long"),
        QStringLiteral("Show the sub-satellite point"), {}, true);
    add(summary, tc::kSummaryUntilRise, QStringLiteral("Time &until Rise / Set"),
        QStringLiteral("Show the time until the next rise or set"), {}, true);
    add(summary, tc::kSummaryTimeOfRise, QStringLiteral("&Time of Rise / Set"),
        QStringLiteral("Show the time of the next rise or set"), {}, true);
    add(summary, tc::kSummaryMaxElevation, QStringLiteral("&Next pass elevation"),
        QStringLiteral("Show the highest elevation of the next pass"), {}, true);
    add(view, tc::kAlternateMap, QStringLiteral("&Alternate Map"),
        QStringLiteral("Centre the map on the Pacific"), {}, true);
    view->addSeparator();
    add(view, pc::kViewStatusBar, QStringLiteral("&Status Bar"),
        QStringLiteral("Show or hide the status bar"), {}, true);

    QMenu* update = bar->addMenu(QStringLiteral("&Update"));
    // The element update items come from the tracking library, ahead of the separator and User
    // Positions.
    tracking::addElementMenuItems(*this, update);
    update->addSeparator();
    add(update, tc::kUserPositions, QStringLiteral("User Positions..."),
        QStringLiteral("Choose or edit the station location"));

    QMenu* table = bar->addMenu(QStringLiteral("&Table"));
    add(table, tc::kQuickSchedule, QStringLiteral("&Quick Schedule..."),
        QStringLiteral("List the next passes of a satellite"));
    add(table, tc::kFullSchedule, QStringLiteral("&Full Schedule..."),
        QStringLiteral("List the passes of a satellite with its position through each"));
    add(table, tc::kMultiSchedule, QStringLiteral("&Multi Schedule..."),
        QStringLiteral("List the passes of the window's satellites in time order"));

    QMenu* clock = bar->addMenu(QStringLiteral("&Clock"));
    add(clock, tc::kFast, QStringLiteral("&Fast"), QStringLiteral("Run the tracking clock fast"),
        {QKeySequence(Qt::Key_F4)}, true);
    add(clock, tc::kSlip, QStringLiteral("&Slip"),
        QStringLiteral("Stop the tracking clock and set it by hand"), {QKeySequence(Qt::Key_F5)},
        true);
    // Without the Time dialog a stopped clock could not be stepped.
    add(clock, tc::kTimeDisplay, QStringLiteral("Time &Display"),
        QStringLiteral("Show or hide the tracking clock"), {}, true);
    clock->addSeparator();
    add(clock, cmd::kShowLocalTime, QStringLiteral("Show &Local Time"),
        QStringLiteral("Show times in the computer's local time"), {}, true);
    add(clock, cmd::kShowUtc, QStringLiteral("Show &GMT / UTC"),
        QStringLiteral("Show times in UTC"), {}, true);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    add(help, pc::kHelpIndex, QStringLiteral("Help Topics"), QStringLiteral("List Help topics"),
        {QKeySequence(Qt::Key_F1)});
    help->addSeparator();
    add(help, pc::kAppAbout, QStringLiteral("&About Zenolt..."),
        QStringLiteral("Display program information, version number and copyright"));

    // The document's open and save and a new document by their usual keys.
    commandAction(pc::kFileNew, QStringLiteral("&New"), {QKeySequence(Qt::CTRL | Qt::Key_N)});
    // These actions are put in no menu; only their shortcuts reach them, and Open and Save also
    // answer to F2 and F3.
    commandAction(pc::kFileOpen, QStringLiteral("&Open"),
                  {QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence(Qt::Key_F2)});
    commandAction(pc::kFileSave, QStringLiteral("&Save"),
                  {QKeySequence(Qt::CTRL | Qt::Key_S), QKeySequence(Qt::Key_F3)});

    // Only the top-level menus are passed to watchMenu; submenus such as Load Block are not passed
    // separately.
    for (QAction* top : bar->actions()) {
        if (top->menu())
            watchMenu(top->menu());
    }
}

bool CZenoltFrame::onCommand(int id) {
    switch (id) {
    case pc::kViewStatusBar:
        // Toggles from the bar's current visibility, which onUpdateCommand also reads for the
        // check mark.
        statusBar()->setVisible(!statusBar()->isVisible());
        return true;
    case pc::kAppAbout: {
        // The About box is modal and lives only for this call.
        ZenoltAboutBox about(this);
        about.exec();
        return true;
    }
    case pc::kHelpIndex:
        // The help page is looked up in the station directory each time.
        platform::showHelp(this,
                           platform::StationDir::filePath(QStringLiteral("help/tracking.html")),
                           QStringLiteral("Zenolt Help"));
        return true;
    case pc::kFilePrintSetup: {
        // The static printer keeps the chosen setup across calls and lasts until program exit.
        static QPrinter printer;
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(QStringLiteral("Print Setup"));
        dialog.exec();
        return true;
    }
    case pc::kFileClose:
        // The one window stays; a new document replaces it instead.
        return true;
    default:
        // Any other id, including the block and tracking commands, goes on to the base frame's
        // routing.
        return platform::MdiFrame::onCommand(id);
    }
}

bool CZenoltFrame::onUpdateCommand(platform::CommandState& state) {
    switch (state.id) {
    case pc::kViewStatusBar:
        state.enabled = true;
        state.checkable = true;
        // The check mark follows the status bar's real visibility, not a stored flag.
        state.checked = statusBar()->isVisible();
        return true;
    case pc::kAppAbout:
    case pc::kHelpIndex:
    case pc::kFilePrintSetup:
        state.enabled = true;
        return true;
    case pc::kFileClose:
        // Close is shown disabled, matching onCommand, which swallows it.
        state.enabled = false;
        return true;
    default:
        return platform::MdiFrame::onUpdateCommand(state);
    }
}

} // namespace zenolt
