/*
 * Runs the program's single tracking service, created on first use and parented to the
 * application, which owns the clock, its thread and the table of registered views. Views register
 * for clock ids; the first registration starts a clock thread whose cycles are posted through the
 * mailbox and handled by deliver on the user-interface thread, which passes ticks to the views and
 * the Time dialog. Mode switches, location changes and a detected setting of the computer's clock
 * go through tickAll, which asks the clock which views are due and calls onTick on each. Views and
 * dialogs are held by QPointer, so one that has been deleted reads as null.
 */
#include "tracking_service.h"

#include "location_dialogs.h"
#include "schedule_dialog.h"
#include "time_dialog.h"
#include "track_doc.h"
#include "track_view.h"
#include "tracking_commands.h"
#include "tracking_host.h"

#include "platform/station_dir.h"
#include "platform/ui/mdi_frame.h"
#include "skorval/include/skorval.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>

namespace tracking {

namespace {
// Drift between the wall clock and the steady clock larger than this counts as the computer's
// clock having been set.
constexpr qint64 kClockJumpMs = 2000;
} // namespace

TrackingService& TrackingService::instance() {
    // If the service has been deleted, the QPointer reads null and a new service is made instead
    // of returning a dangling reference.
    static QPointer<TrackingService> service;
    if (!service) {
        service = new TrackingService;
        // Goes with the application, after every window.
        service->setParent(QCoreApplication::instance());
    }
    return *service;
}

TrackingService::TrackingService(TimeSource computerClock) : m_clock(std::move(computerClock)) {
    watchComputerClock();
}

TrackingService::~TrackingService() {
    // The thread is stopped before any member it works with is destroyed.
    if (m_thread)
        m_thread->stop();
    // Deleting a null pointer does nothing, so a dialog that has already gone is harmless here.
    delete m_timeDialog.data();
    delete m_setLocation.data();
}

TimeDialog* TrackingService::timeDialog() const {
    return m_timeDialog.data();
}

SetUserLocationDialog* TrackingService::setUserLocationDialog() const {
    return m_setLocation.data();
}

void TrackingService::watchComputerClock() {
    m_steady.start();
    // Wall time minus steady elapsed time stays constant while nobody sets the clock: if the clock
    // is set 60 s ahead, the offset grows by 60000, which is more than 2000, so the maps are
    // rebuilt; a few milliseconds of drift are ignored.
    m_wallOffsetMs = QDateTime::currentMSecsSinceEpoch() - m_steady.elapsed();
    m_clockWatch.setInterval(1000);
    connect(&m_clockWatch, &QTimer::timeout, this, [this] {
        const qint64 offset = QDateTime::currentMSecsSinceEpoch() - m_steady.elapsed();
        if (std::abs(offset - m_wallOffsetMs) > kClockJumpMs) {
            m_wallOffsetMs = offset;
            computerClockChanged();
        }
    });
    m_clockWatch.start();
}

int TrackingService::registerView(CTrackView* view) {
    const int id = m_clock.registerView();
    // Stored by QPointer, so lookups of a destroyed view give null.
    m_views.insert(id, view);
    if (!m_thread) {
        // The thread only posts; the cycle's messages are handled here.
        m_thread = std::make_unique<ClockThread>(m_clock, [this](const TrackingClock::Cycle& c) {
            // The cycle is copied into the posted call, so it outlives the thread's own copy until
            // deliver runs.
            m_mailbox.post([this, c] { deliver(c); });
        });
    }
    return id;
}

void TrackingService::unregisterView(int id) {
    m_views.remove(id);
    // A true answer from the clock stops and drops the thread; the next registerView starts a
    // fresh one.
    if (m_clock.unregisterView(id) && m_thread) {
        m_thread->stop();
        m_thread.reset();
    }
}

void TrackingService::viewDrawn(int id) {
    // Clears this view's pending tick so the clock may send it another.
    m_clock.clearTickPending(id);
}

QList<CTrackView*> TrackingService::views() const {
    QList<CTrackView*> out;
    for (const QPointer<CTrackView>& v : m_views) {
        if (v)
            out << v.data();
    }
    return out;
}

void TrackingService::setDesignatedView(CTrackView* view) {
    m_clock.setDesignatedView(view ? view->clockId() : -1);
}

void TrackingService::deliver(const TrackingClock::Cycle& cycle) {
    if (cycle.checkView >= 0) {
        // An unknown id gives a null pointer, so no signal is sent.
        if (CTrackView* v = m_views.value(cycle.checkView))
            emit checkDue(v);
    }
    if (cycle.paused && m_timeDialog)
        m_timeDialog->paused();
    if (cycle.tick) {
        for (int id : cycle.tickViews) {
            if (CTrackView* v = m_views.value(id))
                v->onTick(false, *cycle.tick);
            else
                m_clock.clearTickPending(id);
        }
        // The Time dialog shows the tick even when no view took it.
        if (m_timeDialog)
            m_timeDialog->showTime(*cycle.tick);
    }
}

void TrackingService::tickAll(bool rebuild, std::int64_t time) {
    // The clock picks the due ids; ids without a live view are skipped, and their pending flags
    // are not cleared here.
    for (int id : m_clock.takeViewsForTick(rebuild)) {
        if (CTrackView* v = m_views.value(id))
            v->onTick(rebuild, time);
    }
}

void TrackingService::rebuildAllViews() {
    tickAll(true, m_clock.time());
}

void TrackingService::elementsChanged() {
    // The list is copied from views() first, so only live views are called.
    for (CTrackView* v : views())
        v->onElementsChanged();
}

void TrackingService::computerClockChanged() {
    // The library is told of the new time; only in real-time mode does the tracking clock jump to
    // the computer's time, but every map is rebuilt either way.
    SkorvalNewTime();
    if (m_clock.isRealTime())
        m_clock.setTime(m_clock.computerTime());
    rebuildAllViews();
}

void TrackingService::setFast(bool on) {
    // A false answer from the clock changes nothing and emits no signal.
    if (!m_clock.setFast(on))
        return;
    // Any change of fast mode also turns the library's slip off; on leaving fast mode, the views
    // are rebuilt at the clock's time.
    SkorvalSetSlip(0);
    if (!on) {
        tickAll(true, m_clock.time());
        if (m_timeDialog)
            m_timeDialog->showTime(m_clock.time());
    }
    emit modeChanged();
}

void TrackingService::setSlip(bool on) {
    if (!m_clock.setSlip(on))
        return;
    SkorvalSetSlip(on ? 1 : 0);
    if (!on) {
        tickAll(true, m_clock.time());
        if (m_timeDialog)
            m_timeDialog->showTime(m_clock.time());
    } else {
        // Every view shows the stopped time, so that the countdowns read "Unknown".
        tickAll(false, m_clock.time());
    }
    emit modeChanged();
}

void TrackingService::stepShownTime(StepUnit unit, int direction) {
    // Stepping works only in slip mode; in any other mode the call is ignored.
    if (m_clock.mode() != ClockMode::Slip)
        return;
    // Steps start from the dialog's shown time, so repeated steps add up; without the dialog they
    // start from the clock's time, and the clock itself is never moved.
    const std::int64_t from = m_timeDialog ? m_timeDialog->shownTime() : m_clock.time();
    const std::int64_t shown = stepTime(from, unit, direction, trackingHost().localTime());
    if (m_timeDialog)
        m_timeDialog->showTime(shown);
    tickAll(false, shown);
}

void TrackingService::toggleTimeDialog() {
    // Made on the first toggle, still hidden, so this first call shows it; each later call flips
    // its visibility.
    if (!m_timeDialog) {
        m_timeDialog = new TimeDialog(*this, trackingHost().dialogParent());
        m_timeDialog->showTime(m_clock.time());
    }
    m_timeDialog->setVisible(!m_timeDialog->isVisible());
}

void TrackingService::applyLocationBook(const LocationBook& book) {
    trackingHost().setLocationBook(book);
    const Location& here = book.currentLocation();
    // Only the current entry's latitude and west longitude reach the library.
    SkorvalSetUserLocation(here.latitudeDeg, here.westLongitudeDeg);
    rebuildAllViews();
}

void TrackingService::openUserPositions() {
    UserLocationDialog dialog(trackingHost().locationBook(), trackingHost().dialogParent());
    if (dialog.exec() != QDialog::Accepted)
        return;
    LocationBook book = trackingHost().locationBook();
    const LocationBook edited = dialog.book();
    // Only the first kUserLocationCount entries come back from the dialog; current and locationSet
    // stay as stored unless an entry is selected below.
    for (int k = 0; k < kUserLocationCount; ++k)
        book.entries[k] = edited.entries[k];
    // When options are asked for, the edits are saved without changing the current entry, and Set
    // User Location opens instead.
    if (dialog.optionsRequested()) {
        trackingHost().setLocationBook(book);
        openSetUserLocation();
        return;
    }
    // A negative selection means none: the edits are saved, with no library update or rebuild.
    if (dialog.selectedEntry() >= 0) {
        book.current = dialog.selectedEntry();
        applyLocationBook(book);
    } else {
        trackingHost().setLocationBook(book);
    }
}

void TrackingService::openSetUserLocation() {
    // Cleared so that a queued ask does not open the dialog a second time.
    m_askQueued = false;
    // Only one non-modal dialog exists; a second request brings it to the front.
    if (m_setLocation) {
        m_setLocation->raise();
        m_setLocation->activateWindow();
        return;
    }
    const QString places = platform::StationDir::filePath(QStringLiteral("LOCLIST.TXT"));
    m_setLocation = new SetUserLocationDialog(trackingHost().locationBook(), places,
                                              trackingHost().dialogParent());
    // The dialog deletes itself on close and the QPointer turns null, so the next request builds a
    // new one.
    m_setLocation->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_setLocation, &SetUserLocationDialog::locationChosen, this,
            [this](const Location& chosen) {
                LocationBook book = trackingHost().locationBook();
                // The chosen place always replaces entry 0 and becomes current, and the location
                // counts as set from then on.
                book.entries[0] = chosen;
                book.current = 0;
                book.locationSet = true;
                applyLocationBook(book);
            });
    m_setLocation->show();
}

