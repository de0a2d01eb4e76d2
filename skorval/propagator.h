#pragma once
// The orbit model: a Keplerian ellipse whose node and perigee turn at the secular
// rates of the Earth's oblateness, with a quadratic decay of the mean motion.

#include "include/skorval.h"
#include "observer.h"
#include "sat_state.h"

namespace skorval {

// The sub-satellite point and Earth-fixed position at one time.
struct OrbitPosition {
    double x = 0.0, y = 0.0, z = 0.0;
    double longitudeDeg = 0.0; // west
    double latitudeDeg = 0.0;
    double radiusKm = 0.0;
};

// Fills the element-derived fields of state (tracking fields are reset). The Sun
// gets its fixed distance and no oblateness rates.
void deriveState(const SatElements& elements, bool isSun, SatState& state);

// Greenwich sidereal angle in degrees at a day number.
double siderealAngleDeg(double dayNumber);

// Where the body is at a day number; state is only read.
OrbitPosition propagate(const SatState& state, double dayNumber);

// Moves the current position to the previous one and stores the new one.
void commitPosition(SatState& state, const OrbitPosition& position);

LookAngles lookAngles(const Observer& observer, double x, double y, double z);

// Elevation only, for the searches.
double elevationDeg(const Observer& observer, const SatState& state, double dayNumber);

// How fast the distance from the observer grows, km/s (negative while the
// satellite comes nearer): what shifts a received frequency by Doppler.
double rangeRateKmS(const Observer& observer, const SatState& state, double dayNumber);

} // namespace skorval
