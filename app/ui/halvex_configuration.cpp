/*
 * Saves and restores window layouts as configuration files. windowPairs walks the main window's
 * subwindows in creation order and turns reception windows, images, animations, tracks and the
 * time dialog into key/value pairs, which writeFile formats and writes out. loadConfiguration
 * reads a file, has planConfiguration turn its pairs into a plan, publishes the settings, opens
 * each planned document quietly with its placement line, then starts the reception windows and
 * restores the time dialog, and reports every problem in one warning. saveOnExit and loadAtStartup
 * use a file in the program directory, and openLoadDialog lets the user pick any configuration
 * there.
 */
#include "halvex_configuration.h"

#include "halvex_app.h"
#include "main_frame.h"
#include "unattended_commands.h"

#include "geo/ui/geo_reception.h"
#include "geo/ui/halvex_anim_doc.h"
#include "geo/ui/halvex_anim_view.h"
#include "geo/ui/halvex_doc.h"
#include "geo/ui/halvex_view.h"
#include "polar/ui/halvex_noaa_doc.h"
#include "polar/ui/halvex_noaa_view.h"
#include "polar/ui/polar_reception.h"
#include "receiver/receiver_link.h"
#include "tracking/ui/time_dialog.h"
#include "tracking/ui/track_doc.h"
#include "tracking/ui/track_view.h"
#include "tracking/ui/tracking_service.h"

#include "platform/file_io.h"
#include "platform/ui/framework_messages.h"
#include "platform/ui/message_box.h"
#include "platform/ui/named_file_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

// The Details list stops after this many entries; the two reception-set lines are skipped and do
// not count.
constexpr int kMaxDetails = 100;
// Show-state values in a placement line; any other value leaves the window's state as it is.
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;

// Strips every trailing \n and \r, so "10 20 1\r\n" becomes "10 20 1" before it is stored as a
// pair's value.
QString withoutLineEnd(QString line) {
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

// What a load could not use, told in one message: a file of thirty missing
// pictures is one message, not thirty.
class ConfigurationProblems {
public:
    // The reader's own problems come first; document failures are added later by
    // loadConfiguration.
    explicit ConfigurationProblems(const ConfigurationRead& read) {
        for (const qint64 line : read.overlongLines)
            add(QStringLiteral("line %1: longer than any configuration line, skipped").arg(line));
        if (read.cutShort)
            add(QStringLiteral("the file is longer than any configuration; the rest was not read"));
    }
    // Only the first kListed texts are kept, but every problem is counted so text() can tell how
    // many were left out.
    void add(const QString& problem) {
        if (m_lines.size() < kListed)
            m_lines << problem;
        ++m_count;
    }
    bool empty() const { return m_count == 0; }
    // With 20 problems this gives 15 lines followed by "... and 5 more".
    QString text() const {
        QString t = m_lines.join(QLatin1Char('\n'));
        if (m_count > kListed)
            t += QStringLiteral("\n... and %1 more").arg(m_count - kListed);
        return t;
    }

private:
    // As many as a message box shows on a screen.
    static constexpr int kListed = 15;
    QStringList m_lines;
    int m_count = 0;
};

// A view inside the MDI area has a QMdiSubWindow as parent; a null view or any other parent gives
// null, and callers then do nothing.
QMdiSubWindow* frameOf(QWidget* view) {
    return view ? qobject_cast<QMdiSubWindow*>(view->parentWidget()) : nullptr;
}

// A window placed where no part of it can be seen (a configuration from a
// larger screen) comes back to the top left corner, at most as large as the
// screen. The screen decides, not the main window: at start-up the main
// window has not been laid out yet.
void keepVisible(QMdiSubWindow* sub) {
    // Minimized and maximized windows are laid out by the MDI area, so their geometry is left
    // alone.
    if (!sub || sub->isMinimized() || sub->isMaximized())
        return;
    const QScreen* screen = sub->screen() ? sub->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The subwindow's geometry is compared with a rectangle of the screen's size at the origin.
    // Example: a window at (3000, 100) on a 1920x1080 screen does not intersect it and moves to
    // (0, 0), its width capped at 1920.
    const QRect area(QPoint(0, 0), screen->availableGeometry().size());
    if (area.isEmpty() || sub->geometry().intersects(area))
        return;
    sub->setGeometry(0, 0, std::min(sub->width(), area.width()),
                     std::min(sub->height(), area.height()));
}

// Moves a reception window to a configuration's left and top (each when 0 or
// more) and applies its show state.
void placeReceptionWindow(QWidget* view, const std::vector<int>& numbers, int showIndex) {
    QMdiSubWindow* sub = frameOf(view);
    if (!sub)
        return;
    // Starting from the current position lets a negative number keep that coordinate: numbers {-1,
    // 200} move only the top to 200.
    QPoint at = sub->pos();
    if (!numbers.empty() && numbers[0] >= 0)
        at.setX(numbers[0]);
    if (numbers.size() > 1 && numbers[1] >= 0)
        at.setY(numbers[1]);
    sub->move(at);
    keepVisible(sub);
    // showIndex is 9 for the polar line and 8 for the geostationary one; a line too short for it
    // gives 1, which changes nothing.
    const int show = static_cast<int>(numbers.size()) > showIndex ? numbers[showIndex] : 1;
    if (show == kShowMinimized)
        sub->showMinimized();
    else if (show == kShowMaximized)
        sub->showMaximized();
}

} // namespace