void TrackingService::askForLocationIfUnset() {
    // Asks at most once: not when a location is set, the dialog is open or an ask is already
    // queued.
    if (trackingHost().locationBook().locationSet || m_setLocation || m_askQueued)
        return;
    // Not from inside a view's painting: the dialog opens once the drawing is done.
    m_askQueued = true;
    // The zero-delay timer runs after the current event; the check is repeated because the
    // location may have been set meanwhile.
    QTimer::singleShot(0, this, [this] {
        if (m_askQueued && !trackingHost().locationBook().locationSet)
            openSetUserLocation();
        m_askQueued = false;
    });
}

void TrackingService::mapClicked(MapPosition position, bool doubleClick) {
    // While Set User Location is open, every click, single or double, only fills in its position.
    if (m_setLocation) {
        m_setLocation->setPosition(position.latitudeDeg, position.westLongitudeDeg);
        return;
    }
    if (!doubleClick)
        return;
    NewUserLocationDialog dialog(trackingHost().locationBook(), position,
                                 trackingHost().dialogParent());
    if (dialog.exec() == QDialog::Accepted) {
        LocationBook book = trackingHost().locationBook();
        const int entry = dialog.selectedEntry();
        // The dialog's chosen entry takes the clicked location and becomes current.
        book.entries[entry] = dialog.location();
        book.current = entry;
        applyLocationBook(book);
    } else if (dialog.locationsRequested()) {
        openUserPositions();
    }
}

