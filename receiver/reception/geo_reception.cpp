/*
 * Runs a geostationary reception from the GUI thread: StartReception builds the worker's settings
 * from m_settings and starts a GeoWorker, and a timer then calls Poll, which reads the worker's
 * published outputs. Poll handles worker failures, shows outages and the level meter, takes
 * finished pictures whole into the live document (pictureComplete), follows state changes for the
 * status bar and buttons, and draws newly published lines (drawNewLines). pictureComplete feeds
 * the sequence slots, moves the picture to the optional "Last Image" view and saves it when the
 * autosave schedule or the save mark asks. StopReception stops the timer before the worker, so no
 * Poll runs against a stopping worker. m_lastState, m_readingSerial, m_displayedLine and the
 * overlay tie these steps together.
 */
#include "geo_reception.h"

#include "channel_schedule.h"
#include "colour_reception.h"
#include "picture_saver.h"

#include "imaging/halvex_view.h"
#include "imaging/overlay_mask.h"
#include "platform/halvex_messages.h"
#include "platform/mdi_frame.h"
#include "platform/message_box.h"
#include "receiver/document/halvex_doc.h"
#include "receiver/sample_device.h"

#include <QDateTime>

#include <cstring>
#include <utility>

namespace reception {

using receiver::GeoState;

namespace {

// A QPointer, so instance() returns null once the object is destroyed; each construction replaces
// it with the newest object.
QPointer<CGeoReception> g_instance;

// Returns the first CHalvexView among the frame's views of doc, or null when doc is null (for
// example when newDocument failed) or none of its views is one.
CHalvexView* viewOf(platform::MdiFrame& frame, platform::Document* doc) {
    if (!doc)
        return nullptr;
    for (QWidget* w : frame.viewsOf(doc))
        if (auto* view = qobject_cast<CHalvexView*>(w))
            return view;
    return nullptr;
}

// Minutes after local midnight of a time in ms since the epoch.
int localMinuteOfDay(long long msSinceEpoch) {
    // For example, a moment at 14:37 local time gives 14 * 60 + 37 = 877.
    const QTime t = QDateTime::fromMSecsSinceEpoch(msSinceEpoch).time();
    return t.hour() * 60 + t.minute();
}

// The name the worker gives an unsynchronized picture; pictureComplete also uses it for a finished
// picture that has no name.
const QString kAsyncName = QStringLiteral("ASYNC");

} // namespace

// The timer is only configured here; StartReception starts it, and every tick calls Poll.
CGeoReception::CGeoReception(QObject* parent) : QObject(parent) {
    g_instance = this;
    m_timer.setInterval(kPollMs);
    connect(&m_timer, &QTimer::timeout, this, &CGeoReception::Poll);
}

// The timer is stopped first so that no Poll runs while the worker is being stopped.
CGeoReception::~CGeoReception() {
    m_timer.stop();
    if (m_worker)
        m_worker->stop();
}

CGeoReception* CGeoReception::instance() {
    return g_instance.data();
}

// Null whenever no reception runs, so callers such as setLevelEntryName and the level window
// methods fall back to keeping the value themselves.
receiver::CReceiverLink* CGeoReception::link() {
    return m_running && m_worker ? m_worker->link() : nullptr;
}

void CGeoReception::status(const QString& text) {
    if (m_host.setStatus)
        m_host.setStatus(text);
}

// The flags are kept as well as passed on, so the Suspended state can keep the save button as it
// was (m_saveAllowed).
void CGeoReception::buttons(bool start, bool save) {
    m_startAllowed = start;
    m_saveAllowed = save;
    if (m_host.setButtons)
        m_host.setButtons(start, save);
}

// A polar reception on the same port blocks the command unless that reception autosaves, in which
// case geostationary reception may use the time between its pictures.
bool CGeoReception::startCommandEnabled() const {
    if (m_running)
        return false;
    const bool polarHere = m_host.polarOnSamePort && m_host.polarOnSamePort();
    // Geostationary reception may fill the time between scheduled polar pictures.
    return !polarHere || (m_host.polarAutosave && m_host.polarAutosave());
}

// Asks first when the port is shared with polar reception, creates the live image window and, with
// dualGeoWindow, a "Last Image" window; zoom is 1 with bigGeoWindow, else 0. Returns false,
// starting nothing, when the frame or the live view cannot be had.
bool CGeoReception::startCommand(bool autosave) {
    if (m_running)
        return false;
    auto* frame = platform::MdiFrame::instance();
    if (!frame)
        return false;
    QWidget* parent = m_dialogParent ? m_dialogParent.data() : frame;
    if (m_host.polarOnSamePort && m_host.polarOnSamePort()) {
        platform::MessageBoxOptions options;
        options.buttons = QMessageBox::Ok | QMessageBox::Cancel;
        if (platform::showMessage(parent, halvex::msg::table(), halvex::msg::kSharedSerialPort,
                                  options) != QMessageBox::Ok)
            return false;
    }
    m_autosaveChoice = autosave;
    const platform::DocumentTemplate* image = frame->templateNamed(QStringLiteral("Image"));
    CHalvexView* live = viewOf(*frame, frame->newDocument(image));
    if (!live)
        return false;
    CHalvexView* last = nullptr;
    if (m_settings.dualGeoWindow) {
        platform::Document* lastDoc = frame->newDocument(image);
        if (lastDoc) {
            lastDoc->setTitle(QStringLiteral("Last Image"));
            last = viewOf(*frame, lastDoc);
            if (last)
                last->setZoom(m_settings.bigGeoWindow ? 1 : 0);
        }
    }
    live->setZoom(m_settings.bigGeoWindow ? 1 : 0);
    // StartReception comes first; StartAutosave only sets the schedule, and the last view is
    // attached once the reception runs.
    StartReception(live);
    StartAutosave(m_autosaveChoice);
    if (last)
        SetLastView(last);
    return true;
}

// Uses the layout of the picture the worker is reading, which may differ from the configured
// satellite; -1 without a worker.
int CGeoReception::lineBeforeFirst() const {
    if (!m_worker)
        return -1;
    const auto layout = static_cast<receiver::GeoSatellite>(
        m_worker->outputs().pictureType.load(std::memory_order_acquire));
    return receiver::GeoOutputs::lineBeforeFirst(layout);
}

// Ignored while running or without a view; closing the live view later stops the reception through
// liveViewGone.
void CGeoReception::StartReception(CHalvexView* liveView) {
    if (m_running || !liveView)
        return;
    m_liveView = liveView;
    liveView->document()->setLive(true);
    connect(liveView, &QObject::destroyed, this, &CGeoReception::liveViewGone,
            Qt::UniqueConnection);

    receiver::GeoWorkerSettings ws;
    ws.link.portIndex = m_settings.portIndex;
    ws.link.devicePath = m_settings.devicePath;
    ws.link.streamSpeed = m_settings.streamSpeed;
    ws.link.input = m_settings.input;
    ws.link.channelMode = m_settings.channelMode;
    // The channel schedule is read from its file afresh for each reception.
    ws.link.channelSchedule = ChannelSchedule::load().toBytes();
    ws.link.levelControl = m_settings.autoLevelSet;
    const auto sat = static_cast<std::size_t>(m_settings.satellite);
    // An out-of-range satellite index gives an empty level name.
    ws.link.levelName = sat < m_settings.levelNames.size() ? m_settings.levelNames[sat] : QString();
    // The stored entry name goes to the link once and is cleared here, so later changes reach the
    // running link instead (setLevelEntryName).
    ws.link.levelEntryName = std::exchange(m_levelEntryName, QString());
    ws.link.clock = [] { return QTime::currentTime(); };
    // The worker borrows or shares the port when polar reception is configured on the same port
    // index.
    ws.sharedPort = m_settings.polarPortIndex == m_settings.portIndex;
    ws.decoder.satellite = m_settings.satellite;
    ws.decoder.goes8Mode = m_settings.goes8Mode;
    ws.decoder.gmsSlipEnabled = m_settings.gmsSlipEnabled;
    ws.decoder.gmsSlipValue = m_settings.gmsSlipValue;

    m_worker = std::make_unique<receiver::GeoWorker>();
    m_running = true;
    m_lastState = GeoState::WaitingForTone;
    // Starts just before the first line of the configured satellite's layout, so drawNewLines
    // begins with that layout's first line.
    m_displayedLine = receiver::GeoOutputs::lineBeforeFirst(m_settings.satellite);
    m_saveMark = false;
    m_overlay.reset();
    m_overlayLoaded = false;
    status(QStringLiteral("Waiting for start tone"));
    if (m_host.showStatusBar)
        m_host.showStatusBar(true);
    buttons(true, false);
    if (m_host.setSaveMarked)
        m_host.setSaveMarked(false);
    if (m_host.setRunning)
        m_host.setRunning(true);
    m_worker->start(std::move(ws));
    // A level window attached before the start gets its meter switched on now that the link
    // exists.
    if (m_levelWindow && m_worker->link())
        m_worker->link()->levelControl().setMeterActive(true);
    m_timer.start();
    emit runningChanged(true);
}

// While running, the name goes straight to the link; otherwise it is kept for the next
// StartReception.
void CGeoReception::setLevelEntryName(const QString& name) {
    if (receiver::CReceiverLink* l = link()) {
        l->setLevelEntryName(name);
        m_levelEntryName.clear();
    } else {
        m_levelEntryName = name;
    }
}

// Decoder settings and a new input selection are handed to the running worker; the link takes the
// selection at its next SelectInput, which then sends even within the same minute.
void CGeoReception::applySettingsWhileRunning() {
    if (!m_running || !m_worker)
        return;
    receiver::GeoDecoderSettings decoder;
    decoder.satellite = m_settings.satellite;
    decoder.goes8Mode = m_settings.goes8Mode;
    decoder.gmsSlipEnabled = m_settings.gmsSlipEnabled;
    decoder.gmsSlipValue = m_settings.gmsSlipValue;
    receiver::LinkSelection selection;
    selection.input = m_settings.input;
    selection.channelMode = m_settings.channelMode;
    selection.channelSchedule = ChannelSchedule::load().toBytes();
    const auto sat = static_cast<std::size_t>(m_settings.satellite);
    selection.levelName =
        sat < m_settings.levelNames.size() ? m_settings.levelNames[sat] : QString();
    m_worker->changeSettings(decoder, std::move(selection));
}

// With autosave asked for but an empty schedule, the user is told and autosave stays off.
void CGeoReception::StartAutosave(bool on) {
    m_autosave = false;
    m_schedule.clear();
    if (!on)
        return;
    m_schedule = AutosaveSchedule::load();
    if (m_schedule.empty()) {
        QWidget* parent = m_dialogParent ? m_dialogParent.data() : platform::MdiFrame::instance();
        platform::showMessage(parent, halvex::msg::table(), halvex::msg::kNoScheduleEntries);
        return;
    }
    m_autosave = true;
}

// The destroyed connection clears the pointer, so pictureComplete never touches a closed "Last
// Image" window.
void CGeoReception::SetLastView(CHalvexView* view) {
    m_lastView = view;
    if (view)
        connect(view, &QObject::destroyed, this, [this] { m_lastView = nullptr; });
}

// Closing the live window ends the reception; the view pointer is cleared first so StopReception
// does not touch its document.
void CGeoReception::liveViewGone() {
    m_liveView = nullptr;
    StopReception();
}

// m_stopping makes a call that arrives during the stop return at once; m_running is cleared only
// after the worker has stopped.
void CGeoReception::StopReception() {
    if (!m_running || m_stopping)
        return;
    m_stopping = true;
    m_timer.stop();
    // Clears the running flag, wakes the worker and waits for it in 50 ms steps.
    if (m_worker)
        m_worker->stop();
    m_running = false;
    if (m_liveView)
        m_liveView->document()->setLive(false);
    if (m_lastView)
        m_lastView->document()->setLive(false);
    if (m_host.showStatusBar)
        m_host.showStatusBar(false);
    if (m_host.setRunning)
        m_host.setRunning(false);
    buttons(false, false);
    m_overlay.reset();
    m_overlayLoaded = false;
    m_lastState = GeoState::Ended;
    m_stopping = false;
    emit runningChanged(false);
}

// The reception is stopped before the message is shown; the message table is chosen with the fault
// the geostationary source recorded on opening.
void CGeoReception::stopWithMessage(int messageId) {
    StopReception();
    QWidget* parent = m_dialogParent ? m_dialogParent.data() : platform::MdiFrame::instance();
    platform::showMessage(
        parent,
        halvex::msg::noDataTable(receiver::sourceOpenFault(receiver::LinkRole::Geostationary)),
        messageId);
}

// Only while waiting for the tone or synchronizing; when the worker refuses, nothing changes.
void CGeoReception::StartNow() {
    if (!m_running || !m_worker)
        return;
    if (m_lastState != GeoState::WaitingForTone && m_lastState != GeoState::Synchronizing)
        return;
    // The worker reads in the configured satellite's layout from where it stands.
    if (!m_worker->outputs().startNow())
        return;
    // Drawing restarts before the first line of the layout the worker now reads in.
    m_displayedLine = lineBeforeFirst();
    status(QStringLiteral("Reading Image (Unsynchronized)"));
}

// Only while a picture is being read; pictureComplete clears the mark once the marked picture is
// handled.
void CGeoReception::ToggleSaveMark() {
    if (!m_running || m_lastState != GeoState::ReadingImage)
        return;
    m_saveMark = !m_saveMark;
    if (m_host.setSaveMarked)
        m_host.setSaveMarked(m_saveMark);
}

// Takes the first free of kSlots slots, keeping at most kMaxSlotPattern characters of the name as
// its pattern, and returns its index, or -1 when every slot is in use. A reception is started
// without autosave when none runs, except while a configuration is loading.
int CGeoReception::AddSequence(const QString& name, SequenceFeed feed) {
    for (int i = 0; i < kSlots; ++i) {
        Slot& slot = m_slots[static_cast<std::size_t>(i)];
        if (slot.inUse)
            continue;
        slot.inUse = true;
        slot.pattern = name.left(kMaxSlotPattern);
        slot.feed = std::move(feed);
        if (!m_running && !m_loadingConfiguration)
            startCommand(false);
        return i;
    }
    return -1;
}

// Indices out of range are ignored; resetting the slot to its defaults frees it.
void CGeoReception::RemoveSequence(int slot) {
    if (slot < 0 || slot >= kSlots)
        return;
    m_slots[static_cast<std::size_t>(slot)] = Slot{};
}

// The meter is switched on now when a reception runs, else by StartReception.
void CGeoReception::AttachLevelWindow(std::function<void(int)> showPeak) {
    m_levelWindow = std::move(showPeak);
    if (receiver::CReceiverLink* l = link())
        l->levelControl().setMeterActive(true);
}

void CGeoReception::DetachLevelWindow() {
    m_levelWindow = nullptr;
    if (receiver::CReceiverLink* l = link())
        l->levelControl().setMeterActive(false);
}

// Order matters: worker failures stop everything first; finished pictures are taken before the
// state is read, so each is compared with the serial of the picture the window was showing before
// readingStarted moves m_readingSerial on.
void CGeoReception::Poll() {
    if (!m_running || !m_worker)
        return;
    switch (m_worker->result()) {
    case receiver::GeoWorker::Result::NoData:
        stopWithMessage(halvex::msg::kNoDataPresent);
        return;
    case receiver::GeoWorker::Result::NoMemory:
        stopWithMessage(halvex::msg::kInsufficientMemory);
        return;
    default:
        break;
    }
    receiver::CReceiverLink* l = m_worker->link();
    // The port gave data once: an outage (a silent or unplugged interface) is
    // waited out, the worker reopening the port, and only shown meanwhile.
    showOutage(l && l->readFailuresInARow() > 0);
    if (m_levelWindow && l)
        m_levelWindow(l->levelControl().displayedPeak());
    // Finished pictures first, whole and in order, however long this thread was
    // held up: each is the worker's own copy with the name it was read under.
    for (const receiver::FinishedPicture& finished : m_worker->outputs().takeFinished())
        pictureComplete(finished);
    const int state = m_worker->outputs().state.load(std::memory_order_acquire);
    if (state != m_lastState)
        stateChanged(state);
    else if (state == GeoState::ReadingImage &&
             m_worker->outputs().pictureSerial() != m_readingSerial)
        readingStarted(); // a whole picture went by between two polls
    drawNewLines();
    // The reading text is not written over the outage text.
    if (m_lastState == GeoState::ReadingImage && !m_showingNoData)
        showReadingText();
}

// Flipping m_showingNoData lets showOutage pass its no-change check and rewrite the text for the
// current condition: when "No data" was shown, the flag becomes false and showOutage(true) writes
// it again.
void CGeoReception::reshowStatus() {
    if (!m_running)
        return;
    const bool noData = m_showingNoData;
    m_showingNoData = !noData;
    showOutage(noData);
}

// Acts only when the outage condition changes; on recovery, the text for the last known state is
// restored.
void CGeoReception::showOutage(bool noData) {
    if (noData == m_showingNoData)
        return;
    m_showingNoData = noData;
    if (noData) {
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
void CGeoReception::showReadingText() {
    // The bar is rewritten only when the description of the gaps has changed since it was last
    // shown, not on every poll.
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

// Draws the lines published since the last poll into the live document; a published last line
// outside -1 to kGeoHeight is ignored for this poll.
void CGeoReception::drawNewLines() {
    if (!m_liveView)
        return;
    CHalvexDoc* doc = m_liveView->document();
    if (!doc)
        return;
    const receiver::GeoOutputs& outputs = m_worker->outputs();
    const int last = outputs.lastLine.load(std::memory_order_acquire);
    if (last < -1 || last > receiver::kGeoHeight)
        return;
    const bool meteosat = outputs.pictureType.load(std::memory_order_acquire) ==
                          static_cast<int>(receiver::GeoSatellite::Meteosat);
    auto draw = [&](int n) {
        const int row = receiver::kGeoHeight - 1 - n;
        std::span<std::uint8_t> target = doc->picture().bufferRow(row);
        // A line the worker cannot supply is left undrawn.
        if (!outputs.copyLine(n, target))
            return;
        if (m_overlayLoaded && m_overlay)
            m_overlay->burnRow(target, n);
        m_liveView->updateLine(n);
    };
    // Meteosat pictures arrive from the bottom line up, the others from the top
    // down; a line is taken only once the worker has published it.
    if (meteosat) {
        while (m_displayedLine > 0 && m_displayedLine > last) {
            draw(--m_displayedLine);
            if (m_displayedLine == 0)
                m_displayedLine = -1;
        }
    } else {
        while (m_displayedLine < receiver::kGeoHeight - 1 && m_displayedLine < last) {
            draw(++m_displayedLine);
            if (m_displayedLine == receiver::kGeoHeight - 1)
                m_displayedLine = receiver::kGeoHeight;
        }
    }
}

void CGeoReception::stateChanged(int state) {
    m_lastState = state;
    // Finished pictures come whole through the worker's queue (Poll), not from
    // this change, which a stalled window may never see.
    switch (state) {
    case GeoState::WaitingForTone:
        // m_lastReport holds the previous picture's gaps and any save failure, kept in the bar
        // while the next tone is awaited.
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
        // Start is disabled while the save button stays as it was.
        buttons(false, m_saveAllowed);
        break;
    case GeoState::ReadingImage:
        readingStarted();
        break;
    default:
        break;
    }
}

// Records the serial of the picture now being read, which Poll uses to notice a whole picture
// passing between two polls and pictureComplete uses to tell the current picture from one finished
// earlier.
void CGeoReception::readingStarted() {
    const receiver::PictureText text = m_worker->outputs().pictureText();
    m_readingSerial = m_worker->outputs().pictureSerial();
    m_gapsShown.clear();
    m_pictureName = text.name;
    m_pictureTitle = text.title;
    m_pictureType = m_worker->outputs().pictureType.load(std::memory_order_acquire);
    CHalvexDoc* doc = m_liveView ? m_liveView->document() : nullptr;
    // Unsynchronized pictures get no overlay and a grey palette.
    if (text.name == kAsyncName) {
        m_overlay.reset();
        m_overlayLoaded = false;
        if (m_pictureTitle.isEmpty())
            m_pictureTitle = QStringLiteral("Unsynchronized Image");
        if (m_liveView)
            m_liveView->colours().resetToGrey();
        if (doc)
            doc->setTitle(QStringLiteral("Unsynchronized Image"));
        m_displayedLine = lineBeforeFirst();
    } else {
        status(QStringLiteral("Reading image : ") + text.title);
        applyColourReception(text.name, m_pictureType);
        m_displayedLine = lineBeforeFirst();
        if (doc) {
            doc->setTitle(text.title);
            // The overlay flag is 1 only when applyColourReception loaded both the mask and its
            // palette.
            doc->SetPictureInfo(text.name.toStdString(), m_overlayLoaded ? 1 : 0, m_pictureType,
                                text.title.toStdString());
        }
    }
    // Start is disabled and save enabled, and any save mark from the previous picture is dropped.
    buttons(false, true);
    m_saveMark = false;
    if (m_host.setSaveMarked)
        m_host.setSaveMarked(false);
}

// The colour choice for the picture picks one of three channels' overlay switch and palette;
// ColourChannel::None leaves the overlay off, and the view falls back to grey when nothing was
// loaded.
void CGeoReception::applyColourReception(const QString& name, int satelliteType) {
    m_overlay.reset();
    m_overlayLoaded = false;
    const ColourChoice choice = colourChoiceFor(name, satelliteType);
    bool on = false;
    QString palette;
    switch (choice.channel) {
    case ColourChannel::Infrared:
        on = m_settings.overlayIR;
        palette = m_settings.paletteIR;
        break;
    case ColourChannel::Visible:
        on = m_settings.overlayVIS;
        palette = m_settings.paletteVIS;
        break;
    case ColourChannel::WaterVapour:
        on = m_settings.overlayWV;
        palette = m_settings.paletteWV;
        break;
    case ColourChannel::None:
        break;
    }
    if (on && !choice.overlayFile.isEmpty()) {
        auto mask = std::make_unique<imaging::OverlayMask>();
        // A mask without its palette would show land as a brighter picture: both
        // or neither.
        if (mask->load(choice.overlayFile) && m_liveView &&
            m_liveView->colours().loadPalette(palette)) {
            m_overlay = std::move(mask);
            m_overlayLoaded = true;
        }
    }
    if (!m_overlayLoaded && m_liveView)
        m_liveView->colours().resetToGrey();
}

// The same choice as applyColourReception, but only the mask and without touching the view's
// palette; used for a picture finished after the window had moved on to the next.
std::unique_ptr<imaging::OverlayMask> CGeoReception::overlayFor(const QString& name,
                                                                int satelliteType) const {
    const ColourChoice choice = colourChoiceFor(name, satelliteType);
    const bool on = (choice.channel == ColourChannel::Infrared && m_settings.overlayIR) ||
                    (choice.channel == ColourChannel::Visible && m_settings.overlayVIS) ||
                    (choice.channel == ColourChannel::WaterVapour && m_settings.overlayWV);
    if (!on || choice.overlayFile.isEmpty())
        return nullptr;
    auto mask = std::make_unique<imaging::OverlayMask>();
    if (!mask->load(choice.overlayFile))
        return nullptr;
    return mask;
}

void CGeoReception::pictureComplete(const receiver::FinishedPicture& finished) {
    CHalvexDoc* live = m_liveView ? m_liveView->document() : nullptr;
    // A picture of any other size than kGeoPixels is dropped.
    if (!live || finished.pixels.size() != static_cast<std::size_t>(receiver::kGeoPixels))
        return;
    const bool async = finished.text.name.isEmpty() || finished.text.name == kAsyncName;
    const QString name = async ? kAsyncName : finished.text.name;
    const QString title = async ? QStringLiteral("Unsynchronized Image") : finished.text.title;
    const int type = finished.pictureType;
    // The picture being shown is this one unless the window was held up past its
    // end; then its own overlay is loaded for it.
    const bool current = finished.pictureSerial == m_readingSerial;
    std::unique_ptr<imaging::OverlayMask> ownOverlay;
    imaging::OverlayMask* overlay = nullptr;
    // Unsynchronized pictures never get an overlay.
    if (!async) {
        if (current && m_overlayLoaded)
            overlay = m_overlay.get();
        else if (!current && (ownOverlay = overlayFor(name, type)))
            overlay = ownOverlay.get();
    }

    // The live document takes the finished picture whole: lines the window had
    // not drawn yet, or drew from the next picture, are its own again.
    live->SetPictureInfo(name.toStdString(), overlay ? 1 : 0, type, title.toStdString());
    live->setTitle(title);
    for (int n = 0; n < receiver::kGeoHeight; ++n) {
        const int row = receiver::kGeoHeight - 1 - n;
        std::span<std::uint8_t> target = live->picture().bufferRow(row);
        // The finished pixels are laid out in document row order, so row r of the buffer is copied
        // to row r of the document, and the overlay is burnt by line number n.
        std::memcpy(target.data(),
                    finished.pixels.data() + static_cast<std::ptrdiff_t>(row) * receiver::kGeoWidth,
                    receiver::kGeoWidth);
        if (overlay)
            overlay->burnRow(target, n);
    }
    // Its lines the window had yet to draw are all in the document now.
    if (current)
        m_displayedLine =
            type == static_cast<int>(receiver::GeoSatellite::Meteosat) ? -1 : receiver::kGeoHeight;
    m_lastReport = finished.gaps.describe();
    // The start minute decides both the slot feeds and the autosave schedule.
    const int startMinute = localMinuteOfDay(finished.startTimeMs);
    ++m_completed;
    if (!m_lastReport.isEmpty())
        status(QStringLiteral("%1 %2").arg(name, m_lastReport));

    for (Slot& slot : m_slots) {
        if (!slot.inUse || !slot.feed.addPicture)
            continue;
        // A slot with a minute test takes the picture when it wants the start minute or the one
        // after, wrapping at ChannelSchedule::kMinutes; otherwise the name must begin with the
        // slot's pattern, in any case.
        const bool wanted =
            slot.feed.wantsMinute
                ? slot.feed.wantsMinute(startMinute) ||
                      slot.feed.wantsMinute((startMinute + 1) % ChannelSchedule::kMinutes)
                : name.startsWith(slot.pattern, Qt::CaseInsensitive);
        if (!wanted)
            continue;
        status(QStringLiteral("Saving Image : %1").arg(name));
        slot.feed.addPicture(*live);
    }

    // The slots have been fed already; the live picture is then copied, with its palette, to the
    // "Last Image" window, and the live window is cleared to a grey "New Image".
    if (m_lastView) {
        CHalvexDoc* last = m_lastView->document();
        const geodoc::GeoPicture& p = live->picture();
        last->SetPictureInfo(p.name(), p.overlayFlag(), p.satelliteType(), p.title());
        last->setTitle(live->title());
        std::memcpy(last->GetBits(), live->GetBits(), receiver::kGeoPixels);
        live->setTitle(QStringLiteral("New Image"));
        live->picture().clearPixels();
        live->MakeHistogram();
        last->MakeHistogram();
        m_lastView->colours().copyTable(m_liveView->colours().table());
        m_liveView->colours().resetToGrey();
        last->updateAllViews();
    }

    // The save mark belongs to the picture being read when it was set.
    const bool marked = m_saveMark && current;
    // The request copies finished.pixels, so clearing the live document above has no effect on
    // what is saved.
    if ((m_autosave && shouldSave(m_schedule, name, startMinute)) || marked) {
        status(QStringLiteral("Saving Image : ") + title);
        SaveRequest request;
        request.pixels = finished.pixels;
        request.name = name;
        request.title = title;
        request.satelliteType = type;
        // The overlay is burnt into the saved file only with autosaveOverlay set.
        request.overlay = overlay && m_settings.autosaveOverlay ? overlay : nullptr;
        QString why;
        const QString path = savePicture(m_settings.saveDirectory, request, &why);
        if (!path.isEmpty()) {
            m_lastSaved = path;
        } else {
            // Said in the bar, and kept there while the next picture is awaited:
            // a full or read-only disk must not lose pictures unnoticed.
            const QString failure = QStringLiteral("not saved: ") + why;
            m_lastReport =
                m_lastReport.isEmpty() ? failure : m_lastReport + QStringLiteral(", ") + failure;
            status(QStringLiteral("Could not save %1: %2").arg(title, why));
        }
    }
    // The mark is cleared only when it was used for this picture.
    if (marked) {
        m_saveMark = false;
        if (m_host.setSaveMarked)
            m_host.setSaveMarked(false);
    }
    live->updateAllViews();
    emit pictureCompleted();
}

} // namespace reception
