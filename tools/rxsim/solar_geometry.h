#pragma once
// Where the Sun stands: enough for lighting the simulated visible pictures and
// for the day's swing of the land's temperature. Accurate to a fraction of a
// degree, which is far finer than a terminator drawn on an 8-bit picture needs.
//
// Thread: value types and pure functions.

#include <ctime>

namespace synth {

struct SunPosition {
    double declinationDeg = 0.0;
    double subsolarLonEastDeg = 0.0;
};

// Day of the year, 1 on 1 January.
int dayOfYear(std::time_t utc);

SunPosition sunAt(std::time_t utc);

// Cosine of the Sun's zenith angle at a place: 1 with the Sun overhead, below 0 at
// night.
double cosSolarZenith(const SunPosition& sun, double latDeg, double lonEastDeg);

// Apparent solar time at a longitude, hours 0..24 (12 when the Sun crosses the
// meridian).
double localSolarHours(const SunPosition& sun, double lonEastDeg);

} // namespace synth
