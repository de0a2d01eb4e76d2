/*
 * Connects the element commands of the "&Update" menu to the orbit library's dialogs and keeps the
 * tracking windows in step with their results. addElementMenuItems creates each item from its
 * command id through the frame, so the frame later hands that id to elementCommand, which runs the
 * library call and, when it returns non-zero, tells the tracking service to drop deleted
 * satellites or to rebuild every view. elementCommandState enables the same ids only while the
 * clock is in real time. Both handlers find the update commands through elementUpdateFlags, so a
 * command added to that table is both run and enabled.
 */
#include "element_commands.h"

#include "tracking_service.h"

#include "platform/halvex_commands.h"
#include "platform/ui/mdi_frame.h"
#include "skorval/include/skorval.h"

#include <QMenu>

namespace tracking {

namespace hc = halvex::cmd;

// Every update command maps to a non-zero set of flags, and 0 means "not an update command" to
// both handlers, so no case here may return 0. For example, the internet two-line item gives the
// internet flag or'd with the two-line flag.
std::uint32_t elementUpdateFlags(int command) {
    switch (command) {
    case hc::kUpdateFileAmsat:
        return SKORVAL_UPDATE_AMSAT;
    case hc::kUpdateFileNasa:
        return SKORVAL_UPDATE_TWO_LINE;
    case hc::kUpdateNetAmsat:
        return SKORVAL_UPDATE_INTERNET | SKORVAL_UPDATE_AMSAT;
    case hc::kUpdateNetNasa:
        return SKORVAL_UPDATE_INTERNET | SKORVAL_UPDATE_TWO_LINE;
    case hc::kUpdateNetTrackSat:
        return SKORVAL_UPDATE_INTERNET | SKORVAL_UPDATE_DATABASE;
    case hc::kUpdateManual:
        return SKORVAL_UPDATE_EDIT;
    default:
        return 0;
    }
}

void addElementMenuItems(platform::MdiFrame& frame, QMenu* update) {
    // Items are made by the frame's commandAction from their ids, so a click reaches
    // elementCommand through the frame rather than through any connection made in this menu.
    auto add = [&frame](QMenu* menu, int id, const QString& text, const QString& tip) {
        menu->addAction(frame.commandAction(id, text, {}, tip));
    };
    QMenu* fromFile = update->addMenu(QStringLiteral("&Auto (from File)"));
    add(fromFile, hc::kUpdateFileAmsat, QStringLiteral("&Multiline (AMSAT)..."),
        QStringLiteral("Update elements from an AMSAT format file"));
    add(fromFile, hc::kUpdateFileNasa, QStringLiteral("&NASA (2 Line)..."),
        QStringLiteral("Update elements from a NASA two-line file"));
    QMenu* viaNet = update->addMenu(QStringLiteral("Auto (via &Internet)"));
    add(viaNet, hc::kUpdateNetAmsat, QStringLiteral("&Multiline (AMSAT)..."),
        QStringLiteral("Update elements from an AMSAT format file on the Internet"));
    add(viaNet, hc::kUpdateNetNasa, QStringLiteral("&NASA (2 Line)..."),
        QStringLiteral("Update elements from a NASA two-line file on the Internet"));
    add(viaNet, hc::kUpdateNetTrackSat, QStringLiteral("&TRACK.SAT file..."),
        QStringLiteral("Replace the whole element database from the Internet"));
    add(update, hc::kUpdateManual, QStringLiteral("&Manual..."),
        QStringLiteral("Edit the elements of a satellite"));
    add(update, hc::kAddSatellite, QStringLiteral("Add &Satellite..."),
        QStringLiteral("Add a new satellite to the database"));
    add(update, hc::kDeleteSatellite, QStringLiteral("&Delete Satellite..."),
        QStringLiteral("Delete a satellite from the database"));
    QMenu* exportMenu = update->addMenu(QStringLiteral("&Export Elements"));
    add(exportMenu, hc::kExportAmsat, QStringLiteral("&Multiline (AMSAT)..."),
        QStringLiteral("Export elements in AMSAT format"));
    add(exportMenu, hc::kExportNasa, QStringLiteral("&NASA (2 Line)..."),
        QStringLiteral("Export elements in NASA two-line format"));
}

// The four fixed commands are tried first; any other id falls through to the flag table. True
// means the id was handled, even when the library dialog made no change.
bool elementCommand(int id) {
    switch (id) {
    case hc::kAddSatellite:
        SkorvalAddSatellite();
        return true;
    case hc::kDeleteSatellite:
        // Tracking windows drop the satellites no longer in the database.
        if (SkorvalDelSatellite() != 0)
            TrackingService::instance().elementsChanged();
        return true;
    case hc::kExportAmsat:
        SkorvalExportElements(1);
        return true;
    case hc::kExportNasa:
        SkorvalExportElements(0);
        return true;
    default:
        break;
    }
    if (const std::uint32_t flags = elementUpdateFlags(id); flags != 0) {
        // A non-zero return is taken to mean the elements changed. Only then is every view
        // rebuilt; a zero return leaves the windows as they were.
        if (SkorvalUpdateElements(flags) != 0)
            TrackingService::instance().rebuildAllViews();
        return true;
    }
    return false;
}

// Answers for exactly the ids elementCommand handles and returns false for the rest, so the caller
// can pass other ids on to other handlers.
bool elementCommandState(platform::CommandState& state) {
    switch (state.id) {
    case hc::kAddSatellite:
    case hc::kDeleteSatellite:
    case hc::kExportAmsat:
    case hc::kExportNasa:
        state.enabled = TrackingService::instance().isRealTime();
        return true;
    default:
        break;
    }
    if (elementUpdateFlags(state.id) != 0) {
        state.enabled = TrackingService::instance().isRealTime();
        return true;
    }
    return false;
}

} // namespace tracking
