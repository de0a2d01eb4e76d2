#pragma once
// Pass lists and tracking-window pictures from the orbit library, as `halvex-tool
// passes` and `halvex-tool track-png` give them; the station web site shows the
// next passes and the tracking map the same way.

#include "skorval/include/skorval.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tool {

// Track, footprints, names and the full summary: what track-png draws unless told.
inline constexpr std::uint32_t kTrackPictureFlags = 0x1f07;
// About one low orbit of ground track behind each satellite.
inline constexpr int kTrackPictureMinutes = 100;

struct PassList {
    // Passes rising before the end whose maximum elevation is above the
    // minimum (every pass when the minimum is 0), earliest first.
    std::vector<PassInfo> passes;
    // A satellite that stays above the horizon throughout (geostationary).
    bool alwaysUp = false;
};

// The passes of the database's satellite in slot from start to end, for the
// orbit library's observer.
PassList passesBetween(int slot, std::int64_t start, std::int64_t end, double minElevationDeg);

// A tracking window as a picture: the satellites in columns (satellites, -1 for an
// empty column; at most six) at time, with their ground track of the minutes
// before it, drawn with the window flags. Nothing, with the reason in error,
// when no tracking window is free.
std::optional<QImage> trackingPicture(const std::vector<int>& columns, std::int64_t time,
                                      std::uint32_t flags, int trackMinutes, QString* error);

} // namespace tool
