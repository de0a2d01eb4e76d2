/*
 * Keeps a tracking window's TrackData together with m_slots, the database index of each place's
 * satellite name. Every change to the names is followed by recomputeSlots so that the slots stay
 * in step. After an edit the document is marked modified and viewsUpdate is emitted with a hint
 * that tells the views how much to redo. A new document starts from the built-in defaults, which
 * DEFAULT.TRK replaces when it can be read. Opening and saving go through readTrackFile and
 * writeTrackFile. onCommand and onUpdateCommand handle the Satellite menu, the display switches
 * and the summary rows, and pass every other id to the base Document. createMenus builds the three
 * menus whose items carry those ids.
 */
#include "track_doc.h"

#include "tracking_commands.h"
#include "tracking_host.h"
#include "tracking_service.h"

#include "platform/file_io.h"
#include "platform/station_dir.h"
#include "platform/ui/mdi_frame.h"
#include "skorval/include/skorval.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>

namespace tracking {

namespace {

// Shared by every document and only ever increased, so new windows are titled Track1, Track2 and
// so on, and a closed window's number is not given out again.
int g_newCount = 0;

// Pairs a summary-row menu command with its bit in summaryFlags. onCommand and onUpdateCommand
// both walk this same table.
struct SummarySwitch {
    int command;
    std::uint32_t flag;
};
constexpr std::array<SummarySwitch, 4> kSummarySwitches{{
    {cmd::kSummaryLatLong, kSummaryLatLong},
    {cmd::kSummaryUntilRise, kSummaryUntilRise},
    {cmd::kSummaryTimeOfRise, kSummaryTimeOfRise},
    {cmd::kSummaryMaxElevation, kSummaryMaxElevation},
}};

} // namespace

CTrackDoc::CTrackDoc() : m_data(TrackData::defaults(trackingHost().defaultNoaaLevelName())) {}

bool CTrackDoc::newDocument() {
    // The data is reset first, so a missing or unreadable DEFAULT.TRK leaves the built-in defaults
    // in place.
    m_data = TrackData::defaults(trackingHost().defaultNoaaLevelName());
    const QString defaults =
        platform::caseInsensitivePath(platform::StationDir::path(), QStringLiteral("DEFAULT.TRK"));
    QFile file(defaults);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        // A damaged default only costs its contents: the window starts empty.
        if (auto d = readTrackFile(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                             std::size_t(bytes.size())),
                                   trackingHost().defaultNoaaLevelName(), nullptr))
            m_data = *d;
    }
    // The slots are recomputed whichever data was kept.
    recomputeSlots();
    setTitle(QStringLiteral("Track%1").arg(++g_newCount));
    return true;
}

bool CTrackDoc::openFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    std::string why;
    const auto d = readTrackFile(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), std::size_t(bytes.size())),
        trackingHost().defaultNoaaLevelName(), &why);
    // On failure m_data is left untouched. The caller gets either the file's error string or the
    // parser's reason.
    if (!d) {
        if (error)
            *error = QString::fromStdString(why);
        return false;
    }
    m_data = *d;
    recomputeSlots();
    return true;
}

bool CTrackDoc::saveFile(const QString& path, QString* error) {
    return platform::writeFileAtomically(path, writeTrackFile(m_data), error);
}

void CTrackDoc::setData(const TrackData& data) {
    // Both hints are emitted because new data can change the row count, which needs kResize, as
    // well as the satellites drawn, which needs kRebuildMap.
    m_data = data;
    recomputeSlots();
    emit viewsUpdate(kResize);
    emit viewsUpdate(kRebuildMap);
}

void CTrackDoc::recomputeSlots() {
    // An empty name gets -1 without asking the database; any other name gets whatever
    // SkorvalGetSatIndex returns for it.
    for (int k = 0; k < kPlaceCount; ++k)
        m_slots[k] = m_data.names[k].empty() ? -1 : SkorvalGetSatIndex(m_data.names[k].c_str());
}

bool CTrackDoc::addSatellite(const std::string& name) {
    // A negative place means all places are taken. An empty name is also refused, and nothing is
    // changed or emitted.
    const int place = m_data.firstFreePlace();
    if (place < 0 || name.empty())
        return false;
    m_data.addSatellite(place, name, trackingHost().defaultNoaaLevelName());
    recomputeSlots();
    setModified();
    emit viewsUpdate(kRedraw);
    return true;
}

void CTrackDoc::removeSatellite(int place) {
    // An out-of-range or already empty place is ignored, so no modified flag is set and no signal
    // is sent.
    if (place < 0 || place >= kPlaceCount || m_data.names[place].empty())
        return;
    m_data.removeSatellite(place);
    recomputeSlots();
    setModified();
    emit viewsUpdate(kRebuildMap);
}

void CTrackDoc::clearAll() {
    m_data.clearSatellites();
    recomputeSlots();
    setModified();
    emit viewsUpdate(kRebuildMap);
}