void TrackingService::openSchedule(ScheduleKind kind,
                                   const std::array<std::string, 6>& satellites) {
    TrackingHost& host = trackingHost();
    ScheduleRequest request;
    request.kind = kind;
    request.localTime = host.localTime();
    request.locationName = host.locationBook().currentLocation().name;
    if (kind == ScheduleKind::Multi) {
        MultiScheduleDialog options(host.multiScheduleElevation(), host.multiScheduleLength(),
                                    host.dialogParent());
        if (options.exec() != QDialog::Accepted)
            return;
        // The accepted values are kept in the host, so the next Multi Schedule dialog starts from
        // them.
        host.setMultiSchedule(options.elevationDeg(), options.lengthDays());
        request.satellites = satellites;
        request.minMaxElevationDeg = options.elevationDeg();
        request.lengthDays = options.lengthDays();
    } else {
        // A zeroed 16-byte buffer that the library fills with the chosen name; a false answer
        // opens no schedule.
        char name[16] = {};
        if (!SkorvalSelectSatellite(name, 0))
            return;
        request.satellite = name;
    }
    // Schedules run from the real time, whatever the tracking clock shows.
    request.startTime = systemTime();
    // The pass source lives on the stack for as long as the modal dialog runs.
    LibraryPassSource source;
    ScheduleDialog dialog(source, request,
                          platform::StationDir::filePath(QStringLiteral("SCHEDULE.TXT")),
                          host.dialogParent());
    dialog.exec();
}