bool HalvexConfiguration::isConfigurationPath(const QString& path) {
    // Names are case-sensitive here; a configuration saved as .cnf is still one.
    return path.endsWith(QLatin1String(".CNF"), Qt::CaseInsensitive);
}

// Describes configuration files as a document type: name, type name, extension and file filter.
platform::DocumentTemplate HalvexConfiguration::documentTemplate() {
    platform::DocumentTemplate t;
    t.name = QStringLiteral("Config");
    t.typeName = QStringLiteral("Configuration File");
    t.extension = QStringLiteral(".cnf");
    t.filter = QStringLiteral("Configuration File (*.cnf)");
    return t;
}

// Live reception windows are saved at every level under their own keys; other image and track
// views, keyed by document path, only from kSaveAllImages up, while animations are saved at any
// level. Documents without a path are skipped, and no main frame gives no pairs.
std::vector<ConfigurationPair> HalvexConfiguration::windowPairs(int level) const {
    std::vector<ConfigurationPair> pairs;
    CMainFrame* frame = m_app.mainFrame();
    if (!frame)
        return pairs;
    auto* geo = reception::CGeoReception::instance();
    auto* pol = polar::CPolarReception::instance();
    // The geostationary autosave flag goes into every geostationary view's placement line, live or
    // not.
    const int geoAutosave = geo && geo->autosaveOn() ? 1 : 0;
    for (QMdiSubWindow* sub : frame->mdiArea()->subWindowList(QMdiArea::CreationOrder)) {
        QWidget* w = sub->widget();
        if (auto* v = qobject_cast<CHalvexView*>(w)) {
            // Only the running reception's live view is the reception window; any other
            // CHalvexView is an ordinary image document.
            if (geo && geo->isRunning() && v == geo->liveView()) {
                pairs.push_back({kGeoWindowKey, withoutLineEnd(v->placementLine(geoAutosave))});
                // The receiver's level entry is saved only when it has a name.
                if (receiver::CReceiverLink* link = geo->link();
                    link && !link->levelEntryName().isEmpty())
                    pairs.push_back({kGeoLevelKey, link->levelEntryName()});
            } else if (level >= kSaveAllImages && !v->document()->path().isEmpty()) {
                pairs.push_back(
                    {v->document()->path(), withoutLineEnd(v->placementLine(geoAutosave))});
            }
        } else if (auto* p = qobject_cast<CHalvexNOAAView*>(w)) {
            if (pol && pol->isRunning() && p == pol->liveView()) {
                // The autosave and automatic flags of this line are read back as its eighth and
                // ninth numbers in openReceptionWindows.
                const bool automatic = pol->mode() == polar::PolarMode::Automatic;
                pairs.push_back(
                    {kPolarWindowKey, withoutLineEnd(p->placementLine(pol->autosaveOn() ? 1 : 0,
                                                                      automatic ? 1 : 0))});
                if (receiver::CReceiverLink* link = pol->link();
                    link && !link->levelEntryName().isEmpty())
                    pairs.push_back({kPolarLevelKey, link->levelEntryName()});
            } else if (level >= kSaveAllImages && !p->document()->path().isEmpty()) {
                // A stored polar image carries 0 for both flags.
                pairs.push_back({p->document()->path(), withoutLineEnd(p->placementLine(0, 0))});
            }
        } else if (auto* a = qobject_cast<CHalvexAnimView*>(w)) {
            if (a->document() && !a->document()->path().isEmpty())
                pairs.push_back({a->document()->path(), a->placementLine()});
        } else if (auto* t = qobject_cast<tracking::CTrackView*>(w)) {
            if (level >= kSaveAllImages && !t->document()->path().isEmpty())
                pairs.push_back({t->document()->path(), t->placementLine()});
        }
    }
    // The time dialog is saved as "x y visible", read back the same way by loadConfiguration.
    if (level >= kSaveAllImages) {
        if (tracking::TimeDialog* d = tracking::TrackingService::instance().timeDialog())
            pairs.push_back({kTimeDialogKey, QStringLiteral("%1 %2 %3")
                                                 .arg(d->pos().x())
                                                 .arg(d->pos().y())
                                                 .arg(d->isVisible() ? 1 : 0)});
    }
    return pairs;
}

