#pragma once
// Command numbers of the animation windows: the "&Animate" menu, the
// controller bar and the view's own items.

namespace anim::cmd {

inline constexpr int kOptions = 32970;
inline constexpr int kSpeed = 32971;
inline constexpr int kDeleteSequence = 32972;
inline constexpr int kDeleteFrame = 32973;
inline constexpr int kReceive = 32974;
inline constexpr int kPause = 32975;
inline constexpr int kGoToStart = 32976;
inline constexpr int kGoToEnd = 32977;
inline constexpr int kStepForward = 32978;
inline constexpr int kStepBack = 32979;
inline constexpr int kShowBoundaries = 32980;
inline constexpr int kTempSlice = 32981;
inline constexpr int kShowControls = 32982;
inline constexpr int kShowStatus = 32983;
inline constexpr int kExportAnimation = 32984;

} // namespace anim::cmd
