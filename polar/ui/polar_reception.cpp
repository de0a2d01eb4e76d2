/*
 * Ties the window-free PolarReceptionCore to the polar windows and to the main window's host
 * callbacks. The constructor routes each core event to the live view, the host or the unattended
 * driver. startCommand and startUnattended open a new Polar document and pass its view to
 * StartReception, which wires the view and document to this object, starts the core and then the
 * kPollMs timer that drives Poll. StopReception, the closing of the document and the destruction
 * of the view or document all lead to ended, which undoes the window side.
 */
#include "polar_reception.h"

#include "halvex_noaa_doc.h"
#include "halvex_noaa_view.h"

#include "platform/calendar.h"
#include "platform/halvex_messages.h"
#include "platform/station_clock.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/message_box.h"
#include "receiver/sample_device.h"

namespace polar {

namespace {

// A QPointer, so instance() returns null once the controller is destroyed; each new controller
// replaces the last.
QPointer<CPolarReception> g_instance;

// The first CHalvexNOAAView showing the document, or null when there is none or no document was
// created.
CHalvexNOAAView* viewOf(platform::MdiFrame& frame, platform::Document* doc) {
    if (!doc)
        return nullptr;
    for (QWidget* w : frame.viewsOf(doc))
        if (auto* view = qobject_cast<CHalvexNOAAView*>(w))
            return view;
    return nullptr;
}

long long nowUtc() {
    return platform::stationClockSeconds();
}

} // namespace

CPolarReception::CPolarReception(QObject* parent) : QObject(parent) {
    g_instance = this;
    m_timer.setInterval(kPollMs);
    connect(&m_timer, &QTimer::timeout, this, &CPolarReception::Poll);
    PolarReceptionEvents events;
    // Each host callback is looked up when the event fires, not when it is wired, so a host set
    // later by setHost is still reached; unset callbacks are skipped.
    events.status = [this](const QString& text) {
        if (m_host.setStatus)
            m_host.setStatus(text);
    };
    events.buttons = [this](bool start, bool save) {
        if (m_host.setButtons)
            m_host.setButtons(start, save);
    };
    events.saveMarked = [this](bool marked) {
        if (m_host.setSaveMarked)
            m_host.setSaveMarked(marked);
    };
    events.lineStored = [this](int row) { lineStored(row); };
    events.readingStarted = [this] { readingStarted(); };
    events.pictureEnded = [this](bool stopping) { pictureEnded(stopping); };
    events.pictureSaved = [this](const QString& path) {
        if (m_scheduled)
            m_scheduled->pictureSaved(path);
        emit pictureSaved(path);
    };
    events.peak = [this](int peak) {
        if (m_levelWindow)
            m_levelWindow(peak);
    };
    events.noData = [this] { noData(); };
    events.releasePort = [this] {
        if (m_host.resumeGeo)
            m_host.resumeGeo();
    };
    m_core.setEvents(std::move(events));
}

// Events are cleared before the core stops, so nothing it reports while stopping calls back into a
// controller being destroyed.
CPolarReception::~CPolarReception() {
    m_timer.stop();
    m_core.setEvents({});
    m_core.stop();
}

CPolarReception* CPolarReception::instance() {
    return g_instance.data();
}

receiver::CReceiverLink* CPolarReception::link() {
    return m_core.running() ? m_core.decoder().link() : nullptr;
}

// A running link takes the name at once and nothing stays pending; otherwise the name waits in
// m_levelEntryName for StartReception, which clears it only after a successful start.
void CPolarReception::setLevelEntryName(const QString& name) {
    if (receiver::CReceiverLink* l = link()) {
        l->setLevelEntryName(name);
        m_levelEntryName.clear();
    } else {
        m_levelEntryName = name;
    }
}

bool CPolarReception::startCommandEnabled() const {
    if (m_core.running())
        return false;
    return !(m_host.geoOnSamePort && m_host.geoOnSamePort());
}

bool CPolarReception::startCommand() {
    if (!startCommandEnabled())
        return false;
    auto* frame = platform::MdiFrame::instance();
    if (!frame)
        return false;
    // A manual start drops any earlier unattended scheduler, driver and automatic source, so Poll
    // skips its schedule part.
    m_settings.decoder.autosave = false;
    m_settings.decoder.parameters.levelName.clear();
    m_scheduled.reset();
    m_scheduler.reset();
    m_autoOptions = nullptr;
    const platform::DocumentTemplate* polar = frame->templateNamed(QStringLiteral("Polar"));
    CHalvexNOAAView* live = viewOf(*frame, frame->newDocument(polar));
    if (!live)
        return false;
    StartReception(live);
    return m_core.running();
}

bool CPolarReception::startUnattended(PolarMode mode, std::vector<PolarScheduleEntry> entries,
                                      std::function<std::optional<AutoOptions>()> autoOptions,
                                      ScheduledReceptionOptions options) {
    // mode() reports Manual only when there is no scheduler, which is the startCommand case, so
    // Manual is refused here.
    if (m_core.running() || mode == PolarMode::Manual)
        return false;
    auto* frame = platform::MdiFrame::instance();
    if (!frame)
        return false;
    const platform::DocumentTemplate* polar = frame->templateNamed(QStringLiteral("Polar"));
    CHalvexNOAAView* live = viewOf(*frame, frame->newDocument(polar));
    if (!live)
        return false;
    m_settings.decoder.autosave = true;
    m_settings.decoder.parameters.levelName.clear();
    m_scheduler = std::make_unique<PolarScheduler>(mode);
    m_scheduler->setEntries(std::move(entries));
    m_autoOptions = std::move(autoOptions);
    // m_scheduled is declared after m_scheduler, so on destruction the driver goes before the
    // scheduler it refers to.
    m_scheduled = std::make_unique<ScheduledPolarReception>(m_core, live->document()->picture(),
                                                            *m_scheduler);
    options.base = m_settings.decoder.parameters;
    options.saveDirectory = m_settings.saveDirectory;
    m_scheduled->setOptions(std::move(options));
    ScheduledReceptionHooks hooks;
    hooks.geoOnSharedPort = [this] { return m_host.geoOnSamePort && m_host.geoOnSamePort(); };
    hooks.geoStartupDone = [this] { return m_host.geoStartupDone && m_host.geoStartupDone(); };
    hooks.suspendGeo = [this] {
        if (m_host.suspendGeo)
            m_host.suspendGeo();
    };
    hooks.resumeGeo = [this] {
        if (m_host.resumeGeo)
            m_host.resumeGeo();
    };
    hooks.status = [this](const QString& text) {
        if (m_host.setStatus)
            m_host.setStatus(text);
    };
    hooks.started = [this](const PolarScheduleEntry& pass) {
        if (m_host.passStarted)
            m_host.passStarted(pass);
        if (m_liveView) {
            CHalvexNOAADoc* doc = m_liveView->document();
            doc->retitle();
            doc->updateAllViews();
        }
    };
    m_scheduled->setHooks(std::move(hooks));
    // Zeroed so the first automatic Poll (0 % 20 == 0) asks the automatic source at once.
    m_ticks = 0;
    StartReception(live);
    return m_core.running();
}

void CPolarReception::StartReception(CHalvexNOAAView* liveView) {
    if (m_core.running() || !liveView)
        return;
    CHalvexNOAADoc* doc = liveView->document();
    m_liveView = liveView;
    // The picture lives in the document: whichever goes first ends the reception.
    connect(liveView, &QObject::destroyed, this, &CPolarReception::liveViewGone,
            Qt::UniqueConnection);
    connect(doc, &QObject::destroyed, this, &CPolarReception::liveViewGone, Qt::UniqueConnection);
    connect(doc, &platform::Document::closing, this, &CPolarReception::documentClosing,
            Qt::UniqueConnection);
    if (m_host.showStatusBar)
        m_host.showStatusBar(true);
    // The receiving flags are set before the core starts, and they are rolled back together with
    // the status bar if it fails to start.
    liveView->setReceiving(true);
    doc->setReceiving(true);
    doc->setNewForReception(false);
    m_core.setWatchingLevel(static_cast<bool>(m_levelWindow));
    // A copy, so the pending level entry name goes to this start without changing the stored
    // settings.
    PolarReceptionSettings settings = m_settings;
    settings.decoder.link.levelEntryName = m_levelEntryName;
    if (!m_core.start(settings, &doc->picture())) {
        liveView->setReceiving(false);
        doc->setReceiving(false);
        if (m_host.showStatusBar)
            m_host.showStatusBar(false);
        return;
    }
    // Cleared only on success; after a failed start the name stays pending for the next one.
    m_levelEntryName.clear();
    // Titled "New Image" until the first line gives the picture its time.
    doc->picture().setNamePrefix(QStringLiteral("New Image"));
    doc->setTitle(QStringLiteral("New Image"));
    doc->updateAllViews();
    // The reception window starts on the whole line; at the picture's start and
    // end it shows the half of channel A.
    liveView->setZoom(0);
    liveView->setShownHalf(kNoaaHalfWidth);
    if (doc->picture().ascending())
        liveView->scrollToBottom();
    if (m_host.setRunning)
        m_host.setRunning(true);
    m_timer.start();
    emit runningChanged(true);
}

void CPolarReception::StopReception() {
    // m_stopping blocks re-entry while the core stops, in case its events or the closing windows
    // call back here, so ended runs once per stop.
    if (!m_core.running() || m_stopping)
        return;
    m_stopping = true;
    m_timer.stop();
    m_core.stop();
    ended();
    m_stopping = false;
}

// Only the window side; it never stops the core, so StopReception stops it first and liveViewGone
// abandons it.
void CPolarReception::ended() {
    m_timer.stop();
    if (m_host.showStatusBar)
        m_host.showStatusBar(false);
    if (m_host.setRunning)
        m_host.setRunning(false);
    if (m_liveView) {
        m_liveView->setReceiving(false);
        if (CHalvexNOAADoc* doc = m_liveView->document())
            doc->setReceiving(false);
    }
    emit runningChanged(false);
}

void CPolarReception::noData() {
    ended();
    QWidget* parent = m_dialogParent ? m_dialogParent.data() : platform::MdiFrame::instance();
    platform::showMessage(
        parent, halvex::msg::noDataTable(receiver::sourceOpenFault(receiver::LinkRole::Polar)),
        halvex::msg::kNoDataPresent);
}

void CPolarReception::documentClosing() {
    if (!m_core.running() || !m_liveView)
        return;
    CHalvexNOAADoc* doc = m_liveView->document();
    // Ended as Cancel ends it: an autosave reception, or a picture marked for
    // saving, is saved here; any other picture worth saving is left modified so
    // that the closing window offers it.
    StopReception();
    if (!m_core.saved() && m_core.lineCount() > PolarReceptionCore::kMinSavedLines)
        doc->setModified(true);
}

void CPolarReception::liveViewGone() {
    // Read before abandon so that ended runs only for a reception that was running; this slot is
    // connected to both the view's and the document's destruction.
    const bool wasRunning = m_core.running();
    m_liveView = nullptr;
    m_core.abandon();
    if (wasRunning)
        ended();
}

void CPolarReception::StartNow() {
    m_core.startNow(nowUtc());
}

void CPolarReception::ToggleSaveMark() {
    m_core.toggleSaveMark();
}

void CPolarReception::Poll() {
    // The core is polled on every tick; the schedule part runs only for an unattended reception
    // that is still running.
    const long long now = nowUtc();
    m_core.poll(now);
    if (!m_scheduled || !m_core.running())
        return;
    // The automatic schedule is asked for its next pass every 5 s; when its
    // tracking window has gone, no more passes are offered.
    if (m_scheduler->automatic() && m_ticks++ % 20 == 0 && m_autoOptions) {
        if (const std::optional<AutoOptions> options = m_autoOptions()) {
            // Pass times are handed to SkorvalGetNextPass in the calendar's 32-bit wire form.
            const auto entry = chooseNextPass(*options, now, [](int slot, long long t, double el) {
                return SkorvalGetNextPass(slot, platform::calendar::toWire32(t), el, 1);
            });
            // A pass is offered only while the core is in AutosaveWaiting; otherwise the source is
            // asked again 5 s later.
            if (entry && m_core.state() == PolarState::AutosaveWaiting)
                m_scheduled->offer(*entry, m_settings.displayLocalTime);
        } else {
            // No options means the source is gone; it is dropped and never asked again.
            m_autoOptions = nullptr;
        }
    }
    m_scheduled->tick(now);
}

void CPolarReception::AttachLevelWindow(std::function<void(int)> showPeak) {
    // Attaching turns the core's level watching on and detaching turns it off; StartReception also
    // sets it from whether m_levelWindow is set.
    m_levelWindow = std::move(showPeak);
    m_core.setWatchingLevel(true);
}

void CPolarReception::DetachLevelWindow() {
    m_levelWindow = nullptr;
    m_core.setWatchingLevel(false);
}

void CPolarReception::lineStored(int row) {
    if (m_liveView)
        m_liveView->updateRow(row);
}

void CPolarReception::readingStarted() {
    if (!m_liveView)
        return;
    CHalvexNOAADoc* doc = m_liveView->document();
    doc->retitle();
    // The shown half moves to channel A only at zoom 0, so a zoomed view is left where the user
    // put it.
    if (m_liveView->zoom() == 0)
        m_liveView->setShownHalf(channelAHalf(doc->picture().ascending()));
}

void CPolarReception::pictureEnded(bool) {
    if (!m_liveView)
        return;
    CHalvexNOAADoc* doc = m_liveView->document();
    doc->retitle();
    if (m_liveView->zoom() == 0)
        m_liveView->setShownHalf(channelAHalf(doc->picture().ascending()));
    // The finished picture's histogram is announced through the document's signal.
    emit doc->histogramChanged();
}

} // namespace polar