bool HalvexConfiguration::writeFile(const QString& path,
                                    const std::vector<ConfigurationPair>& pairs) const {
    // The pairs become the file's bytes, handed as a byte span to platform::writeFileAtomically,
    // whose result is returned.
    const QByteArray text = formatConfiguration(pairs);
    return platform::writeFileAtomically(
        path, std::span(reinterpret_cast<const std::uint8_t*>(text.constData()),
                        static_cast<std::size_t>(text.size())));
}

void HalvexConfiguration::saveConfiguration() {
    CMainFrame* frame = m_app.mainFrame();
    platform::CNamedFileDialog dialog(platform::CNamedFileDialog::Mode::Save,
                                      QStringLiteral("Save Configuration"), QStringLiteral("CNF"),
                                      QStringLiteral("Configuration Files (*.CNF)|*.CNF||"),
                                      m_app.programDirectory());
    // Cancelling the dialog writes nothing.
    if (!dialog.exec(frame))
        return;
    // The paths written must name saved files.
    for (platform::Document* doc : frame->documents()) {
        if (doc->isModified() && !doc->saveModified(frame))
            return;
    }
    // An explicit save always begins with the two reception-set lines, then the windows at
    // kSaveExplicit.
    std::vector<ConfigurationPair> pairs{{kGeoSetsKey, geoReceptionSetsLine(m_app.settings())},
                                         {kPolarSetsKey, polarReceptionSetsLine(m_app.settings())}};
    for (ConfigurationPair& p : windowPairs(kSaveExplicit))
        pairs.push_back(std::move(p));
    writeFile(dialog.path(), pairs);
}

void HalvexConfiguration::saveOnExit() {
    const int level = m_app.settings().saveOnExit;
    // Only these two levels write the exit file; any other value writes nothing.
    if (level != kSaveAnimationOnly && level != kSaveAllImages)
        return;
    writeFile(m_app.programDirectory() + exitFileName(), windowPairs(level));
}

void HalvexConfiguration::loadAtStartup() {
    // Any positive level loads the exit file, but not when the command line named a file.
    if (m_app.settings().saveOnExit > 0 && m_app.commandLineFile().isEmpty())
        loadConfiguration(m_app.programDirectory() + exitFileName());
}

// Hands the line to whichever view type this is; any other widget only gets the visibility check.
void HalvexConfiguration::applyWindowLine(QWidget* view, const QString& line) const {
    if (auto* v = qobject_cast<CHalvexView*>(view))
        v->applyPlacementLine(line);
    else if (auto* p = qobject_cast<CHalvexNOAAView*>(view))
        p->applyPlacementLine(line);
    else if (auto* a = qobject_cast<CHalvexAnimView*>(view))
        a->applyPlacementLine(line);
    else if (auto* t = qobject_cast<tracking::CTrackView*>(view))
        t->applyPlacementLine(line);
    keepVisible(frameOf(view));
}

