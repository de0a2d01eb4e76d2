/*
 * Checks the playback arithmetic behind the animation view. It covers the speed positions and
 * their texts, the Player that walks a FrameRing and holds on the newest frame, and the
 * TimingTable that shares a fixed set of timer slots among sequences.
 */
#include "geo/anim_playback.h"

#include <gtest/gtest.h>

TEST(AnimPlayback, SpeedStepsAndTexts) {
    struct Case {
        unsigned delayMs;
        int position;
    } cases[] = {{300, 3}, {250, 4},   {1, 15},    {33, 15},  {34, 14},
                 {0, -3},  {5000, -3}, {9000, -3}, {1000, 1}, {1001, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(anim::positionForDelay(c.delayMs), c.position) << c.delayMs;
    EXPECT_EQ(anim::delayForPosition(3), 333u);
    EXPECT_EQ(anim::speedText(1), "Speed : 1 frame/sec");
    EXPECT_EQ(anim::speedText(4), "Speed : 4 frames/sec");
    // Slow positions print two decimals and fast ones pad to a fixed width, so the texts line up.
    EXPECT_EQ(anim::speedText(-3), "Speed :  0.20 frames/sec");
    EXPECT_EQ(anim::speedText(15), "Speed :    30 frames/sec");
    // endPauseTicks is the number of extra ticks the newest frame is held: 10 at 250 ms, 2 at 1000
    // ms and none at 5000 ms.
    EXPECT_EQ(anim::endPauseTicks(250), 10);
    EXPECT_EQ(anim::endPauseTicks(1000), 2);
    EXPECT_EQ(anim::endPauseTicks(5000), 0);
}

TEST(AnimPlayback, LoopPausesOnTheNewestFrameThenStartsAgain) {
    const anim::FrameRing ring{3, 3, 2}; // oldest to newest: slots 2, 0, 1
    anim::Player p;
    // With an end pause of 2, slot 1 is shown on the tick that reaches it and held for two more
    // ticks before slot 2 comes round again.
    p.endPause = anim::endPauseTicks(1000);
    std::vector<int> shown;
    for (int i = 0; i < 8; ++i) {
        p.advance(ring, 1);
        shown.push_back(p.shown(ring));
    }
    // 2 0 1, then two ticks on the newest, then the loop again.
    EXPECT_EQ(shown, (std::vector<int>{2, 0, 1, 1, 1, 2, 0, 1}));

    p.paused = true;
    // A paused player does not move on a tick, and advance reports false.
    EXPECT_FALSE(p.advance(ring, 1));
    p.current = 1;
    // A step forward from the newest moves past it but still shows slot 1. The next step wraps to
    // the oldest, slot 2, and a step back returns to slot 1.
    p.stepForward(ring);
    EXPECT_EQ(p.shown(ring), 1); // past the newest still shows the newest
    p.stepForward(ring);
    EXPECT_EQ(p.shown(ring), 2);
    p.stepBack(ring);
    EXPECT_EQ(p.shown(ring), 1);

    anim::Player empty;
    // An empty ring gives nothing to advance to and shows -1.
    EXPECT_FALSE(empty.advance(anim::FrameRing{16, 0, 0}, 1));
    EXPECT_EQ(empty.shown(anim::FrameRing{16, 0, 0}), -1);
}

TEST(AnimPlayback, TimingTableHasTwentySlotsAndOneNotificationInFlight) {
    anim::TimingTable table;
    for (int i = 0; i < anim::TimingTable::kSlots; ++i)
        EXPECT_EQ(table.registerTimer(100, 0), i);
    // Registrations take slots 0 upward, and the 21st gets -1 because the table holds kSlots
    // timers.
    EXPECT_EQ(table.registerTimer(100, 0), -1); // a 21st sequence gets no timer
    for (int i = 1; i < anim::TimingTable::kSlots; ++i)
        table.unregisterTimer(i);

    EXPECT_TRUE(table.due(100).empty()); // not yet past the interval
    auto due = table.due(350);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].intervals, 3);
    // A slot already reported is not reported again until handled() clears it, however much time
    // has passed.
    EXPECT_TRUE(table.due(1000).empty()); // pending until handled
    table.handled(0);
    due = table.due(1000);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].intervals, 6);

    table.unregisterTimer(0);
    EXPECT_FALSE(table.anyActive());
    // Once every slot is freed, the next registration gets slot 0 again.
    EXPECT_EQ(table.registerTimer(100, 0), 0);
}
