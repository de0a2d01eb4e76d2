/*
 * Handles the unattended-station commands. onCommand runs them and onUpdateCommand sets whether
 * their entries are enabled; both return false for ids they do not handle. Polar reception starts
 * in one of two ways. Schedule mode uses entries loaded from the schedule file. Automatic mode
 * uses a callback that rereads the designated tracking document's options on each call and yields
 * nothing once that document is gone. Before either start from a command, the user is asked to
 * confirm if geostationary reception is running on the same serial port. The Image Manager,
 * schedule and auto-option dialogs are modal and write their results back into settings or the
 * tracking document.
 */
#include "unattended_commands.h"

#include "auto_schedule_dialog.h"
#include "image_manager.h"

#include "geo/ui/fax_chart_document.h"
#include "geo/ui/geo_reception.h"
#include "platform/halvex_commands.h"
#include "platform/halvex_messages.h"
#include "platform/station_clock.h"
#include "platform/station_dir.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/message_box.h"
#include "polar/polar_schedule.h"
#include "polar/track_auto_options.h"
#include "polar/ui/halvex_noaa_doc.h"
#include "polar/ui/halvex_noaa_view.h"
#include "polar/ui/polar_reception.h"
#include "polar/ui/polar_schedule_dialog.h"
#include "receiver/level_list.h"
#include "tracking/ui/track_doc.h"
#include "tracking/ui/track_view.h"
#include "tracking/ui/tracking_commands.h"

#include "skorval/include/skorval.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

