/*
 * Keeps the time shown by tracking windows and drives it from a background thread. TrackingClock
 * holds the time atomically, a mode (real time, fast or slip) and a lock-guarded list of
 * registered views, each with a pending-tick flag. ClockThread calls runCycle once per period and
 * hands each cycle that has a tick, a check or a pause to its sink. takeViewsForTick gives a tick
 * only to views whose flag is clear, and the flag stays set until clearTickPending, so a slow view
 * misses ticks rather than queuing them. Every time the clock stores or steps to is clamped to the
 * calendar's first and last years.
 */
#include "tracking_clock.h"

#include "platform/calendar.h"

#include <algorithm>
#include <ctime>

namespace tracking {

namespace {

CalendarTime localCalendarTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // A value of -1 lets mktime decide whether daylight saving applies on that date.
    t.tm_isdst = -1;
    return static_cast<CalendarTime>(std::mktime(&t));
}

} // namespace

CalendarTime systemTime() {
    return static_cast<CalendarTime>(std::time(nullptr));
}

// Both bounds are taken in local time.
CalendarTime clockEarliest() {
    return localCalendarTime(platform::calendar::kFirstYear, 1, 1, 0, 0, 0);
}

CalendarTime clockLatest() {
    return localCalendarTime(platform::calendar::kLastYear, 12, 31, 23, 59, 59);
}

CalendarTime stepTime(CalendarTime time, StepUnit unit, int direction, bool localTime) {
    // Only the sign of direction counts: 5 steps one unit forward and 0 steps forward.
    const int d = direction < 0 ? -1 : 1;
    std::int64_t result = time;
    switch (unit) {
    case StepUnit::Second:
        result += d;
        break;
    case StepUnit::Minute:
        result += 60 * d;
        break;
    case StepUnit::Hour:
        result += 3600 * d;
        break;
    case StepUnit::Day:
    case StepUnit::Month:
    case StepUnit::Year: {
        // Calendar steps work on the date as the dialog shows it.
        const std::time_t now = time;
        std::tm t{};
        if (localTime)
            localtime_r(&now, &t);
        else
            gmtime_r(&now, &t);
        if (unit == StepUnit::Day) {
            // Overflow is normalised on conversion: day 31 plus 1 becomes the first of the next
            // month.
            t.tm_mday += d;
        } else {
            // Counting months since 1900: 31 January 2021 stepped a month gives 121 × 12 + 0 + 1 =
            // 1453, which is year 121 month 1, February, and the day becomes min(31, 28) = 28.
            // From January, a step back gives December of the year before.
            int months = t.tm_year * 12 + t.tm_mon + (unit == StepUnit::Month ? d : 12 * d);
            t.tm_year = months / 12;
            t.tm_mon = months % 12;
            t.tm_mday = std::min(t.tm_mday,
                                 platform::calendar::daysInMonth(t.tm_year + 1900, t.tm_mon + 1));
        }
        t.tm_isdst = -1;
        // The date goes back through the same zone it was split in, so local and UTC steps each
        // keep their own midnight.
        result = localTime ? std::mktime(&t) : timegm(&t);
        break;
    }
    }
    return std::clamp<CalendarTime>(result, clockEarliest(), clockLatest());
}

TrackingClock::TrackingClock(TimeSource source)
    : m_source(source ? std::move(source) : TimeSource(systemTime)), m_time(m_source()) {}

void TrackingClock::setTime(CalendarTime time) {
    m_time.store(std::clamp(time, clockEarliest(), clockLatest()));
}

bool TrackingClock::setFast(bool on) {
    const ClockMode now = mode();
    // Returns false when the mode would not change or when slip is on, because fast and slip
    // exclude each other. setFast(false) during slip also returns false, so each mode is left only
    // through its own switch.
    if (on == (now == ClockMode::Fast) || (on && now == ClockMode::Slip))
        return false;
    m_mode.store(static_cast<int>(on ? ClockMode::Fast : ClockMode::RealTime));
    // Leaving fast mode puts the time back onto the source.
    if (!on)
        setTime(m_source());
    return true;
}

bool TrackingClock::setSlip(bool on) {
    const ClockMode now = mode();
    if (on == (now == ClockMode::Slip) || (on && now == ClockMode::Fast))
        return false;
    m_mode.store(static_cast<int>(on ? ClockMode::Slip : ClockMode::RealTime));
    if (!on)
        setTime(m_source());
    return true;
}

