/*
 * Holds the per-process prediction state and keeps it in step with the shared element table. The
 * constructor opens the database and calls recompute, which copies the table and its stamp under
 * the table lock and derives every slot's state. trackingUpdate then brings each body to a time
 * and renews its pass events. Every method takes the one recursive mutex, so methods may call one
 * another while holding it. The query methods first call syncWithSharedTable, which re-derives
 * only when the table's stamp differs from the one recorded at the last copy.
 */
#include "orbit_library.h"

#include "platform/calendar.h"

#include "pass_predictor.h"
#include "propagator.h"

#include "day_number.h"

#include <algorithm>
#include <cstdint>
#include <ctime>

namespace skorval {

OrbitLibrary::OrbitLibrary(const SharedNames& names, Clock clock)
    : m_clock(clock ? std::move(clock) : Clock([] { return std::int64_t(std::time(nullptr)); })),
      m_database(m_lock), m_observer(makeObserver(kDefaultLatitudeDeg, kDefaultWestLongitudeDeg)) {
    // The table must be open before recompute reads its snapshot and stamp.
    m_database.open(names);
    recompute();
}

OrbitLibrary::~OrbitLibrary() {
    m_database.close();
}

OrbitLibrary& OrbitLibrary::instance() {
    // A function-local static: built once, on the first call, and destroyed at exit, whose
    // destructor closes the database.
    static OrbitLibrary library(SharedNames::fromEnvironment());
    return library;
}

void OrbitLibrary::recompute() {
    std::lock_guard guard(m_lock);
    recomputeLocked();
    // This re-enters the lock already held. The stamp was just recorded, so trackingUpdate does
    // not derive a second time.
    trackingUpdate(now(), false);
}

void OrbitLibrary::recomputeLocked() {
    const SlotArray records = [this] {
        // The stamp and the snapshot are read under the same table lock, so the stamp describes
        // exactly the records copied. A later write by another process makes the stamps differ and
        // triggers the next re-derivation.
        TableLockGuard tableLock(m_database.table());
        m_knownStamp = m_database.sharedStamp();
        return m_database.snapshot();
    }();
    for (int i = 0; i < kSlotCount; ++i) {
        SatState& s = m_states[i];
        // deriveState resets the whole state, so the longitude is saved here and put back below.
        const double longitude = s.longitudeDeg;
        // Slot 0 is derived as the Sun.
        deriveState(records[i], i == 0, s);
        // The longitudes stay; no latitude is known, so no ground track joins
        // across the change.
        s.longitudeDeg = longitude;
        s.previousLongitudeDeg = longitude;
        s.latitudeDeg = kNoLatitude;
        s.previousLatitudeDeg = kNoLatitude;
    }
    // The observer is rebuilt from its own coordinates, so whatever makeObserver derives is
    // renewed together with the slots.
    m_observer = makeObserver(m_observer.latitudeDeg, m_observer.westLongitudeDeg);
}

void OrbitLibrary::saveAndRecompute() {
    std::lock_guard guard(m_lock);
    m_database.save();
    recompute();
}

bool OrbitLibrary::syncWithSharedTable() {
    std::lock_guard guard(m_lock);
    if (m_database.sharedStamp() == m_knownStamp)
        return false;
    // recompute leaves m_knownStamp equal to the table's stamp, so later calls return false until
    // the next outside change.
    recompute();
    return true;
}

void OrbitLibrary::trackingUpdate(std::int64_t time, bool force) {
    std::lock_guard guard(m_lock);
    // A table another process has changed is re-derived first. Its bodies then
    // have no known position, so no ground track joins across the change, and
    // they are brought straight to T (not to the wall clock, which a host in
    // fast mode is far from).
    if (m_database.sharedStamp() != m_knownStamp)
        recomputeLocked();
    const double t = dayNumberFromCalendarTime(time);
    for (SatState& s : m_states) {
        if (!s.inUse)
            continue;
        // commitPosition moves the current longitude and latitude into the previous ones before
        // storing the new ones.
        commitPosition(s, propagate(s, t));
        // Events are renewed only once they lie in the past; for example, an event at day 100.5 is
        // renewed when t is 100.6. The peak stored is that of the pass under way when the body is
        // up, otherwise that of the next pass, with no minimum elevation.
        if (s.nextEventDayNumber < t || force) {
            const PassPredictor predictor(m_observer, s);
            s.nextEventDayNumber = predictor.nextEvent(t);
            s.maxElevationDeg = predictor.pass(time, 0.0, true).maxElevationDeg;
        }
    }
    m_previousUpdate = m_lastUpdate;
    m_lastUpdate = time;
}

void OrbitLibrary::setUserLocation(double latitudeDeg, double westLongitudeDeg) {
    std::lock_guard guard(m_lock);
    // The new observer must be in place before recompute, because its pass searches read
    // m_observer.
    m_observer = makeObserver(latitudeDeg, westLongitudeDeg);
    recompute();
}

void OrbitLibrary::setSlip(bool slip) {
    std::lock_guard guard(m_lock);
    m_slip = slip;
    // Turning slip off brings every body to the clock's time and renews all events, not only those
    // that have passed.
    if (!slip)
        trackingUpdate(now(), true);
}

SatState OrbitLibrary::state(int slot) const {
    // The range is checked before locking, so an invalid slot never touches m_states.
    if (slot < 0 || slot >= kSlotCount)
        return SatState{};
    std::lock_guard guard(m_lock);
    return m_states[slot];
}

bool OrbitLibrary::isSlotInUse(int slot) const {
    return state(slot).inUse;
}

LookAngles OrbitLibrary::position(int slot, double dayNumber, const Observer& observer) {
    std::lock_guard guard(m_lock);
    // This may re-derive the table and, through recompute, move every body to now() before the
    // query is answered.
    syncWithSharedTable();
    if (!isSlotInUse(slot))
        return LookAngles{};
    const OrbitPosition p = propagate(m_states[slot], dayNumber);
    return lookAngles(observer, p.x, p.y, p.z);
}

double OrbitLibrary::rangeRate(int slot, double dayNumber, const Observer& observer) {
    std::lock_guard guard(m_lock);
    syncWithSharedTable();
    if (!isSlotInUse(slot))
        return 0.0;
    return rangeRateKmS(observer, m_states[slot], dayNumber);
}

PassInfo OrbitLibrary::nextPass(int slot, std::int64_t time, double minElevationDeg,
                                bool inProgress) {
    std::lock_guard guard(m_lock);
    syncWithSharedTable();
    if (!isSlotInUse(slot))
        return noPass(time);
    return PassPredictor(m_observer, m_states[slot]).pass(time, minElevationDeg, inProgress);
}

void OrbitLibrary::forgetPositions() {
    std::lock_guard guard(m_lock);
    for (SatState& s : m_states) {
        s.latitudeDeg = kNoLatitude;
        s.previousLatitudeDeg = kNoLatitude;
    }
}

int OrbitLibrary::openWindow() {
    std::lock_guard guard(m_lock);
    // Takes the lowest free slot. Returns -1 when all 20 slots are open.
    for (int i = 0; i < kWindowSlotCount; ++i) {
        if (!m_windows[i]) {
            m_windows[i] = true;
            return i;
        }
    }
    return -1;
}

bool OrbitLibrary::closeWindow(int windowSlot) {
    std::lock_guard guard(m_lock);
    // Returns false for an index out of range or a slot already closed.
    if (!isWindowOpen(windowSlot))
        return false;
    m_windows[windowSlot] = false;
    return true;
}

bool OrbitLibrary::isWindowOpen(int windowSlot) const {
    std::lock_guard guard(m_lock);
    return windowSlot >= 0 && windowSlot < kWindowSlotCount && m_windows[windowSlot];
}

PassInfo noPass(std::int64_t time) {
    PassInfo info{};
    // kNoEventDays is 14, so day is 1,209,600 s: rise is at T plus 14 days and set at T plus 28
    // days.
    const auto day = static_cast<std::int64_t>(kNoEventDays * 86400.0);
    info.riseTime = platform::calendar::toWire32(time + day);
    info.setTime = platform::calendar::toWire32(time + 2 * day);
    info.startTime = info.riseTime;
    info.endTime = info.setTime;
    return info;
}

} // namespace skorval