namespace app {

bool UnattendedCommands::geoStartupDone() const {
    // True once the geostationary core holds data.
    return m_geo.core().dataPresent();
}

void UnattendedCommands::suspendGeo() {
    // A scheduled polar picture comes first: the geostationary picture in hand
    // is given up (the user was warned when both were started on one port).
    m_geo.core().lendPort(true);
}

bool UnattendedCommands::confirmSharedPort() {
    // The question is only asked when geostationary reception is running on the very port the
    // polar reception would use.
    if (!m_geo.isRunning() || m_settings.geoComPort != m_settings.polarComPort)
        return true;
    platform::MessageBoxOptions o;
    o.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    return platform::showMessage(&m_frame, halvex::msg::table(), halvex::msg::kSharedSerialPort,
                                 o) == QMessageBox::Ok;
}

// Shared by the schedule and automatic starts, so both apply the same old-file deletion and
// retention count.
static polar::ScheduledReceptionOptions optionsOf(const HalvexSettings& s) {
    polar::ScheduledReceptionOptions o;
    o.deleteOldFiles = s.delOldNoaaFiles != 0;
    o.filesToKeep = s.filesToKeep;
    return o;
}

bool UnattendedCommands::startSchedule() {
    // Returns true even on Cancel, so the command counts as handled while nothing is started.
    if (confirmSharedPort())
        startScheduled();
    return true;
}

bool UnattendedCommands::startScheduled() {
    // The schedule file is loaded afresh at each start, so edits to it take effect the next time.
    auto entries =
        polar::PolarScheduleFile::load({m_settings.meteorSyncType, m_settings.okeanSyncStripes});
    if (entries.empty()) {
        // Without entries the window receives as a manual one.
        platform::showMessage(&m_frame, halvex::msg::table(), halvex::msg::kNoScheduleEntries);
        return m_polar.startCommand();
    }
    // No options callback here: schedule mode works from the entries loaded above.
    return m_polar.startUnattended(polar::PolarMode::Schedule, std::move(entries), {},
                                   optionsOf(m_settings));
}

bool UnattendedCommands::startAutomatic() {
    auto* view = qobject_cast<tracking::CTrackView*>(m_frame.activeView());
    // A missing tracking view or document, or Cancel on the port question, ends the command
    // quietly; true still marks it as handled.
    if (!view || !view->document() || !confirmSharedPort())
        return true;
    startAutomaticFor(view->document());
    return true;
}

bool UnattendedCommands::restorePolarReception(bool autosave, bool automatic) {
    // A reception already running is left alone and reported as nothing started.
    if (m_polar.isRunning())
        return false;
    if (!autosave)
        return m_polar.startCommand();
    if (!automatic)
        return startScheduled();
    tracking::CTrackDoc* doc = nullptr;
    // The active tracking view wins. Otherwise the loop keeps overwriting doc, so the last
    // tracking window in creation order is used, and doc stays null if there is none.
    if (auto* view = qobject_cast<tracking::CTrackView*>(m_frame.activeView())) {
        doc = view->document();
    } else {
        for (QMdiSubWindow* sub : m_frame.mdiArea()->subWindowList(QMdiArea::CreationOrder))
            if (auto* view = qobject_cast<tracking::CTrackView*>(sub->widget()))
                doc = view->document();
    }
    // Without a tracking window the reception waits for one that offers passes.
    return startAutomaticFor(doc);
}

bool UnattendedCommands::startAutomaticFor(tracking::CTrackDoc* doc) {
    // Held in a QPointer, so once the document is destroyed the callback below sees null and
    // returns no options.
    m_designated = doc;
    return m_polar.startUnattended(
        polar::PolarMode::Automatic, {},
        [this]() -> std::optional<polar::AutoOptions> {
            if (!m_designated)
                return std::nullopt;
            // Options come from the document's current data each time the reception calls back,
            // not from a copy taken at start.
            return polar::autoOptionsFromTrack(m_designated->data());
        },
        optionsOf(m_settings));
}

bool UnattendedCommands::openAutoScheduleOptions() {
    auto* view = qobject_cast<tracking::CTrackView*>(m_frame.activeView());
    if (!view || !view->document())
        return true;
    QStringList levels;
    for (const receiver::LevelEntry& e : receiver::LevelList::instance().entries())
        levels << e.name;
    AutoScheduleDialog dialog(
        view->document()->data(), levels,
        {m_settings.levelNames[3], m_settings.levelNames[4], m_settings.levelNames[5]}, &m_frame);
    // The document is marked modified only when the dialog is accepted with data that differ from
    // what it already held.
    if (dialog.exec() == QDialog::Accepted && dialog.data() != view->document()->data()) {
        view->document()->setData(dialog.data());
        view->document()->setModified();
    }
    return true;
}

void UnattendedCommands::openImageManager() {
    ImageManagerSettings s;
    s.directory = platform::StationDir::path();
    s.deleteOldFiles = m_settings.delOldNoaaFiles != 0;
    s.filesToKeep = m_settings.filesToKeep;
    CImageManagerDialog dialog(
        s, m_settings.imShowDelFiles != 0,
        [this] {
            // Lists the paths of open NOAA and fax chart documents that have a file, for the
            // dialog to consult while it runs.
            QStringList open;
            for (platform::Document* doc : m_frame.documents())
                if ((qobject_cast<CHalvexNOAADoc*>(doc) ||
                     qobject_cast<fax::FaxChartDocument*>(doc)) &&
                    !doc->path().isEmpty())
                    open << doc->path();
            return open;
        },
        &m_frame);
    dialog.setOpener([this](const QString& path) { m_frame.openDocumentFile(path); });
    dialog.exec();
    // The dialog's showDue() state is saved whichever way the dialog was closed.
    m_settings.imShowDelFiles = dialog.showDue() ? 1 : 0;
}

bool UnattendedCommands::onCommand(int id) {
    switch (id) {
    case halvex::cmd::kImageManager:
        openImageManager();
        return true;
    case halvex::cmd::kAutoSavePolar:
    // Both ids start schedule mode through the same shared-port check.
    case halvex::cmd::kReceivePolarSchedule:
        return startSchedule();
    case tracking::cmd::kReceiveAutoPolar:
        return startAutomatic();
    case tracking::cmd::kAutoScheduleOptions:
        return openAutoScheduleOptions();
    case halvex::cmd::kSchedulePolar:
    case halvex::cmd::kEditPolarSchedule: {
        // The schedule dialog is seeded from the current settings and the station clock, and edits
        // the file at the default schedule path.
        polar::PolarScheduleDefaults d;
        d.ascendingPass = m_settings.ascendingPass != 0;
        d.satelliteType = m_settings.polarSat;
        d.noaaEveryLine = m_settings.noaaEveryLine != 0;
        d.meteorAsync = m_settings.meteorAsync != 0;
        d.okeanAsync = m_settings.okeanAsync != 0;
        d.sync = {m_settings.meteorSyncType, m_settings.okeanSyncStripes};
        d.localTime = m_settings.displayLocalTime != 0;
        d.now = platform::stationClockSeconds();
        polar::PolarScheduleDialog dialog(d, polar::PolarScheduleFile::defaultPath(), &m_frame);
        dialog.exec();
        return true;
    }
    default:
        return false;
    }
}

bool UnattendedCommands::onUpdateCommand(platform::CommandState& state) {
    switch (state.id) {
    case halvex::cmd::kImageManager:
    case halvex::cmd::kSchedulePolar:
    case halvex::cmd::kEditPolarSchedule:
        state.enabled = true;
        return true;
    case halvex::cmd::kAutoSavePolar:
    case halvex::cmd::kReceivePolarSchedule:
        // Disabled while a polar reception runs, so a second one cannot be started from the menu.
        state.enabled = !m_polar.isRunning();
        return true;
    case tracking::cmd::kAutoScheduleOptions:
        state.enabled = qobject_cast<tracking::CTrackView*>(m_frame.activeView()) != nullptr;
        return true;
    case tracking::cmd::kReceiveAutoPolar:
        // Needs both an idle polar reception and an active tracking view, since startAutomatic
        // takes its options from that view's document.
        state.enabled = !m_polar.isRunning() &&
                        qobject_cast<tracking::CTrackView*>(m_frame.activeView()) != nullptr;
        return true;
    default:
        return false;
    }
}

} // namespace app