void CTrackDoc::revalidateNames() {
    // Each removal here sets the modified flag and emits kRebuildMap, so one deletion from the
    // database can send several hints.
    for (int k = kPlaceCount - 1; k >= 0; --k) {
        if (!m_data.names[k].empty() && SkorvalGetSatIndex(m_data.names[k].c_str()) < 0)
            removeSatellite(k);
    }
    // This final pass also covers the case where nothing was removed.
    recomputeSlots();
}

// Flips the switch, marks the document modified and sends the caller's hint.
void CTrackDoc::toggle(bool& value, int hint) {
    value = !value;
    setModified();
    emit viewsUpdate(hint);
}

bool CTrackDoc::onCommand(int id) {
    // The Remove Satellite ids form one contiguous run, one per place: id minus the first id is
    // the place index, 0 to kPlaceCount - 1.
    if (id >= cmd::kRemoveSatelliteFirst && id < cmd::kRemoveSatelliteFirst + kPlaceCount) {
        removeSatellite(id - cmd::kRemoveSatelliteFirst);
        return true;
    }
    for (const SummarySwitch& s : kSummarySwitches) {
        if (id == s.command) {
            // XOR flips only this row's bit. kResize follows because the number of summary rows
            // changes the picture's height.
            m_data.summaryFlags ^= s.flag;
            setModified();
            emit viewsUpdate(kResize);
            return true;
        }
    }
    switch (id) {
    case cmd::kNewSatellite: {
        // A zeroed 16-byte buffer for the chosen name. A satellite is added only if a place is
        // free and the selection call reports success.
        char name[16] = {};
        if (m_data.firstFreePlace() >= 0 && SkorvalSelectSatellite(name, 0))
            addSatellite(name);
        return true;
    }
    case cmd::kSwapSatellite: {
        char name[16] = {};
        if (!SkorvalSelectSatellite(name, 0))
            return true;
        // Replaces the last occupied place. For example, with places 0 to 2 filled, place 2 is
        // replaced; with none filled, the max with 0 makes the name go into place 0. The name is
        // cut to kMaxNameLength.
        const int place = std::max(0, m_data.lastOccupiedPlace());
        m_data.names[place] = std::string(name).substr(0, kMaxNameLength);
        recomputeSlots();
        setModified();
        emit viewsUpdate(kRebuildMap);
        return true;
    }
    case cmd::kClearAll:
        clearAll();
        return true;
    case cmd::kGroundTrack:
        // Switching the track off clears the one drawn so far.
        toggle(m_data.groundTrack, m_data.groundTrack ? kRebuildMap : kRedraw);
        return true;
    case cmd::kNameLabel:
        toggle(m_data.nameLabels, kRedraw);
        return true;
    case cmd::kFootprint:
        toggle(m_data.footprint, kRedraw);
        return true;
    case cmd::kRiseSetSounds:
        toggle(m_data.sounds, kRedraw);
        return true;
    case cmd::kMultiSchedule:
        // All the place names are passed, empty ones included.
        TrackingService::instance().openSchedule(ScheduleKind::Multi, m_data.names);
        return true;
    default:
        return platform::Document::onCommand(id);
    }
}

bool CTrackDoc::onUpdateCommand(platform::CommandState& state) {
    const int id = state.id;
    if (id >= cmd::kRemoveSatelliteFirst && id < cmd::kRemoveSatelliteFirst + kPlaceCount) {
        // An empty place shows a 1-based "SatN" placeholder and is disabled; a filled one shows
        // its satellite's name.
        const std::string& name = m_data.names[id - cmd::kRemoveSatelliteFirst];
        state.enabled = !name.empty();
        state.text = name.empty() ? QStringLiteral("Sat%1").arg(id - cmd::kRemoveSatelliteFirst + 1)
                                  : QString::fromStdString(name);
        return true;
    }
    for (const SummarySwitch& s : kSummarySwitches) {
        if (id == s.command) {
            state.enabled = true;
            state.checkable = true;
            state.checked = (m_data.summaryFlags & s.flag) != 0;
            return true;
        }
    }
    // Shared by the four display switches, which are always enabled and checkable and are ticked
    // to match their flag.
    auto check = [&state](bool on) {
        state.enabled = true;
        state.checkable = true;
        state.checked = on;
        return true;
    };
    switch (id) {
    case cmd::kNewSatellite:
        state.enabled = m_data.firstFreePlace() >= 0;
        return true;
    case cmd::kSwapSatellite:
        state.enabled = true;
        return true;
    case cmd::kClearAll:
        state.enabled = m_data.satelliteCount() > 0;
        return true;
    case cmd::kGroundTrack:
        return check(m_data.groundTrack);
    case cmd::kNameLabel:
        return check(m_data.nameLabels);
    case cmd::kFootprint:
        return check(m_data.footprint);
    case cmd::kRiseSetSounds:
        return check(m_data.sounds);
    case cmd::kMultiSchedule:
        // The Multi Schedule is offered only while the clock runs in real time.
        state.enabled = TrackingService::instance().isRealTime();
        return true;
    default:
        return platform::Document::onUpdateCommand(state);
    }
}

