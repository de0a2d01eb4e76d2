#pragma once
// ScheduledPolarReception: runs a polar reception core unattended. At every
// poll it asks the scheduler what to do and does it to the core: sets the
// decoder up for a scheduled pass and arms it, begins the wait for the picture
// at the pass's start time, gives up a pass that brought no picture, lends the
// shared port back and forth with the geostationary reception, and keeps the
// record of saved pictures with the deletion of the oldest.
//
// Window-free; owned by the thread that polls the core.

#include "polar_parameters.h"
#include "polar_reception_core.h"
#include "polar_scheduler.h"

#include <functional>

namespace polar {

struct ScheduledReceptionHooks {
    // The geostationary reception runs on the polar port; it has finished its
    // start-up; it is to lend the port now.
    std::function<bool()> geoOnSharedPort;
    std::function<bool()> geoStartupDone;
    std::function<void()> suspendGeo;
    // It may have the port back.
    std::function<void()> resumeGeo;
    std::function<void(const QString&)> status;
    // A pass was started, or given up without a picture.
    std::function<void(const PolarScheduleEntry&)> started;
    std::function<void(const PolarScheduleEntry&)> abandoned;
};

struct ScheduledReceptionOptions {
    // The station's parameters (input, delay, level names); the pass supplies
    // type, direction, channel and sync.
    PolarParameters base;
    // "Delete old files" and "No. of files to keep".
    bool deleteOldFiles = false;
    int filesToKeep = 20;
    QString saveDirectory;
};

class ScheduledPolarReception {
public:
    // Polls of 250 ms waited after suspending a geostationary reception on the
    // shared port, before the polar decoder reads it.
    static constexpr int kLendTicks = 8;

    ScheduledPolarReception(PolarReceptionCore& core, PolarPicture& picture,
                            PolarScheduler& scheduler)
        : m_core(core), m_picture(picture), m_scheduler(scheduler) {}

    void setHooks(ScheduledReceptionHooks hooks) { m_hooks = std::move(hooks); }
    void setOptions(ScheduledReceptionOptions options) { m_options = std::move(options); }

    // After each poll of the core.
    void tick(long long nowUtc);
    // The automatic schedule's offer; the status names the pass when it is new.
    void offer(const PolarScheduleEntry& entry, bool localTime);
    // A picture was saved: records it and deletes the oldest beyond the number
    // to keep. Returns the file deleted, if any.
    QString pictureSaved(const QString& path);

    // The decoder parameters of an entry.
    static PolarParameters parametersFor(const PolarScheduleEntry& entry,
                                         const PolarParameters& base, bool automatic);

private:
    void start(const PolarScheduleEntry& entry);
    void status(const QString& text);

    PolarReceptionCore& m_core;
    PolarPicture& m_picture;
    PolarScheduler& m_scheduler;
    ScheduledReceptionHooks m_hooks;
    ScheduledReceptionOptions m_options;
    // Ticks left before a pass started on a lent port is set up.
    int m_lendTicks = -1;
    PolarScheduleEntry m_pending;
    bool m_geoSuspended = false;
};

} // namespace polar
