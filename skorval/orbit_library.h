#pragma once
// The library's state in one process: the element database, what is derived from
// it for prediction, the observer, the slip flag and the tracking windows. The
// exported functions work on one instance (OrbitLibrary::instance()); tests make
// their own instances with private station directories and clocks.
//
// Everything here is guarded by one re-entrant lock. The hosts call from their
// user-interface thread; the lock keeps a second thread from interleaving its
// propagations with a running search.

#include "element_database.h"
#include "observer.h"
#include "sat_state.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>

namespace skorval {

constexpr int kWindowSlotCount = 20;

class OrbitLibrary {
public:
    using Clock = std::function<std::int64_t()>;

    // Attaches to the shared table under names and derives everything for the
    // default location at the clock's time.
    explicit OrbitLibrary(const SharedNames& names, Clock clock = {});
    ~OrbitLibrary();
    OrbitLibrary(const OrbitLibrary&) = delete;
    OrbitLibrary& operator=(const OrbitLibrary&) = delete;

    // The process's instance, made on first use (after the host has exported
    // KELMORTH_HOME) and released at exit.
    static OrbitLibrary& instance();

    ElementDatabase& database() { return m_database; }
    std::recursive_mutex& lock() { return m_lock; }
    std::int64_t now() const { return m_clock(); }

    // Rebuilds every slot's derived state from the shared table, the observer,
    // and then brings the tracking state to the current time (unforced).
    void recompute();
    // A change made by this process: save, then recompute.
    void saveAndRecompute();
    // Propagates every body to T and renews next events that have passed (all of
    // them when forced). A table changed by another process is re-derived first.
    void trackingUpdate(std::int64_t time, bool force);
    // Re-derives when another process has changed the table since we last looked.
    // Returns true when it did.
    bool syncWithSharedTable();

    void setUserLocation(double latitudeDeg, double westLongitudeDeg);
    const Observer& observer() const { return m_observer; }
    void setSlip(bool slip);
    bool slip() const { return m_slip; }
    std::int64_t lastUpdateTime() const { return m_lastUpdate; }
    // The time of the update before the last one: the previous positions are
    // those of this time.
    std::int64_t previousUpdateTime() const { return m_previousUpdate; }

    // A copy of a slot's state; slots out of range give a state not in use.
    SatState state(int slot) const;
    bool isSlotInUse(int slot) const;

    LookAngles position(int slot, double dayNumber, const Observer& observer);
    // km/s, 0 for a slot not in use.
    double rangeRate(int slot, double dayNumber, const Observer& observer);
    PassInfo nextPass(int slot, std::int64_t time, double minElevationDeg, bool inProgress);

    // Sets the current and previous latitude of every body to "none", so that no
    // ground track joins across a map reload.
    void forgetPositions();

    // Tracking window slots.
    int openWindow();
    bool closeWindow(int windowSlot);
    bool isWindowOpen(int windowSlot) const;

private:
    void recomputeLocked();

    mutable std::recursive_mutex m_lock;
    Clock m_clock;
    ElementDatabase m_database;
    std::array<SatState, kSlotCount> m_states{};
    Observer m_observer;
    std::uint32_t m_knownStamp = 0;
    bool m_slip = false;
    std::int64_t m_lastUpdate = 0;
    std::int64_t m_previousUpdate = 0;
    std::array<bool, kWindowSlotCount> m_windows{};
};

// A pass result for "nothing found": rise 14 days after T and set 14 days after
// that, as the searches give when nothing rises.
PassInfo noPass(std::int64_t time);

} // namespace skorval
