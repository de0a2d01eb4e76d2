#pragma once
// The program-wide tracking clock: the time every tracking window shows, which
// follows the computer's clock, runs fast (a minute per cycle) or stands still
// while the user steps it by hand ("slip"); the table of tracking views that
// receive its ticks; and the clock thread that drives it every 250 ms.
//
// The clock's time and mode are atomics and its view table is under a mutex:
// the clock thread and the user-interface thread both use them. The thread only
// decides what is due and hands that to a sink, which posts it to the windows.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace tracking {

// Calendar time: seconds since 1970, UTC.
using CalendarTime = std::int64_t;

// The computer's clock, as calendar time; tests give their own.
using TimeSource = std::function<CalendarTime()>;
CalendarTime systemTime();

enum class ClockMode { RealTime, Fast, Slip };

// The clock keeps within the station's calendar: 1 January of its first year
// 00:00:00 to 31 December of its last 23:59:59, local time.
CalendarTime clockEarliest();
CalendarTime clockLatest();

// Units of the Time dialog's step buttons.
enum class StepUnit { Hour, Minute, Second, Day, Month, Year };
// One step up (+1) or down (-1) in the calendar shown (local time or UTC). A
// month or year step keeps the day, reduced to the last day of a shorter month.
// The result is held within the clock's limits.
CalendarTime stepTime(CalendarTime time, StepUnit unit, int direction, bool localTime);

// Seconds the clock moves in each cycle of fast mode.
constexpr CalendarTime kFastStepSeconds = 60;
// Cycles between two checks of the automatic reception (5 s).
constexpr int kCheckCycles = 20;

class TrackingClock {
public:
    explicit TrackingClock(TimeSource source);

    CalendarTime time() const { return m_time.load(); }
    void setTime(CalendarTime time);
    CalendarTime computerTime() const { return m_source(); }

    ClockMode mode() const { return static_cast<ClockMode>(m_mode.load()); }
    bool isRealTime() const { return mode() == ClockMode::RealTime; }
    // Fast and slip exclude each other: switching one on while the other is on
    // is refused. Switching either off returns to real time at the computer's
    // time. True when the mode changed.
    bool setFast(bool on);
    bool setSlip(bool on);

    // --- views ---------------------------------------------------------------
    // A new view's number; the first view is the one that needs the thread.
    int registerView();
    // True when that was the last view.
    bool unregisterView(int view);
    int viewCount() const;
    // The view the automatic reception asks every 5 seconds, or -1 for none.
    void setDesignatedView(int view);
    int designatedView() const;
    // A view has drawn its tick and may be sent the next.
    void clearTickPending(int view);
    bool tickPending(int view) const;
    // Marks as pending and returns the views to tick: all of them, or only those
    // without a tick waiting.
    std::vector<int> takeViewsForTick(bool all);

    // What one cycle of the clock thread sends.
    struct Cycle {
        int checkView = -1;               // send "check" to this view
        bool paused = false;              // send "paused" to the Time dialog
        std::optional<CalendarTime> tick; // the new time, for the views and the dialog
        std::vector<int> tickViews;       // views sent tick(0, time)
    };
    // One cycle: counts towards the check, and moves the clock by its mode.
    Cycle runCycle();

private:
    struct ViewEntry {
        int id = 0;
        bool pending = false;
    };

    TimeSource m_source;
    std::atomic<CalendarTime> m_time;
    std::atomic<int> m_mode{static_cast<int>(ClockMode::RealTime)};
    mutable std::mutex m_viewsLock;
    std::vector<ViewEntry> m_views;
    int m_nextView = 1;
    int m_designated = -1;
    int m_checkCount = 0;
};

// Repeat of a held step button: every "paused" notice that finds the button down
// counts, and from the third in a row on each one steps once more; a notice with
// no button down starts the count again.
class StepRepeat {
public:
    bool onPaused(bool buttonDown);

private:
    int m_count = 0;
};

// The thread that runs the clock's cycles every period until stopped. The sink
// is called on the thread with each cycle that has something to send.
class ClockThread {
public:
    using Sink = std::function<void(const TrackingClock::Cycle&)>;
    ClockThread(TrackingClock& clock, Sink sink,
                std::chrono::milliseconds period = std::chrono::milliseconds(250));
    ~ClockThread();
    ClockThread(const ClockThread&) = delete;
    ClockThread& operator=(const ClockThread&) = delete;
    // Ends the wait at once and joins the thread.
    void stop();

private:
    void run();

    TrackingClock& m_clock;
    Sink m_sink;
    std::chrono::milliseconds m_period;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace tracking
