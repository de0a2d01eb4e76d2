#pragma once
// What the orbit library does with every record it takes in: derive the orbit,
// place the body now, and look for its next rise or set from a station. Shared
// by the fuzz targets of the element readers.

#include "skorval/day_number.h"
#include "skorval/element_record.h"
#include "skorval/observer.h"
#include "skorval/pass_predictor.h"
#include "skorval/propagator.h"

namespace fuzzing {

// The rise-and-set search is slow (days of orbit in small steps), so callers
// with many records search from the first only.
inline void followOrbit(const SatElements& record, bool searchPass = true) {
    skorval::SatState state;
    skorval::deriveState(record, false, state);
    if (!state.inUse)
        return;
    const double t = skorval::dayNumberFromCalendarTime(1714564800);
    skorval::commitPosition(state, skorval::propagate(state, t));
    if (!searchPass)
        return;
    const skorval::Observer observer =
        skorval::makeObserver(skorval::kDefaultLatitudeDeg, skorval::kDefaultWestLongitudeDeg);
    skorval::PassPredictor(observer, state).nextEvent(t);
}

} // namespace fuzzing