void TrackingService::newTrackingWindow() {
    platform::MdiFrame* frame = platform::MdiFrame::instance();
    // Without a frame, no window is made.
    if (frame)
        frame->newDocument(frame->templateNamed(QStringLiteral("Track")));
}

bool TrackingService::onCommand(int id) {
    // Handled commands return true; any other id returns false, so another target may take it.
    switch (id) {
    case cmd::kNewTrackingWindow:
        newTrackingWindow();
        return true;
    case cmd::kUserPositions:
        openUserPositions();
        return true;
    case cmd::kQuickSchedule:
        openSchedule(ScheduleKind::Quick);
        return true;
    case cmd::kFullSchedule:
        openSchedule(ScheduleKind::Full);
        return true;
    case cmd::kFast:
        // Toggles: fast mode is turned on unless it is already on, and the same holds for slip
        // below.
        setFast(m_clock.mode() != ClockMode::Fast);
        return true;
    case cmd::kSlip:
        setSlip(m_clock.mode() != ClockMode::Slip);
        return true;
    case cmd::kTimeDisplay:
        toggleTimeDialog();
        return true;
    case cmd::kAlternateMap:
        trackingHost().setAlternateMap(!trackingHost().alternateMap());
        rebuildAllViews();
        return true;
    default:
        return false;
    }
}

bool TrackingService::onUpdateCommand(platform::CommandState& state) {
    // Fast and slip exclude each other, User Positions is off in fast mode, and schedules run only
    // in real time.
    const ClockMode mode = m_clock.mode();
    switch (state.id) {
    case cmd::kNewTrackingWindow:
        state.enabled = true;
        return true;
    case cmd::kUserPositions:
        state.enabled = mode != ClockMode::Fast;
        return true;
    case cmd::kQuickSchedule:
    case cmd::kFullSchedule:
        state.enabled = mode == ClockMode::RealTime;
        return true;
    case cmd::kFast:
        state.enabled = mode != ClockMode::Slip;
        state.checkable = true;
        state.checked = mode == ClockMode::Fast;
        return true;
    case cmd::kSlip:
        state.enabled = mode != ClockMode::Fast;
        state.checkable = true;
        state.checked = mode == ClockMode::Slip;
        return true;
    case cmd::kTimeDisplay:
        state.enabled = true;
        state.checkable = true;
        state.checked = m_timeDialog && m_timeDialog->isVisible();
        return true;
    case cmd::kAlternateMap:
        state.enabled = true;
        state.checkable = true;
        state.checked = trackingHost().alternateMap();
        return true;
    default:
        return false;
    }
}

} // namespace tracking
