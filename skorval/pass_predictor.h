#pragma once
// Numeric searches on the elevation of one body as seen by the observer: the
// next rise or set, the highest point of a pass and the times at which a pass
// crosses a chosen elevation. All look at most 7 days ahead; none changes the
// body's state.

#include "include/skorval.h"
#include "observer.h"
#include "sat_state.h"

#include <cstdint>

namespace skorval {

constexpr double kSearchHorizonDays = 7.0;
constexpr double kNoEventDays = 14.0; // "nothing found" is the start plus this
constexpr double kStepPastEventDays = 1e-5;

class PassPredictor {
public:
    PassPredictor(const Observer& observer, const SatState& state)
        : m_observer(observer), m_state(state) {}

    // Day number of the next change of up/down after t0, or t0 + 14.
    double nextEvent(double t0) const;
    double maxElevation(double lo, double hi) const;
    double timeAtElevation(double lo, double hi, double targetDeg) const;
    // The pass from calendar time T: the one in progress when inProgress is set
    // and the body is up, else the next one.
    PassInfo pass(std::int64_t time, double minElevationDeg, bool inProgress) const;

    double elevation(double t) const;

private:
    bool up(double t) const { return elevation(t) >= 0.0; }
    bool rising(double t) const;
    double coarseStepDays() const;

    const Observer& m_observer;
    const SatState& m_state;
};

} // namespace skorval