void HalvexConfiguration::loadConfiguration(const QString& path) {
    // A configuration naming a configuration (itself, perhaps) is not followed.
    static bool loading = false;
    CMainFrame* frame = m_app.mainFrame();
    // The static flag makes a nested call, from a document that is itself a configuration, return
    // at once.
    if (loading || !frame)
        return;
    QFile file;
    if (!platform::openRegularFile(path, file))
        return;
    // The whole file is read and closed before anything is applied.
    const ConfigurationRead read = readConfiguration(file);
    file.close();
    // Set only after the file opened, so a failed open leaves the flag as it was.
    loading = true;
    const ConfigurationPlan plan = planConfiguration(read.pairs, m_app.settings());
    // Published before any window opens, so subsystems see the loaded settings.
    m_app.publishSettings();
    ConfigurationProblems problems(read);

    auto* geo = reception::CGeoReception::instance();
    // The geostationary reception is told a load is under way while documents open, and told again
    // when they are done.
    if (geo)
        geo->setLoadingConfiguration(true);
    for (const ConfigurationPair& doc : plan.documents) {
        // Configuration paths among the documents are skipped, the same rule the static guard
        // keeps.
        if (isConfigurationPath(doc.key))
            continue;
        QString failure;
        if (platform::Document* d = frame->openDocumentQuietly(doc.key, &failure)) {
            const QList<QWidget*> views = frame->viewsOf(d);
            // The placement line goes to the document's last view only.
            if (!views.isEmpty())
                applyWindowLine(views.back(), doc.value);
        } else {
            // A failed open is collected, not shown, so the file gives one message.
            problems.add(doc.key + QStringLiteral(": ") + failure);
        }
    }
    if (geo)
        geo->setLoadingConfiguration(false);
    // Reception windows open after the documents.
    openReceptionWindows(plan);

    if (plan.timeDialog) {
        // Only a complete "x y 1" shows and moves the dialog; a hidden or short entry leaves it
        // untouched.
        const std::vector<int> n = leadingNumbers(*plan.timeDialog, 3);
        tracking::TrackingService& service = tracking::TrackingService::instance();
        if (n.size() == 3 && n[2] == 1) {
            // Toggled only when not already visible, since toggling a visible dialog would hide
            // it.
            if (!service.timeDialog() || !service.timeDialog()->isVisible())
                service.toggleTimeDialog();
            if (tracking::TimeDialog* d = service.timeDialog())
                d->move(n[0], n[1]);
        }
    }
    loading = false;
    // One message for the whole file, after its windows are open.
    if (!problems.empty())
        platform::showMessage(frame, platform::frameworkMessages(), platform::fwmsg::kListNotOpened,
                              {QMessageBox::Warning,
                               QMessageBox::Ok,
                               QMessageBox::NoButton,
                               {QDir::toNativeSeparators(path), problems.text()}});
}

void HalvexConfiguration::openReceptionWindows(const ConfigurationPlan& plan) {
    // A level entry is kept for the next start when its reception does not
    // run, so a window restored later still gets it from its first selection.
    auto* pol = polar::CPolarReception::instance();
    // Level names are set whether or not the plan starts a window, so a later start still uses
    // them.
    if (pol && plan.polarLevel)
        pol->setLevelEntryName(*plan.polarLevel);
    auto* geo = reception::CGeoReception::instance();
    if (geo && plan.geoLevel)
        geo->setLevelEntryName(*plan.geoLevel);

    // A polar reception that already runs is left alone, window and all.
    if (plan.polarWindow && pol && !pol->isRunning()) {
        // The eighth and ninth numbers: the autosave and automatic modes.
        const std::vector<int> n = leadingNumbers(*plan.polarWindow, 12);
        // Example: a line "10 20 0 0 0 0 0 1 0 3" gives autosave on, automatic off and show state
        // 3, maximized.
        const bool autosave = n.size() > 7 && n[7] == 1;
        const bool automatic = n.size() > 8 && n[8] == 1;
        UnattendedCommands* unattended = m_app.unattended();
        // With unattended commands the reception restarts in the saved modes; otherwise
        // startCommand is used, which takes neither flag.
        const bool started = unattended ? unattended->restorePolarReception(autosave, automatic)
                                        : pol->startCommand();
        // The window is placed only when the start succeeded.
        if (started)
            placeReceptionWindow(pol->liveView(), n, 9);
    }
    if (plan.geoWindow && geo) {
        // Here the eighth number, autosave, goes to startCommand and the ninth is the show state.
        const std::vector<int> n = leadingNumbers(*plan.geoWindow, 9);
        // A running reception keeps its window and takes the loaded settings.
        if (geo->isRunning())
            geo->applySettingsWhileRunning();
        else if (geo->startCommand(n.size() > 7 && n[7] == 1))
            placeReceptionWindow(geo->liveView(), n, 8);
    }
}

