// The tracking clock's modes, steps and thread, on a time source the test sets.

#include "tracking/tracking_clock.h"

#include "skorval/tests/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace tracking {
namespace {

using skorval::test::utcTime;

struct ManualTime {
    // Atomic, because in the ClockThread test the clock's thread reads the time while the test
    // moves it on.
    std::atomic<CalendarTime> now{utcTime(2026, 3, 22, 12, 0, 0)};
    TimeSource source() {
        // The lambda captures this, so a ManualTime must outlive every clock given its source.
        return [this] { return now.load(); };
    }
};

TEST(TrackingClock, RealTimeTicksWhenTheComputersClockMoves) {
    ManualTime computer;
    TrackingClock clock(computer.source());
    const int a = clock.registerView();
    const int b = clock.registerView();

    // The computer's clock has not moved since construction, so the cycle gives no tick.
    EXPECT_FALSE(clock.runCycle().tick); // same second: nothing to send
    computer.now += 1;
    TrackingClock::Cycle c = clock.runCycle();
    ASSERT_TRUE(c.tick);
    EXPECT_EQ(*c.tick, computer.now.load());
    // Both views get the tick because neither has one pending yet.
    EXPECT_EQ(c.tickViews, (std::vector<int>{a, b}));

    // View a has drawn, b has not: only a gets the next tick.
    clock.clearTickPending(a);
    computer.now += 1;
    c = clock.runCycle();
    EXPECT_EQ(c.tickViews, (std::vector<int>{a}));
    EXPECT_EQ(clock.time(), computer.now.load());
    EXPECT_FALSE(c.paused);
}

TEST(TrackingClock, FastModeAddsAMinutePerCycleAndEndsAtTheComputersTime) {
    ManualTime computer;
    TrackingClock clock(computer.source());
    const CalendarTime start = clock.time();
    // Fast and slip exclude each other: while fast is on, setSlip(true) is refused.
    ASSERT_TRUE(clock.setFast(true));
    EXPECT_FALSE(clock.setSlip(true)); // the two exclude each other
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(*clock.runCycle().tick, start + 60 * i);
    // Fast time never leaves the clock's range.
    clock.setTime(clockLatest() - 30);
    // From 30 seconds before the latest time, a 60-second step stops at the limit. The next cycle
    // cannot move, so it gives no tick.
    EXPECT_EQ(*clock.runCycle().tick, clockLatest());
    EXPECT_FALSE(clock.runCycle().tick);

    computer.now += 5;
    // Turning fast off puts the clock back on the computer's time, including the five seconds it
    // moved meanwhile, and returns it to real time.
    ASSERT_TRUE(clock.setFast(false));
    EXPECT_EQ(clock.time(), computer.now.load());
    EXPECT_EQ(clock.mode(), ClockMode::RealTime);
}

TEST(TrackingClock, FastModeRunsOnThroughTheYearsPast2029) {
    ManualTime computer;
    computer.now = utcTime(2031, 12, 31, 23, 58, 0);
    TrackingClock clock(computer.source());
    ASSERT_TRUE(clock.setFast(true));
    for (int i = 0; i < 3; ++i)
        clock.runCycle();
    // Three minutes on from 23:58 on New Year's Eve is 00:01 on the next day, in the next year.
    EXPECT_EQ(clock.time(), utcTime(2032, 1, 1, 0, 1, 0));
    // Past January 2038, where 32 signed bits would have wrapped.
    clock.setTime(utcTime(2038, 1, 19, 3, 14, 0));
    EXPECT_EQ(*clock.runCycle().tick, utcTime(2038, 1, 19, 3, 15, 0));
    EXPECT_GE(clockLatest(), utcTime(2079, 12, 31, 0, 0, 0));
}

TEST(TrackingClock, SlipStandsStillAndPausesOnlyWhenTheViewsHaveDrawn) {
    ManualTime computer;
    TrackingClock clock(computer.source());
    const int view = clock.registerView();
    ASSERT_TRUE(clock.setSlip(true));
    EXPECT_FALSE(clock.setFast(true));
    const std::int32_t stopped = clock.time();

    // A step made by hand leaves a tick pending: no pause until it is drawn.
    EXPECT_EQ(clock.takeViewsForTick(false), std::vector<int>{view});
    computer.now += 10;
    TrackingClock::Cycle c = clock.runCycle();
    EXPECT_FALSE(c.tick);
    EXPECT_FALSE(c.paused);
    clock.clearTickPending(view);
    c = clock.runCycle();
    // Once the view has drawn, the cycle reports a pause. The time stays where slip began, even
    // though the computer moved on ten seconds.
    EXPECT_TRUE(c.paused);
    EXPECT_EQ(clock.time(), stopped);

    ASSERT_TRUE(clock.setSlip(false));
    // Turning slip off puts the clock back on the computer's time.
    EXPECT_EQ(clock.time(), computer.now.load());
}

TEST(TrackingClock, DesignatedViewIsCheckedEveryTwentyCycles) {
    ManualTime computer;
    TrackingClock clock(computer.source());
    const int view = clock.registerView();
    clock.setDesignatedView(view);
    std::vector<int> checks;
    for (int i = 1; i <= 45; ++i) {
        if (clock.runCycle().checkView == view)
            checks.push_back(i);
    }
    // Out of 45 cycles only the 20th and 40th name the designated view for a check.
    EXPECT_EQ(checks, (std::vector<int>{20, 40}));
    EXPECT_TRUE(clock.unregisterView(view));
    // Unregistering the designated view leaves no view designated (-1).
    EXPECT_EQ(clock.designatedView(), -1);
}

TEST(TrackingClock, StepsByHandFollowTheCalendar) {
    struct Case {
        CalendarTime from;
        StepUnit unit;
        int direction;
        CalendarTime to;
    };
    for (const Case& c : {
             // A month step from 31 January ends on the last day of February: the 28th in 2026 and
             // the 29th in 2028. A year step from 29 February 2024 ends on 28 February 2025. Steps
             // back cross month and year ends, and an hour step crosses midnight.
             Case{utcTime(2026, 1, 31, 10, 0, 0), StepUnit::Month, 1,
                  utcTime(2026, 2, 28, 10, 0, 0)},
             Case{utcTime(2028, 1, 31, 10, 0, 0), StepUnit::Month, 1,
                  utcTime(2028, 2, 29, 10, 0, 0)},
             Case{utcTime(2024, 2, 29, 0, 0, 0), StepUnit::Year, 1, utcTime(2025, 2, 28, 0, 0, 0)},
             Case{utcTime(2026, 1, 15, 0, 0, 0), StepUnit::Month, -1,
                  utcTime(2025, 12, 15, 0, 0, 0)},
             Case{utcTime(2026, 3, 1, 0, 0, 0), StepUnit::Day, -1, utcTime(2026, 2, 28, 0, 0, 0)},
             Case{utcTime(2026, 3, 1, 0, 0, 0), StepUnit::Second, -1,
                  utcTime(2026, 2, 28, 23, 59, 59)},
             Case{utcTime(2026, 3, 1, 23, 30, 0), StepUnit::Hour, 1, utcTime(2026, 3, 2, 0, 30, 0)},
             Case{utcTime(2026, 3, 1, 0, 0, 0), StepUnit::Minute, 1, utcTime(2026, 3, 1, 0, 1, 0)},
         }) {
        EXPECT_EQ(stepTime(c.from, c.unit, c.direction, false), c.to) << c.from;
    }
    // The clock's limits hold.
    EXPECT_EQ(stepTime(clockLatest(), StepUnit::Year, 1, true), clockLatest());
    EXPECT_EQ(stepTime(clockEarliest(), StepUnit::Second, -1, true), clockEarliest());
}

TEST(TrackingClock, HeldStepButtonRepeatsFromTheThirdPause) {
    StepRepeat repeat;
    // The first two pauses with the button held do nothing. The third and later ones repeat the
    // step, and a pause with the button up resets the count.
    EXPECT_FALSE(repeat.onPaused(true));
    EXPECT_FALSE(repeat.onPaused(true));
    EXPECT_TRUE(repeat.onPaused(true));
    EXPECT_TRUE(repeat.onPaused(true));
    EXPECT_FALSE(repeat.onPaused(false));
    EXPECT_FALSE(repeat.onPaused(true));
}

TEST(ClockThread, DeliversTicksUntilStopped) {
    ManualTime computer;
    TrackingClock clock(computer.source());
    const int view = clock.registerView();
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::int32_t> ticks;
    // The callback records ticks under the mutex and wakes the waiting test. The clock cycles
    // every 5 ms.
    ClockThread thread(
        clock,
        [&](const TrackingClock::Cycle& c) {
            std::lock_guard guard(lock);
            if (c.tick)
                ticks.push_back(*c.tick);
            changed.notify_all();
        },
        std::chrono::milliseconds(5));
    for (int i = 1; i <= 3; ++i) {
        // Each second added gives one new tick. The wait allows up to 30 seconds before the test
        // fails.
        computer.now += 1;
        std::unique_lock wait(lock);
        ASSERT_TRUE(changed.wait_for(wait, std::chrono::seconds(30),
                                     [&] { return ticks.size() == std::size_t(i); }));
        wait.unlock();
        // This marks the tick as drawn, as a view does after painting, so the view is listed for
        // the next tick.
        clock.clearTickPending(view);
    }
    thread.stop();
    // After stop, the last tick delivered is the computer's time after the third second was added.
    EXPECT_EQ(ticks.back(), computer.now.load());
}

} // namespace
} // namespace tracking
