/*
 * Drives one geostationary reception from a single thread: start() turns the settings into worker
 * settings and launches the worker, and poll(), called repeatedly, turns what the worker publishes
 * into events. Each poll checks the worker's result, reports outages and the level peak, drains
 * finished pictures into pictureComplete(), follows state changes with bar texts and button
 * states, and then hands newly published lines to lineReady. pictureComplete() picks a land mask,
 * reports the picture and saves it when the autosave schedule or the save mark asks. lendPort()
 * and takeBackPort() are this file's only writers of the worker's state atomic, and stop() drains
 * the cut-short picture before clearing the running flag.
 */
#include "geo_reception_core.h"

#include "channel_schedule.h"
#include "colour_reception.h"
#include "picture_saver.h"

#include "imaging/overlay_mask.h"
#include "platform/halvex_messages.h"
#include "platform/station_clock.h"

#include <QDateTime>

#include <utility>

namespace reception {

using receiver::GeoState;

namespace {

// Name compared with the worker's picture name to choose the unsynchronized bar text and title and
// to skip the land mask; a finished picture with an empty name is handed on under this name too.
const QString kAsyncName = QStringLiteral("ASYNC");
const QString kAsyncTitle = QStringLiteral("Unsynchronized Image");

// Minutes after local midnight of a time in ms since the epoch.
int localMinuteOfDay(long long msSinceEpoch) {
    // The conversion goes through the local time zone, so the result counts from local midnight: a
    // start at 14:37 local gives 14 * 60 + 37 = 877.
    const QTime t = QDateTime::fromMSecsSinceEpoch(msSinceEpoch).time();
    return t.hour() * 60 + t.minute();
}

QString levelNameFor(const GeoReceptionSettings& s) {
    // The satellite enum's value indexes levelNames; a value beyond the array yields an empty name
    // instead of reading past the end.
    const auto sat = static_cast<std::size_t>(s.satellite);
    return sat < s.levelNames.size() ? s.levelNames[sat] : QString();
}

// Only these four fields reach the decoder; start() and applySettings() both build them here, so
// the two paths cannot drift apart.
receiver::GeoDecoderSettings decoderSettings(const GeoReceptionSettings& s) {
    receiver::GeoDecoderSettings d;
    d.satellite = s.satellite;
    d.goes8Mode = s.goes8Mode;
    d.gmsSlipEnabled = s.gmsSlipEnabled;
    d.gmsSlipValue = s.gmsSlipValue;
    return d;
}

} // namespace

bool sequenceWants(const std::function<bool(int)>& wantsMinute, const QString& pattern,
                   const QString& pictureName, int startMinute) {
    // With a minute table, a picture starting at minute m is taken when m or m + 1 is wanted; the
    // modulo makes a start at kMinutes - 1 check minute 0 as its next minute.
    if (wantsMinute)
        return wantsMinute(startMinute) ||
               wantsMinute((startMinute + 1) % ChannelSchedule::kMinutes);
    // Without a table the pattern must match the start of the picture name, ignoring case.
    return pictureName.startsWith(pattern, Qt::CaseInsensitive);
}

GeoReceptionCore::GeoReceptionCore() = default;

GeoReceptionCore::~GeoReceptionCore() {
    // Only the worker is stopped here; unlike stop(), no finished pictures are drained or saved.
    if (m_worker)
        m_worker->stop();
}

void GeoReceptionCore::status(const QString& text) {
    // Every event is optional, so each helper checks for an empty std::function before calling it.
    if (m_events.status)
        m_events.status(text);
}

void GeoReceptionCore::buttons(bool start, bool save) {
    // Remembered so that entering Suspended can keep the save button as it last was.
    m_saveAllowed = save;
    if (m_events.buttons)
        m_events.buttons(start, save);
}

void GeoReceptionCore::setSaveMark(bool on) {
    m_saveMark = on;
    if (m_events.saveMarked)
        m_events.saveMarked(on);
}

int GeoReceptionCore::lineBeforeFirst() const {
    // No worker means no picture, so -1 is returned, the top-down starting point.
    if (!m_worker)
        return -1;
    const auto layout = static_cast<receiver::GeoSatellite>(
        m_worker->outputs().pictureType.load(std::memory_order_acquire));
    return receiver::GeoOutputs::lineBeforeFirst(layout);
}

bool GeoReceptionCore::start(const GeoReceptionSettings& settings, const QString& levelEntryName) {
    // A second start while running is refused, and the stored settings stay as they were.
    if (m_running)
        return false;
    m_settings = settings;
    receiver::GeoWorkerSettings ws;
    ws.link.portIndex = settings.portIndex;
    ws.link.devicePath = settings.devicePath;
    ws.link.streamSpeed = settings.streamSpeed;
    ws.link.input = settings.input;
    ws.link.channelMode = settings.channelMode;
    // The channel schedule is loaded afresh at each start, as it is in applySettings().
    ws.link.channelSchedule = ChannelSchedule::load().toBytes();
    ws.link.levelControl = settings.autoLevelSet;
    ws.link.levelName = levelNameFor(settings);
    ws.link.levelEntryName = levelEntryName;
    // The channel schedule runs by the station's clock, which follows a
    // simulated day when the station is fed by a simulator.
    ws.link.clock = [] {
        return QDateTime::fromMSecsSinceEpoch(platform::stationClockMs()).time();
    };
    ws.sharedPort = settings.sharedPort;
    ws.decoder = decoderSettings(settings);

    // A new worker for each start; a failed start drops it again, so m_worker stays null and the
    // calls that check it do nothing.
    m_worker = std::make_unique<receiver::GeoWorker>();
    if (!m_worker->start(std::move(ws))) {
        m_worker.reset();
        return false;
    }
    // These are reset only once the worker runs, so a failed start leaves them as they were.
    m_running = true;
    m_lastState = GeoState::WaitingForTone;
    // Shown lines start just before the configured layout's first line, so the first line the
    // worker publishes is the first one handed on.
    m_shownLine = receiver::GeoOutputs::lineBeforeFirst(settings.satellite);
    m_overlay.reset();
    m_silent = false;
    m_gapsShown.clear();
    status(QStringLiteral("Waiting for start tone"));
    buttons(true, false);
    setSaveMark(false);
    // A level window attached before the start gets its meter switched on now that a link exists.
    if (m_watchingLevel && m_worker->link())
        m_worker->link()->levelControl().setMeterActive(true);
    return true;
}

void GeoReceptionCore::stop() {
    // m_stopping keeps a stop from re-entering while the drained pictures are handled, since their
    // event handlers may call stop() again.
    if (!m_running || m_stopping)
        return;
    m_stopping = true;
    // Clears the running flag, wakes the worker and waits for it in 50 ms steps.
    if (m_worker)
        m_worker->stop();
    // The worker hands over the picture the stop cut short, its unread rows
    // marked: one that holds more than a few lines goes the way a finished
    // picture goes (saved when Auto Save's schedule or the save mark asks for
    // it), so closing the window or quitting loses nothing that was kept.
    if (m_worker) {
        for (const receiver::FinishedPicture& finished : m_worker->outputs().takeFinished()) {
            // Read rows are the rows not counted as gaps: with kMinKeptLines at 10, a cut-short
            // picture needs at least 11 read rows to be kept.
            if (receiver::kGeoHeight - finished.gaps.rowCount() > kMinKeptLines)
                pictureComplete(finished);
        }
    }
    // Cleared only after the drained pictures are handled, so handlers called from
    // pictureComplete() still see running() true.
    m_running = false;
    buttons(false, false);
    m_overlay.reset();
    m_lastState = GeoState::Ended;
    m_stopping = false;
}

void GeoReceptionCore::stopWith(int messageId) {
    // Stopping first means the failed handler already sees a stopped reception.
    stop();
    if (m_events.failed)
        m_events.failed(messageId);
}

bool GeoReceptionCore::setAutosave(bool on) {
    // Autosave is turned off before loading, so a turn-on that finds an empty schedule leaves it
    // off with no schedule.
    m_autosave = false;
    m_schedule.clear();
    if (!on)
        return true;
    m_schedule = AutosaveSchedule::load();
    if (m_schedule.empty())
        return false;
    m_autosave = true;
    return true;
}

void GeoReceptionCore::setLevelEntryName(const QString& name) {
    if (receiver::CReceiverLink* l = link())
        l->setLevelEntryName(name);
}

void GeoReceptionCore::applySettings(const GeoReceptionSettings& settings) {
    // The settings are kept in any case; a running worker is also handed new decoder settings and
    // a new link selection.
    m_settings = settings;
    if (!m_running || !m_worker)
        return;
    receiver::LinkSelection selection;
    selection.input = settings.input;
    selection.channelMode = settings.channelMode;
    selection.channelSchedule = ChannelSchedule::load().toBytes();
    selection.levelName = levelNameFor(settings);
    m_worker->changeSettings(decoderSettings(settings), std::move(selection));
}

void GeoReceptionCore::setWatchingLevel(bool on) {
    m_watchingLevel = on;
    if (receiver::CReceiverLink* l = link())
        l->levelControl().setMeterActive(on);
}

bool GeoReceptionCore::lendPort(bool force) {
    if (!m_running || !m_worker)
        return false;
    std::atomic<int>& state = m_worker->outputs().state;
    if (force) {
        // Forced lending overwrites whatever state the worker is in, a picture being read
        // included.
        state.store(GeoState::Suspended, std::memory_order_release);
        return true;
    }
    // Unforced, only WaitingForTone is swapped for Suspended; on failure compare_exchange_strong
    // writes the current state into expected, so an already suspended reception also answers true
    // while reading or synchronizing refuses.
    int expected = GeoState::WaitingForTone;
    return state.compare_exchange_strong(expected, GeoState::Suspended,
                                         std::memory_order_acq_rel) ||
           expected == GeoState::Suspended;
}

void GeoReceptionCore::takeBackPort() {
    if (!m_running || !m_worker)
        return;
    // Only a Suspended state goes back to WaitingForTone; if the worker has moved to another
    // state, the exchange leaves it alone.
    int expected = GeoState::Suspended;
    m_worker->outputs().state.compare_exchange_strong(expected, GeoState::WaitingForTone,
                                                      std::memory_order_acq_rel);
}

void GeoReceptionCore::startNow() {
    if (!m_running || !m_worker)
        return;
    // Allowed only before a picture is read, judged by the state the last poll saw.
    if (m_lastState != GeoState::WaitingForTone && m_lastState != GeoState::Synchronizing)
        return;
    // The worker reads in the configured satellite's layout from where it stands.
    if (!m_worker->outputs().startNow())
        return;
    // The layout may have changed with the unsynchronized start, so the starting line is taken
    // again from the worker.
    m_shownLine = lineBeforeFirst();
    status(QStringLiteral("Reading Image (Unsynchronized)"));
}

void GeoReceptionCore::toggleSaveMark() {
    // Only a picture being read can be marked; the mark is cleared again when a picture completes
    // or reading starts.
    if (!m_running || m_lastState != GeoState::ReadingImage)
        return;
    setSaveMark(!m_saveMark);
}

void GeoReceptionCore::dropOverlay() {
    m_overlay.reset();
}

bool GeoReceptionCore::copyLine(int line, std::span<std::uint8_t> out) const {
    // False as well when no worker exists.
    return m_worker && m_worker->outputs().copyLine(line, out);
}

void GeoReceptionCore::poll() {
    if (!m_running || !m_worker)
        return;
    // These two results end the reception and report the message; any other result leaves polling
    // to carry on.
    switch (m_worker->result()) {
    case receiver::GeoWorker::Result::NoData:
        stopWith(halvex::msg::kNoDataPresent);
        return;
    case receiver::GeoWorker::Result::NoMemory:
        stopWith(halvex::msg::kInsufficientMemory);
        return;
    default:
        break;
    }
    receiver::CReceiverLink* l = m_worker->link();
    // The port gave data once: an outage (a silent or unplugged interface, no
    // block for a whole read time-out) is waited out, the worker reopening the
    // port, and only shown meanwhile.
    showOutage(l && l->readFailuresInARow() > 0);
    // The peak is read only while a level window watches it and someone listens.
    if (m_watchingLevel && l && m_events.peak)
        m_events.peak(l->levelControl().displayedPeak());
    // Finished pictures first, whole and in order, however long this thread was
    // held up: each is the worker's own copy with the name it was read under.
    for (const receiver::FinishedPicture& finished : m_worker->outputs().takeFinished())
        pictureComplete(finished);
    // A handler of a finished picture may have stopped the reception.
    if (!m_running)
        return;
    const int state = m_worker->outputs().state.load(std::memory_order_acquire);
    // A state change is handled before lines are published, so a new picture resets m_shownLine
    // before any of its lines go out.
    if (state != m_lastState)
        stateChanged(state);
    else if (state == GeoState::ReadingImage &&
             m_worker->outputs().pictureSerial() != m_readingSerial)
        readingStarted(); // a whole picture went by between two polls
    publishNewLines();
    // The reading text is refreshed each poll unless the outage text holds the bar.
    if (m_lastState == GeoState::ReadingImage && !m_silent)
        showReadingText();
}

void GeoReceptionCore::reshowStatus() {
    if (!m_running)
        return;
    const bool silent = m_silent;
    // Inverting m_silent makes showOutage() see a change and write the bar again: while silent,
    // m_silent becomes false and showOutage(true) puts the no-data text back.
    m_silent = !silent;
    showOutage(silent);
}

void GeoReceptionCore::showOutage(bool silent) {
    // Only a change of silence is reported, so repeated polls during one outage send one event.
    if (silent == m_silent)
        return;
    m_silent = silent;
    if (m_events.outage)
        m_events.outage(silent);
    if (silent) {
        status(QStringLiteral("No data from the receiver interface - waiting"));
        return;
    }
    switch (m_lastState) {
    case GeoState::WaitingForTone:
        status(QStringLiteral("Waiting for start tone"));
        break;
    case GeoState::Synchronizing:
        status(QStringLiteral("Synchronizing..."));
        break;
    case GeoState::Suspended:
        status(QStringLiteral("Reception Suspended"));
        break;
    case GeoState::ReadingImage:
        m_gapsShown = QStringLiteral("-"); // shown afresh below
        showReadingText();
        break;
    default:
        break;
    }
}

// "Reading image : TITLE", and the stretches read without signal so far.
void GeoReceptionCore::showReadingText() {
    // The gap description is compared with the one shown, so the bar is written only when the gaps
    // change.
    const QString gaps = m_worker->outputs().gaps().describe();
    if (gaps == m_gapsShown)
        return;
    m_gapsShown = gaps;
    QString text = m_pictureName == kAsyncName
                       ? QStringLiteral("Reading Image (Unsynchronized)")
                       : QStringLiteral("Reading image : ") + m_pictureTitle;
    if (!gaps.isEmpty())
        text += QStringLiteral(" - ") + gaps;
    status(text);
}

void GeoReceptionCore::publishNewLines() {
    if (!m_events.lineReady)
        return;
    const receiver::GeoOutputs& outputs = m_worker->outputs();
    const int last = outputs.lastLine.load(std::memory_order_acquire);
    // A lastLine outside -1 to kGeoHeight is ignored for this poll.
    if (last < -1 || last > receiver::kGeoHeight)
        return;
    const bool meteosat = outputs.pictureType.load(std::memory_order_acquire) ==
                          static_cast<int>(receiver::GeoSatellite::Meteosat);
    // Meteosat pictures arrive from the bottom line up, the others from the top
    // down; a line is taken only once the worker has published it.
    if (meteosat) {
        while (m_shownLine > 0 && m_shownLine > last) {
            m_events.lineReady(--m_shownLine);
            if (m_shownLine == 0)
                m_shownLine = -1;
        }
    } else {
        while (m_shownLine < receiver::kGeoHeight - 1 && m_shownLine < last) {
            m_events.lineReady(++m_shownLine);
            if (m_shownLine == receiver::kGeoHeight - 1)
                m_shownLine = receiver::kGeoHeight;
        }
    }
}

void GeoReceptionCore::stateChanged(int state) {
    m_lastState = state;
    // Finished pictures come whole through the worker's queue (poll), not from
    // this change, which a stalled thread may never see.
    switch (state) {
    case GeoState::WaitingForTone:
        // The last picture's gap report, and any save failure added to it, stays in the bar while
        // the next picture is awaited.
        status(m_lastReport.isEmpty()
                   ? QStringLiteral("Waiting for start tone")
                   : QStringLiteral("Waiting for start tone - last picture ") + m_lastReport);
        buttons(true, false);
        break;
    case GeoState::Synchronizing:
        status(QStringLiteral("Synchronizing..."));
        break;
    case GeoState::Suspended:
        status(QStringLiteral("Reception Suspended"));
        // The start button is off while suspended, and the save button keeps its last state.
        buttons(false, m_saveAllowed);
        break;
    case GeoState::ReadingImage:
        readingStarted();
        break;
    default:
        break;
    }
}

void GeoReceptionCore::readingStarted() {
    const receiver::PictureText text = m_worker->outputs().pictureText();
    // The serial lets poll() notice a whole picture passing between two polls and lets
    // pictureComplete() tell whether a finished picture is the one shown.
    m_readingSerial = m_worker->outputs().pictureSerial();
    m_gapsShown.clear();
    m_pictureName = text.name;
    m_pictureTitle = text.title;
    m_pictureType = m_worker->outputs().pictureType.load(std::memory_order_acquire);
    // An unsynchronized picture gets no land mask, and a default title when the worker gave none.
    if (text.name == kAsyncName) {
        m_overlay.reset();
        if (m_pictureTitle.isEmpty())
            m_pictureTitle = kAsyncTitle;
    } else {
        status(QStringLiteral("Reading image : ") + text.title);
        chooseOverlay();
    }
    m_shownLine = lineBeforeFirst();
    // Once reading, Start is off and Save is offered, with any earlier mark cleared.
    buttons(false, true);
    setSaveMark(false);
    if (m_events.readingStarted)
        m_events.readingStarted();
}

void GeoReceptionCore::chooseOverlay() {
    m_overlay = overlayFor(m_pictureName, m_pictureType);
}

std::unique_ptr<imaging::OverlayMask> GeoReceptionCore::overlayFor(const QString& name,
                                                                   int type) const {
    const ColourChoice choice = colourChoiceFor(name, type);
    // A mask is wanted only when the picture's channel has colour reception on in the settings.
    const bool on = (choice.channel == ColourChannel::Infrared && m_settings.overlayIR) ||
                    (choice.channel == ColourChannel::Visible && m_settings.overlayVIS) ||
                    (choice.channel == ColourChannel::WaterVapour && m_settings.overlayWV);
    if (!on || choice.overlayFile.isEmpty())
        return nullptr;
    auto mask = std::make_unique<imaging::OverlayMask>();
    // A mask file that fails to load gives no mask rather than an empty one.
    if (!mask->load(choice.overlayFile))
        return nullptr;
    return mask;
}

void GeoReceptionCore::pictureComplete(const receiver::FinishedPicture& finished) {
    // A picture of any other size is dropped without events, report or saving.
    if (finished.pixels.size() != static_cast<std::size_t>(receiver::kGeoPixels))
        return;
    const bool async = finished.text.name.isEmpty() || finished.text.name == kAsyncName;
    // The picture being shown is this one unless the poll was held up past its
    // end; then its own mask is loaded for it.
    const bool current = finished.pictureSerial == m_readingSerial;
    // ownOverlay lives to the end of the method, so the pointer handed to the events and the save
    // stays valid throughout.
    std::unique_ptr<imaging::OverlayMask> ownOverlay;
    const imaging::OverlayMask* overlay = nullptr;
    if (!async) {
        if (current)
            overlay = m_overlay.get();
        else if ((ownOverlay = overlayFor(finished.text.name, finished.pictureType)))
            overlay = ownOverlay.get();
    }
    const GeoPictureDone done{finished,
                              async ? kAsyncName : finished.text.name,
                              async ? kAsyncTitle : finished.text.title,
                              overlay,
                              current,
                              localMinuteOfDay(finished.startTimeMs)};
    // This picture's gap report replaces the previous one and is shown when the next wait begins.
    m_lastReport = finished.gaps.describe();
    ++m_completed;
    if (!m_lastReport.isEmpty())
        status(QStringLiteral("%1 %2").arg(done.name, m_lastReport));
    if (current)
        m_shownLine = finished.pictureType == static_cast<int>(receiver::GeoSatellite::Meteosat)
                          ? -1
                          : receiver::kGeoHeight;
    if (m_events.pictureFinished)
        m_events.pictureFinished(done);

    // The save mark belongs to the picture being read when it was set.
    const bool marked = m_saveMark && current;
    // The schedule is asked by picture name and local start minute, and only while autosave is on.
    const bool scheduled = m_autosave && shouldSave(m_schedule, done.name, done.startMinute);
    if (scheduled || marked) {
        status(QStringLiteral("Saving Image : ") + done.title);
        SaveRequest request;
        request.pixels = finished.pixels;
        request.name = done.name;
        request.title = done.title;
        request.satelliteType = finished.pictureType;
        // The mask is burnt into the saved file only when the settings ask for it.
        request.overlay = m_settings.autosaveOverlay ? overlay : nullptr;
        QString why;
        const QString path = savePicture(m_settings.saveDirectory, request, &why);
        // An empty path means the save failed, with why filled in.
        if (path.isEmpty()) {
            // Said in the bar, and kept there while the next picture is
            // awaited: a full or read-only disk must not lose pictures
            // unnoticed.
            const QString failure = QStringLiteral("not saved: ") + why;
            m_lastReport =
                m_lastReport.isEmpty() ? failure : m_lastReport + QStringLiteral(", ") + failure;
            status(QStringLiteral("Could not save %1: %2").arg(done.title, why));
            if (m_events.saveFailed)
                m_events.saveFailed(done, why);
        } else {
            m_lastSaved = path;
            if (m_events.pictureSaved)
                m_events.pictureSaved(done, path);
        }
    } else if (m_autosave && m_events.pictureSkipped) {
        m_events.pictureSkipped(done);
    }
    // The mark is spent on this picture, so the next one starts unmarked.
    if (marked)
        setSaveMark(false);
    if (m_events.pictureHandled)
        m_events.pictureHandled();
}

} // namespace reception
