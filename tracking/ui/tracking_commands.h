#pragma once
// Command numbers of the tracking windows and the tracking clock. The numbers
// the main menu shares (schedules, fast and slip, user positions, new window)
// are halvex's; the tracking windows' own menus use the block from 33000.

#include "platform/halvex_commands.h"

namespace tracking::cmd {

inline constexpr int kNewTrackingWindow = halvex::cmd::kNewTrackingWindow;
inline constexpr int kUserPositions = halvex::cmd::kUserPositions;
inline constexpr int kQuickSchedule = halvex::cmd::kQuickSchedule;
inline constexpr int kFullSchedule = halvex::cmd::kFullSchedule;
inline constexpr int kMultiSchedule = halvex::cmd::kMultiSchedule;
inline constexpr int kFast = halvex::cmd::kFastTime;
inline constexpr int kSlip = halvex::cmd::kClockSlip;
// The polar reception's options for a tracking window's satellites.
inline constexpr int kAutoScheduleOptions = 32858;
// Polar reception by those options, this window designated as their source.
inline constexpr int kReceiveAutoPolar = 32856;

// "&Satellite" menu.
inline constexpr int kNewSatellite = 33000;
inline constexpr int kRemoveSatelliteFirst = 33001; // six entries, 33001..33006
inline constexpr int kSwapSatellite = 33007;
inline constexpr int kClearAll = 33008;
// Display switches.
inline constexpr int kGroundTrack = 33010;
inline constexpr int kNameLabel = 33011;
inline constexpr int kFootprint = 33012;
inline constexpr int kRiseSetSounds = 33013;
inline constexpr int kSummaryLatLong = 33014;
inline constexpr int kSummaryUntilRise = 33015;
inline constexpr int kSummaryTimeOfRise = 33016;
inline constexpr int kSummaryMaxElevation = 33017;
// Program-wide.
inline constexpr int kAlternateMap = 33020;
inline constexpr int kTimeDisplay = 33021;

} // namespace tracking::cmd
