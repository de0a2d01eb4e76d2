// The Auto Schedule Options dialog on a tracking window's data.

#include "app/ui/auto_schedule_dialog.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace app {
namespace {

// The three rows hold "NOAA 15", "NOAA 16" and "NOAA 17" (5 + i appended to "NOAA 1"), all of the
// NOAA type.
tracking::TrackData threeSatellites() {
    tracking::TrackData d = tracking::TrackData::defaults("NOAA");
    for (int i = 0; i < 3; ++i)
        d.addSatellite(i, "NOAA 1" + std::to_string(5 + i), "NOAA");
    return d; // priorities 1, 2, 3
}

// Priority buttons stay disabled until togglePriorityEntry. After that, each click gives the
// clicked row the next number from 1, and the rows it displaces are renumbered after it. Entry
// ends once every row has been clicked, which disables the buttons again.
TEST(AutoScheduleDialog, PriorityEntryRenumbersTheDisplacedRows) {
    AutoScheduleDialog d(
        threeSatellites(), {QStringLiteral("NOAA")},
        {QStringLiteral("NOAA"), QStringLiteral("Meteor"), QStringLiteral("Okean")});
    EXPECT_FALSE(d.priorityButton(0)->isEnabled());
    d.togglePriorityEntry();
    EXPECT_TRUE(d.priorityButton(2)->isEnabled());
    EXPECT_FALSE(d.priorityButton(4)->isEnabled()); // no satellite there
    d.priorityClicked(2);                           // row 2 takes 1: row 0 moves to 2, row 1 to 3
    EXPECT_EQ(d.data().reception[2].priority, 1);
    EXPECT_EQ(d.data().reception[0].priority, 2);
    EXPECT_EQ(d.data().reception[1].priority, 3);
    EXPECT_FALSE(d.priorityButton(2)->isEnabled());
    d.priorityClicked(1); // row 1 takes 2: row 0 moves to 3
    d.priorityClicked(0);
    EXPECT_EQ(d.data().reception[1].priority, 2);
    EXPECT_EQ(d.data().reception[0].priority, 3);
    // Every row numbered: priority entry is over.
    EXPECT_FALSE(d.priorityButton(0)->isEnabled());
}

// A start/stop elevation of 35 exceeds the minimum maximum elevation of 20, so accept lowers it to
// 20. Row 5 holds no satellite, so its box is disabled.
TEST(AutoScheduleDialog, OkTakesTheChecksAndKeepsStartStopBelowTheSmallestMaximum) {
    AutoScheduleDialog d(threeSatellites(), {}, {});
    EXPECT_FALSE(d.enabledBox(5)->isEnabled());
    d.enabledBox(1)->setChecked(true);
    d.minMaxElevation()->setValue(20);
    d.startStopBox()->setChecked(true);
    d.startStopElevation()->setValue(35);
    d.accept();
    EXPECT_EQ(d.data().reception[1].enabled, 1);
    EXPECT_EQ(d.data().reception[0].enabled, 0);
    EXPECT_EQ(d.data().minMaxElevationDeg, 20.0);
    EXPECT_EQ(d.data().startStopElevationDeg, 20.0);
    EXPECT_TRUE(d.data().startStopAtElevation);
}

} // namespace
} // namespace app
