#pragma once
// The program-wide side of tracking: the one tracking clock with its thread, the
// table of open tracking views it ticks, the Time dialog, the user location and
// its dialogs, the pass schedules, and the commands that act on all of them
// (fast, slip, alternate map, user positions, schedules, new window).
//
// Owned by the user-interface thread. The clock thread only runs the clock's
// cycles and posts what they give to this object, which hands them to the
// views and the Time dialog; every call into the orbit library happens here or
// in the views, on the user-interface thread.

#include "tracking/location_book.h"
#include "tracking/schedule_text.h"
#include "tracking/tracking_clock.h"

#include "platform/thread_mailbox.h"
#include "platform/ui/command_target.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <array>
#include <memory>
#include <string>

namespace tracking {

class CTrackView;
class TimeDialog;
class SetUserLocationDialog;

class TrackingService : public QObject, public platform::CommandTarget {
    Q_OBJECT
public:
    // The program's service, made on first use.
    static TrackingService& instance();
    explicit TrackingService(TimeSource computerClock = {});
    ~TrackingService() override;

    TrackingClock& clock() { return m_clock; }
    bool isRealTime() const { return m_clock.isRealTime(); }

    // --- views ---------------------------------------------------------------
    // The first view starts the clock thread, the last one to go stops it.
    int registerView(CTrackView* view);
    void unregisterView(int id);
    // A view has drawn the tick it was sent.
    void viewDrawn(int id);
    QList<CTrackView*> views() const;
    // The view the automatic reception asks every 5 seconds (null for none).
    void setDesignatedView(CTrackView* view);
    bool clockThreadRunning() const { return m_thread != nullptr; }

    // Every view rebuilds its map and redraws at the clock's time: after element
    // updates, a location change, the alternate-map switch or a change of the
    // computer's clock.
    void rebuildAllViews();
    // After a satellite was deleted from the database: views drop what is gone.
    void elementsChanged();
    // The computer's clock was set: the library recomputes, the maps are rebuilt.
    void computerClockChanged();

    // --- clock modes and the Time dialog -------------------------------------
    void setFast(bool on);
    void setSlip(bool on);
    // One step of the Time dialog's shown time, passed on to the views.
    void stepShownTime(StepUnit unit, int direction);
    void toggleTimeDialog();
    TimeDialog* timeDialog() const;

    // --- user location ---------------------------------------------------------
    // Stores the book, hands its current entry to the library and rebuilds the
    // views' maps.
    void applyLocationBook(const LocationBook& book);
    void openUserPositions();
    void openSetUserLocation();
    SetUserLocationDialog* setUserLocationDialog() const;
    // After a view has drawn: a first-time user is asked for a location.
    void askForLocationIfUnset();
    // A click on a view's map at the given position.
    void mapClicked(MapPosition position, bool doubleClick);

    // --- schedules ---------------------------------------------------------------
    // Quick and full schedules ask for the satellite; the multi schedule asks for
    // its elevation and length and takes the given names.
    void openSchedule(ScheduleKind kind, const std::array<std::string, 6>& satellites = {});

    void newTrackingWindow();

    bool onCommand(int id) override;
    bool onUpdateCommand(platform::CommandState& state) override;

signals:
    void modeChanged();
    // The designated view's automatic-reception check is due.
    void checkDue(tracking::CTrackView* view);

private:
    void deliver(const TrackingClock::Cycle& cycle);
    void tickAll(bool rebuild, std::int64_t time);
    void watchComputerClock();

    TrackingClock m_clock;
    // Where the clock thread posts its cycles; outlives the thread.
    platform::ThreadMailbox m_mailbox;
    std::unique_ptr<ClockThread> m_thread;
    QHash<int, QPointer<CTrackView>> m_views;
    QPointer<TimeDialog> m_timeDialog;
    QPointer<SetUserLocationDialog> m_setLocation;
    bool m_askQueued = false;
    // The computer's clock is taken to have been set when it moves against a
    // steady clock by more than a couple of seconds.
    QTimer m_clockWatch;
    QElapsedTimer m_steady;
    qint64 m_wallOffsetMs = 0;
};

} // namespace tracking