QList<QMenu*> CTrackDoc::createMenus(platform::MdiFrame& frame, QWidget* menuParent) {
    // Each item is an action obtained from the frame by command id, so triggering it reaches
    // onCommand and its state comes from onUpdateCommand.
    auto item = [&frame](QMenu* menu, int id, const QString& text, const QString& tip,
                         bool checkable = false) {
        QAction* a = frame.commandAction(id, text, {}, tip);
        a->setCheckable(checkable);
        menu->addAction(a);
        return a;
    };
    auto* satellite = new QMenu(QStringLiteral("&Satellite"), menuParent);
    item(satellite, cmd::kNewSatellite, QStringLiteral("&New Satellite..."),
         QStringLiteral("Add a satellite to this tracking window"));
    QMenu* remove = satellite->addMenu(QStringLiteral("&Remove Satellite"));
    for (int k = 0; k < kPlaceCount; ++k)
        item(remove, cmd::kRemoveSatelliteFirst + k, QStringLiteral("Sat%1").arg(k + 1),
             QStringLiteral("Remove this satellite from the tracking window"));
    frame.watchMenu(remove);
    item(satellite, cmd::kSwapSatellite, QStringLiteral("&Swap Satellite..."),
         QStringLiteral("Replace the last satellite of the tracking window"));
    item(satellite, cmd::kClearAll, QStringLiteral("&Clear All"),
         QStringLiteral("Remove every satellite from the tracking window"));

    auto* display = new QMenu(QStringLiteral("&Display"), menuParent);
    item(display, cmd::kGroundTrack, QStringLiteral("&Ground Track"),
         QStringLiteral("Draw the ground track of each satellite"), true);
    item(display, cmd::kNameLabel, QStringLiteral("&Name Label"),
         QStringLiteral("Show each satellite's name on the map"), true);
    item(display, cmd::kFootprint, QStringLiteral("&Footprint"),
         QStringLiteral("Show the area each satellite can be received from"), true);
    item(display, cmd::kRiseSetSounds, QStringLiteral("&Rise/Set Sounds"),
         QStringLiteral("Beep when a satellite rises or sets"), true);
    display->addSeparator();
    item(display, cmd::kSummaryLatLong, QStringLiteral("&SSP Lat / Long"),
         QStringLiteral("Show the sub-satellite point"), true);
    item(display, cmd::kSummaryUntilRise, QStringLiteral("Time &until Rise / Set"),
         QStringLiteral("Show the time until the next rise or set"), true);
    item(display, cmd::kSummaryTimeOfRise, QStringLiteral("&Time of Rise / Set"),
         QStringLiteral("Show the time of the next rise or set"), true);
    item(display, cmd::kSummaryMaxElevation, QStringLiteral("&Next pass elevation"),
         QStringLiteral("Show the highest elevation of the next pass"), true);
    display->addSeparator();
    item(display, cmd::kAlternateMap, QStringLiteral("&Alternate Map"),
         QStringLiteral("Centre the map on the Pacific"), true);
    display->addSeparator();
    // The Fast action is fetched by id alone and is given its text, tip and checkable state here.
    QAction* fast = frame.commandAction(cmd::kFast);
    fast->setCheckable(true);
    fast->setText(QStringLiteral("&Fast"));
    fast->setStatusTip(QStringLiteral("Run the tracking clock fast"));
    display->addAction(fast);
    // F5 is the tracking windows' slip key; the main table gives it to Invert, so
    // the tracking view answers Invert's number as slip (see CTrackView).
    item(display, cmd::kSlip, QStringLiteral("&Slip\tF5"),
         QStringLiteral("Stop the tracking clock and set it by hand"), true);
    item(display, cmd::kTimeDisplay, QStringLiteral("Time &Display"),
         QStringLiteral("Show or hide the tracking clock"), true);

    auto* table = new QMenu(QStringLiteral("&Table"), menuParent);
    item(table, cmd::kQuickSchedule, QStringLiteral("&Quick Schedule..."),
         QStringLiteral("List the next passes of a satellite"));
    item(table, cmd::kFullSchedule, QStringLiteral("&Full Schedule..."),
         QStringLiteral("List the passes of a satellite with its position through each"));
    item(table, cmd::kMultiSchedule, QStringLiteral("&Multi Schedule..."),
         QStringLiteral("List the passes of this window's satellites in time order"));
    table->addSeparator();
    item(table, cmd::kAutoScheduleOptions, QStringLiteral("Auto Schedule..."),
         QStringLiteral("Set Auto Schedule options"));
    item(table, cmd::kReceiveAutoPolar, QStringLiteral("&Receive Auto Schedule"),
         QStringLiteral("Receive Polar images according to the current auto schedule options"));
    // The menus are returned in the order they are built: Satellite, Display, Table.
    return {satellite, display, table};
}

} // namespace tracking