// Lists the program directory's configuration files by base name, with a Close Existing Files box
// and a Details button.
void HalvexConfiguration::openLoadDialog() {
    CMainFrame* frame = m_app.mainFrame();
    const QString dir = m_app.programDirectory();
    QDialog dialog(frame);
    dialog.setWindowTitle(QStringLiteral("Load Configuration"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("configurations"));
    // ".CNF" in any case, as File > Open takes them: a configuration copied
    // from elsewhere or saved by hand as ".cnf" is listed too. Each entry keeps
    // its file's own name.
    QMap<QString, QString> files;
    // Files are keyed by complete base name, so the list is sorted by it, and of two files
    // differing only in the case of the extension just one is listed.
    for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files, QDir::Name)) {
        if (isConfigurationPath(f.fileName()))
            files.insert(f.completeBaseName(), f.fileName());
    }
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        auto* item = new QListWidgetItem(it.key(), list);
        // The entry keeps the real file name, so the path built later matches the file's own case.
        item->setData(Qt::UserRole, it.value());
    }
    if (list->count() > 0)
        list->setCurrentRow(0);
    layout->addWidget(list);
    auto* closeExisting = new QCheckBox(QStringLiteral("Close Existing Files"), &dialog);
    closeExisting->setChecked(m_app.settings().closeExisting != 0);
    layout->addWidget(closeExisting);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QPushButton* details =
        buttons->addButton(QStringLiteral("Details..."), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Details reads the selected file again and lists its keys, reception windows by name, up to
    // kMaxDetails.
    QObject::connect(details, &QPushButton::clicked, &dialog, [&] {
        if (!list->currentItem())
            return;
        QFile f;
        if (!platform::openRegularFile(dir + list->currentItem()->data(Qt::UserRole).toString(), f))
            return;
        QStringList keys;
        for (const ConfigurationPair& p : readConfiguration(f).pairs) {
            if (keys.size() >= kMaxDetails)
                break;
            if (p.key == kGeoSetsKey || p.key == kPolarSetsKey)
                continue;
            if (p.key == kGeoWindowKey)
                keys << QStringLiteral("Geostationary Reception");
            else if (p.key == kPolarWindowKey)
                keys << QStringLiteral("Polar Reception");
            else
                keys << p.key;
        }
        QDialog box(&dialog);
        box.setWindowTitle(QStringLiteral("Details :"));
        auto* l = new QVBoxLayout(&box);
        auto* shown = new QListWidget(&box);
        shown->addItems(keys);
        l->addWidget(shown);
        auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
        QObject::connect(ok, &QDialogButtonBox::accepted, &box, &QDialog::accept);
        l->addWidget(ok);
        box.exec();
    });
    // Cancel, or an empty list, loads nothing.
    if (dialog.exec() != QDialog::Accepted || !list->currentItem())
        return;
    const QString path = dir + list->currentItem()->data(Qt::UserRole).toString();
    // The box's state is kept even if closing the documents then fails.
    m_app.settings().closeExisting = closeExisting->isChecked() ? 1 : 0;
    // If closing the open documents fails, nothing is loaded.
    if (closeExisting->isChecked() && !frame->closeAllDocuments())
        return;
    loadConfiguration(path);
}

} // namespace app