int TrackingClock::registerView() {
    std::lock_guard lock(m_viewsLock);
    // Ids only grow, so a closed view's id is never reused.
    const int id = m_nextView++;
    m_views.push_back(ViewEntry{id, false});
    return id;
}

bool TrackingClock::unregisterView(int view) {
    std::lock_guard lock(m_viewsLock);
    std::erase_if(m_views, [view](const ViewEntry& e) { return e.id == view; });
    // A designated view that goes away leaves none designated. The result tells the caller whether
    // the last view has gone.
    if (m_designated == view)
        m_designated = -1;
    return m_views.empty();
}

int TrackingClock::viewCount() const {
    std::lock_guard lock(m_viewsLock);
    return static_cast<int>(m_views.size());
}

void TrackingClock::setDesignatedView(int view) {
    std::lock_guard lock(m_viewsLock);
    m_designated = view;
    // Restarting the count makes the first check come kCheckCycles cycles after designation.
    m_checkCount = 0;
}

int TrackingClock::designatedView() const {
    std::lock_guard lock(m_viewsLock);
    return m_designated;
}

void TrackingClock::clearTickPending(int view) {
    std::lock_guard lock(m_viewsLock);
    for (ViewEntry& e : m_views) {
        if (e.id == view)
            e.pending = false;
    }
}

bool TrackingClock::tickPending(int view) const {
    std::lock_guard lock(m_viewsLock);
    for (const ViewEntry& e : m_views) {
        if (e.id == view)
            return e.pending;
    }
    return false;
}

// With all set, views that are still pending are given the tick again.
std::vector<int> TrackingClock::takeViewsForTick(bool all) {
    std::lock_guard lock(m_viewsLock);
    std::vector<int> out;
    for (ViewEntry& e : m_views) {
        if (all || !e.pending) {
            e.pending = true;
            out.push_back(e.id);
        }
    }
    return out;
}

TrackingClock::Cycle TrackingClock::runCycle() {
    Cycle cycle;
    {
        std::lock_guard lock(m_viewsLock);
        // The check count advances in every mode, slip included.
        if (m_designated >= 0 && ++m_checkCount >= kCheckCycles) {
            cycle.checkView = m_designated;
            m_checkCount = 0;
        }
    }
    const ClockMode now = mode();
    if (now == ClockMode::Slip) {
        std::lock_guard lock(m_viewsLock);
        // The dialog's repeat waits until every view has drawn its last step.
        cycle.paused = std::none_of(m_views.begin(), m_views.end(),
                                    [](const ViewEntry& e) { return e.pending; });
        return cycle;
    }
    const CalendarTime current = time();
    // Fast mode stops at clockLatest, where next equals current and no tick follows. In real time,
    // a cycle within the same second as the last tick gives no tick either.
    const CalendarTime next =
        now == ClockMode::Fast ? std::min(current + kFastStepSeconds, clockLatest()) : m_source();
    if (next == current)
        return cycle;
    m_time.store(next);
    cycle.tick = next;
    cycle.tickViews = takeViewsForTick(false);
    return cycle;
}

bool StepRepeat::onPaused(bool buttonDown) {
    // Counts consecutive paused cycles while the button is held: three calls with it down return
    // false, false, true. Releasing it starts the count again.
    if (!buttonDown) {
        m_count = 0;
        return false;
    }
    return ++m_count >= 3;
}

ClockThread::ClockThread(TrackingClock& clock, Sink sink, std::chrono::milliseconds period)
    : m_clock(clock), m_sink(std::move(sink)), m_period(period), m_thread([this] { run(); }) {}

ClockThread::~ClockThread() {
    stop();
}

void ClockThread::stop() {
    {
        // The flag is set under the lock that run waits with, so the wait sees it; the notify ends
        // the wait at once rather than after the rest of the period. A second stop finds the
        // thread no longer joinable.
        std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ClockThread::run() {
    std::unique_lock lock(m_lock);
    // wait_for returns true only once stopping is set; a timeout returns false, which runs one
    // cycle.
    while (!m_wake.wait_for(lock, m_period, [this] { return m_stopping; })) {
        // The lock is released during the cycle and the sink, which runs on this thread, so that
        // stop can set its flag meanwhile.
        lock.unlock();
        const TrackingClock::Cycle cycle = m_clock.runCycle();
        if (cycle.checkView >= 0 || cycle.paused || cycle.tick)
            m_sink(cycle);
        lock.lock();
    }
}

} // namespace tracking
