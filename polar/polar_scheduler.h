#pragma once
// The unattended side of polar reception: when a scheduled or automatic pass is
// started, armed, begun and abandoned, and which pass the automatic schedule
// offers next. Pure decisions over the current time and the reception state, so
// that the reception window, the headless receiver and the tests share them.

#include "polar_schedule.h"

#include "skorval/include/skorval.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace polar {

enum class PolarMode { Manual, Schedule, Automatic };

// What the scheduler sees at one tick.
struct ScheduleTick {
    long long now = 0; // seconds since 1970, UTC
    int state = 0;     // PolarState
    // The geostationary reception runs on the polar port; it has finished its
    // start-up (only then may a picture be started on the shared port).
    bool geoOnSharedPort = false;
    bool geoStartupDone = false;
};

enum class ScheduleAction {
    None,
    // Start the entry: set the decoder up for it and arm it (automatic) or wait
    // for the picture start (schedule).
    Start,
    // An armed automatic entry has reached its start time: wait for the picture.
    Begin,
    // The wait is over without a picture: back to waiting for the next entry.
    Abandon,
};

struct ScheduleDecision {
    ScheduleAction action = ScheduleAction::None;
    // The entry started (Start only).
    PolarScheduleEntry entry;
};

class PolarScheduler {
public:
    // Seconds either side of an entry's time in which it is started (both ends
    // excluded); the earlier opening on a port shared with geostationary
    // reception; the longest wait for a picture start.
    static constexpr long long kWindow = 30;
    static constexpr long long kSharedPortLead = 270;
    static constexpr long long kWaitLimit = 900;

    explicit PolarScheduler(PolarMode mode = PolarMode::Manual) : m_mode(mode) {}

    PolarMode mode() const { return m_mode; }
    bool automatic() const { return m_mode == PolarMode::Automatic; }
    // Schedule mode: the entries taken when the reception opened.
    void setEntries(std::vector<PolarScheduleEntry> entries);
    const std::vector<PolarScheduleEntry>& entries() const { return m_entries; }

    // Automatic mode: the pass the automatic schedule offers, taken only while
    // the reception waits between pictures (AutosaveWaiting). Returns true when
    // it was taken and its time differs from the entry held before (the window
    // then says whom it waits for).
    bool offer(const PolarScheduleEntry& entry, int state);
    const std::optional<PolarScheduleEntry>& offered() const { return m_offered; }
    // The entry being armed, waited for or read.
    const std::optional<PolarScheduleEntry>& current() const { return m_current; }

    ScheduleDecision tick(const ScheduleTick& t);

private:
    bool inWindow(const PolarScheduleEntry& e, const ScheduleTick& t) const;

    PolarMode m_mode;
    std::vector<PolarScheduleEntry> m_entries;
    // Schedule entries already started (never fired twice, whatever the clock
    // does afterwards).
    std::vector<bool> m_used;
    std::optional<PolarScheduleEntry> m_offered;
    std::optional<PolarScheduleEntry> m_current;
    // The time of the last automatic entry started, so a pass is started once.
    long long m_lastAutoTime = -1;
    long long m_waitBegan = 0;
};

// --- The automatic schedule ---------------------------------------------------

// One satellite of the tracking window that provides the automatic options.
struct AutoPlace {
    int slot = -1; // element database slot; negative when empty or unknown
    QString name;
    bool enabled = false;
    int channel = 5;
    int priority = 1; // 1 highest
    int satelliteType = 3;
    int syncMode = 1;
    int syncVariant = 0;
    QString levelName;
};

struct AutoOptions {
    std::array<AutoPlace, 6> places;
    double minMaxElevationDeg = 10.0;
    double startStopElevationDeg = 0.0;
    bool startStopEnabled = false;
};

// The pass search of the orbit library: SkorvalGetNextPass(slot, time, min
// elevation, in progress).
using NextPassFunction = std::function<PassInfo(int slot, long long time, double minElevationDeg)>;

// 1 for a pass that goes from north to south (descending: it rises further
// from the south than it sets), 0 for one going north (ascending).
int passDirection(const PassInfo& pass);

// The next pass to receive: the earliest rising pass of an enabled satellite
// that reaches the smallest maximum elevation within four days, the smaller
// priority number winning a tie, cut short 10 s before a higher-priority pass
// that would begin during it. Nothing when no pass qualifies or it has ended.
std::optional<PolarScheduleEntry> chooseNextPass(const AutoOptions& options, long long now,
                                                 const NextPassFunction& nextPass);

} // namespace polar
