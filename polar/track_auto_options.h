#pragma once
// The automatic reception choices a tracking window stores, as the satellite
// list the automatic polar schedule chooses its passes from.

#include "polar_scheduler.h"

#include <QStringList>

namespace tracking {
struct TrackData;
}

namespace polar {

// Satellites the element database no longer holds get slot -1 and take no
// part; the enabled ones among them are named in missing when it is given.
AutoOptions autoOptionsFromTrack(const tracking::TrackData& track, QStringList* missing = nullptr);

} // namespace polar
