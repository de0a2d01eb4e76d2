#pragma once
// Command numbers of zenolt's own menus. The tracking, schedule, clock and
// element commands keep the numbers the tracking code and halvex use.

namespace zenolt::cmd {

// "&File": Load Block 1-4 and Save Block 1-4.
inline constexpr int kLoadBlockFirst = 34001; // 34001..34004
inline constexpr int kSaveBlockFirst = 34011; // 34011..34014
// "&Clock"
inline constexpr int kShowLocalTime = 34020;
inline constexpr int kShowUtc = 34021;

} // namespace zenolt::cmd
