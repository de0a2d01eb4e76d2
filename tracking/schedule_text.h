#pragma once
// The pass tables: the quick schedule (the next passes of one satellite, five at
// a time), the full schedule (one pass at a time with the satellite's azimuth and
// elevation through it) and the multi schedule (every pass of up to six
// satellites within some days that climbs high enough, in time order). The
// engine does one step per timer tick and produces coloured lines, which the
// Schedule window shows and logs to SCHEDULE.TXT, and halvex-tool prints.
// Window-free; used on one thread.

#include "skorval/include/skorval.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tracking {

enum ScheduleColour { kScheduleBlack = 0, kScheduleBlue = 1, kScheduleRed = 2 };

struct ScheduleLine {
    std::string text;
    int colour = kScheduleBlack;
    bool clear = false; // empty the window first
    bool noLog = false; // not written to SCHEDULE.TXT
    bool operator==(const ScheduleLine&) const = default;
};

// Where the passes come from: the orbit library's exports in the programs, a
// private library instance in tests.
class PassSource {
public:
    virtual ~PassSource() = default;
    // The slot of a satellite by name, -1 when the database has none.
    virtual int satelliteSlot(const std::string& name) = 0;
    // The next pass from time on, without a pass already in progress.
    virtual PassInfo nextPass(int slot, std::int64_t time) = 0;
    virtual LookAngles position(int slot, std::int64_t time) = 0;
};

// The orbit library's exported functions.
class LibraryPassSource final : public PassSource {
public:
    int satelliteSlot(const std::string& name) override;
    PassInfo nextPass(int slot, std::int64_t time) override;
    LookAngles position(int slot, std::int64_t time) override;
};

enum class ScheduleKind { Quick, Full, Multi };

struct ScheduleRequest {
    ScheduleKind kind = ScheduleKind::Quick;
    std::string satellite;                 // quick and full
    std::array<std::string, 6> satellites; // multi; empty places are skipped
    double minMaxElevationDeg = 0.0;       // multi
    double lengthDays = 0.0;               // multi
    std::int64_t startTime = 0;            // real time when the schedule starts
    std::string locationName;
    bool localTime = false;
};

// A search that found nothing within its horizon returns rise and set this far
// apart.
constexpr std::int64_t kNoPassSpan = 604800;
constexpr int kMaxMultiPasses = 999;

class ScheduleEngine {
public:
    ScheduleEngine(PassSource& source, ScheduleRequest request);

    // One timer tick; appends the lines it produces. Does nothing while stopped.
    void step(std::vector<ScheduleLine>& out);
    bool stopped() const { return m_stopped; }
    // "More...": the next batch.
    void more();
    bool moreEnabled() const { return m_moreEnabled; }
    bool printEnabled() const { return m_printEnabled; }
    // Nothing more will ever come.
    bool finished() const { return m_finished; }

    // Passes kept by a multi schedule, in rise order, with their place numbers.
    struct TaggedPass {
        PassInfo pass{};
        int place = 0;
    };
    const std::vector<TaggedPass>& multiPasses() const { return m_passes; }

private:
    void singleStep(std::vector<ScheduleLine>& out);
    void collectPlace(int place, std::vector<ScheduleLine>& out);
    void formatPass(const std::string& name, int slot, const PassInfo& p,
                    std::vector<ScheduleLine>& out);
    void finish();

    PassSource& m_source;
    ScheduleRequest m_request;
    int m_slot = -1;
    std::int64_t m_searchTime = 0;
    int m_batchSize = 5;
    int m_shownInBatch = 0;
    bool m_stopped = false;
    bool m_finished = false;
    bool m_moreEnabled = true;
    bool m_printEnabled = true;
    // Multi mode.
    std::int64_t m_periodEnd = 0;
    int m_collectPlace = 0;
    std::vector<TaggedPass> m_passes;
    std::size_t m_nextPass = 0;
};

// The step of a full schedule: the first of the usual steps that cuts the pass
// into at most 21 parts.
std::int64_t fullScheduleStep(std::int64_t passSeconds);

// "hh:mm:ss dd/mm/yyyy" as the schedule shows a time.
std::string scheduleTimeText(std::int64_t time, bool localTime);

// Every line of a multi schedule that SCHEDULE.TXT holds once it has run to its
// end, each ending in a newline.
std::string multiScheduleLog(PassSource& source, const ScheduleRequest& request);

} // namespace tracking
