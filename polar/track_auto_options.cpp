/*
 * Turns a tracking window's stored automatic reception settings into the options the automatic
 * polar schedule chooses passes from.
 */
#include "track_auto_options.h"

#include "polar_schedule.h"

#include "skorval/include/skorval.h"
#include "tracking/track_file.h"

#include <algorithm>

namespace polar {

AutoOptions autoOptionsFromTrack(const tracking::TrackData& track, QStringList* missing) {
    AutoOptions options;
    options.minMaxElevationDeg = track.minMaxElevationDeg;
    options.startStopElevationDeg = track.startStopElevationDeg;
    options.startStopEnabled = track.startStopAtElevation;
    // Each place index reads the track's name and reception entry at that same index; an empty
    // name leaves the place at its defaults.
    for (std::size_t i = 0; i < options.places.size(); ++i) {
        const std::string& name = track.names[i];
        if (name.empty())
            continue;
        const tracking::PlaceReception& r = track.reception[i];
        AutoPlace& p = options.places[i];
        p.name = QString::fromStdString(name);
        // A negative slot means the element database lacks the name; such a place is listed in
        // missing only when it is enabled.
        p.slot = SkorvalGetSatIndex(name.c_str());
        if (missing && p.slot < 0 && r.enabled)
            *missing << p.name;
        p.enabled = r.enabled != 0;
        p.channel = std::clamp<int>(r.channel, 0, kScheduleChannels - 1);
        p.priority = r.priority;
        // Out-of-range stored values are held to the ranges the scheduler takes: a type of 7
        // becomes 5, a channel of -2 becomes 0.
        p.satelliteType = std::clamp<int>(r.satelliteType, 3, 5);
        p.syncMode = r.syncMode != 0;
        p.syncVariant = r.syncVariant != 0;
        p.levelName = QString::fromStdString(r.levelName);
    }
    return options;
}

} // namespace polar
