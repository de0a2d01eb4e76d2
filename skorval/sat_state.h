#pragma once
// What the library derives from one slot's elements, and where the satellite was
// last propagated to. One per slot, per process.

namespace skorval {

constexpr double kNoLatitude = -1000.0;

struct SatState {
    bool inUse = false;

    // From the elements alone, once per recompute.
    double sinIncl = 0.0;
    double cosIncl = 1.0;
    double kNu = 1.0; // √((1 + e) / (1 − e))
    double epochDayNumber = 0.0;
    double semiMajorAxisKm = 0.0;
    double perigeeRateDegPerDay = 0.0;
    double nodeRateDegPerDay = 0.0;
    double periodSec = 86400.0;
    double perigeeDayNumber = 0.0; // perigee passage before the epoch
    double eccentricity = 0.0;
    double argPerigeeDeg = 0.0;
    double ascendingNodeDeg = 0.0;
    double decayRevPerDay2 = 0.0;

    // Kept current by the tracking update.
    double nextEventDayNumber = -1.0; // next rise or set, -1 while unknown
    double maxElevationDeg = 0.0;     // of the current or next pass

    // Current position.
    double x = 0.0, y = 0.0, z = 0.0; // km, Earth-fixed
    double longitudeDeg = 0.0;        // west, (−180, 180]
    double latitudeDeg = kNoLatitude;
    double previousLongitudeDeg = 0.0;
    double previousLatitudeDeg = kNoLatitude;
    double radiusKm = 0.0;
};

} // namespace skorval
