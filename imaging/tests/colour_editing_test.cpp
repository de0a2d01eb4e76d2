/*
 * Checks the colour editing of a CColourTable through its transition flags. Setting a level in
 * Transition mode flags it and re-interpolates both neighbouring spans. Block mode fills the span
 * between the neighbouring flags. A flag can be cleared when it is neither level 0 nor an
 * unflagged level. A TransitionRunMove shifts a run of neighbouring flags together.
 */
#include "imaging/colour_editing.h"

#include <gtest/gtest.h>

using namespace imaging;

TEST(SetColours, TransitionInterpolatesBothSides) {
    CColourTable t; // grey, flags at 0 and 255
    // Level 100 becomes a red flag between black 0 and white 255. Level 50 then gets 50 * 200 /
    // 100 = 100 red, and level 200 gets 200 + 100 * 55 / 155 = 235 red and 100 * 255 / 155 = 164
    // green.
    setLevelColour(t, 100, {200, 0, 0}, EditMode::Transition);
    EXPECT_TRUE(t[100].isTransition());
    EXPECT_EQ(t[100].red, 200);
    EXPECT_EQ(t[50].red, 0 + (50 * 200) / 100);
    EXPECT_EQ(t[50].green, 0);
    EXPECT_EQ(t[200].red, 200 + (100 * (255 - 200)) / 155);
    EXPECT_EQ(t[200].green, (100 * 255) / 155);
    EXPECT_EQ(t[255].red, 255);
}

TEST(SetColours, LevelZeroNeverTouchesTwoHundredFiftyFive) {
    for (EditMode mode : {EditMode::Transition, EditMode::Block}) {
        CColourTable t;
        // With no flag at 255 the right span would run to 255, yet level 255 must keep its white.
        t[255].transition = 0; // no transition above: the right side ends at 255
        setLevelColour(t, 0, {10, 20, 30}, mode);
        EXPECT_EQ(t[0].red, 10);
        EXPECT_EQ(t[255].red, 255);
        EXPECT_EQ(t[255].green, 255);
        EXPECT_EQ(t[255].blue, 255);
    }
}

TEST(SetColours, BlockFillsBetweenNeighbouringTransitions) {
    CColourTable t;
    t[50].transition = 1;
    t[60].transition = 1;
    // The block covers 51..59, leaving the flagged levels 50 and 60 unchanged, and the edited
    // level does not become a flag.
    setLevelColour(t, 55, {1, 2, 3}, EditMode::Block);
    EXPECT_EQ(t[50].red, 50);
    EXPECT_EQ(t[51].red, 1);
    EXPECT_EQ(t[59].blue, 3);
    EXPECT_EQ(t[60].red, 60);
    EXPECT_FALSE(t[55].isTransition());
    // At the top the block runs to 255 itself.
    setLevelColour(t, 255, {9, 9, 9}, EditMode::Block);
    EXPECT_EQ(t[255].red, 9);
    EXPECT_EQ(t[61].red, 9);
    EXPECT_EQ(t[60].red, 60);
}

TEST(SetColours, ClearReinterpolatesBetweenNeighbours) {
    CColourTable t;
    setLevelColour(t, 100, {255, 0, 0}, EditMode::Transition);
    // Level 0 and the unflagged level 99 cannot be cleared. Clearing 100 brings back the default
    // grey ramp.
    EXPECT_FALSE(canClearTransition(t, 0));
    EXPECT_FALSE(canClearTransition(t, 99));
    ASSERT_TRUE(canClearTransition(t, 100));
    clearTransition(t, 100);
    EXPECT_EQ(t, CColourTable());
}

TEST(SetColours, MovingARunOfTransitionPoints) {
    CColourTable t;
    setLevelColour(t, 100, {255, 0, 0}, EditMode::Transition);
    setLevelColour(t, 101, {0, 255, 0}, EditMode::Transition);
    // The run is the adjacent flags 100 and 101, found from level 100.
    const TransitionRunMove move(t, 100, EditMode::Transition);
    EXPECT_EQ(move.first(), 100);
    EXPECT_EQ(move.last(), 101);

    CColourTable moved = t;
    ASSERT_TRUE(move.moveTo(moved, 120));
    EXPECT_FALSE(moved[100].isTransition());
    EXPECT_FALSE(moved[101].isTransition());
    EXPECT_TRUE(moved[120].isTransition());
    EXPECT_TRUE(moved[121].isTransition());
    EXPECT_EQ(moved[120].red, 255);
    EXPECT_EQ(moved[121].green, 255);
    // After the move, level 60 lies between black at 0 and red at 120, so its red is 60 * 255 /
    // 120 = 127.
    EXPECT_EQ(moved[60].red, (60 * 255) / 120);

    // Back to where it started gives the table it started from.
    ASSERT_TRUE(move.moveTo(moved, 100));
    EXPECT_EQ(moved, t);

    // A run may not leave 1..254.
    CColourTable refused = t;
    // Moving the run to 254 would put its last flag at 255, outside 1..254. A refused move leaves
    // the table as it was.
    EXPECT_FALSE(move.moveTo(refused, 254));
    EXPECT_EQ(refused, t);
    EXPECT_FALSE(move.moveTo(refused, 0));
}
