/*
 * Turns the scheduler's decisions into actions on the reception core, the decoder's shared state
 * and the geostationary hooks. tick runs after each poll: while a port loan counts down it only
 * counts; otherwise it hands the scheduler the time, the core state and the shared-port situation
 * and acts on the decision. start sets the decoder up for an entry and arms it or sets it
 * searching; Abandon clears the stop time, returns the state to AutosaveWaiting and resumes a
 * suspended geostationary reception.
 */
#include "scheduled_reception.h"

#include "polar_autosave.h"
#include "polar_types.h"

#include <QDateTime>

#include <algorithm>

namespace polar {

PolarParameters ScheduledPolarReception::parametersFor(const PolarScheduleEntry& entry,
                                                       const PolarParameters& base,
                                                       bool automatic) {
    PolarParameters p = base;
    // An unknown type code becomes NOAA.
    p.satelliteType = geometryOf(entry.satelliteType).type;
    // Direction 0 is ascending; any other value is descending.
    p.ascending = entry.direction == 0;
    // The channel is clamped to 0..kScheduleChannels - 1 and stored counting from 1, so entry
    // channel 0 becomes code 1.
    p.channelCode = std::clamp(entry.channel, 0, kScheduleChannels - 1) + 1;
    if (p.satelliteType == kNoaa)
        p.noaaEveryLine = entry.syncMode != 0;
    else
        p.asynchronous = entry.syncMode != 0;
    if (p.satelliteType == kMeteor)
        p.meteorSync = entry.syncVariant ? MeteorSyncType::Type221 : MeteorSyncType::Type35;
    if (p.satelliteType == kOkean)
        p.okeanSync = entry.syncVariant ? OkeanSyncType::Stripes : OkeanSyncType::WhiteBar;
    // Only an automatic reception carries the pass's satellite and level names; otherwise both are
    // empty.
    p.satelliteName = automatic ? entry.satelliteName : QString();
    p.levelName = automatic ? entry.levelName : QString();
    return p;
}

void ScheduledPolarReception::status(const QString& text) {
    if (m_hooks.status)
        m_hooks.status(text);
}

void ScheduledPolarReception::offer(const PolarScheduleEntry& entry, bool localTime) {
    // Nothing is offered or shown while the core is not running.
    if (!m_core.running())
        return;
    // The status line changes only when the scheduler accepts the offer.
    if (!m_scheduler.offer(entry, m_core.state()))
        return;
    QDateTime t = QDateTime::fromSecsSinceEpoch(entry.time, Qt::UTC);
    if (localTime)
        t = t.toLocalTime();
    status(QString::asprintf("Waiting for %s at %02d:%02d:%02d", qPrintable(entry.satelliteName),
                             t.time().hour(), t.time().minute(), t.time().second()));
}

void ScheduledPolarReception::tick(long long nowUtc) {
    if (!m_core.running())
        return;
    // During a loan the scheduler is not asked; after kLendTicks polls (8 of 250 ms, 2 s) the
    // pending entry starts.
    if (m_lendTicks > 0) {
        if (--m_lendTicks == 0)
            start(m_pending);
        return;
    }
    ScheduleTick t;
    t.now = nowUtc;
    t.state = m_core.state();
    t.geoOnSharedPort = m_hooks.geoOnSharedPort && m_hooks.geoOnSharedPort();
    // Without a geostationary reception on the shared port, its start-up counts as done.
    t.geoStartupDone = !t.geoOnSharedPort || (m_hooks.geoStartupDone && m_hooks.geoStartupDone());
    const ScheduleDecision d = m_scheduler.tick(t);
    switch (d.action) {
    case ScheduleAction::Start:
        // The geostationary reception must let go of the port first: it is suspended now and the
        // pass starts after the loan countdown.
        if (t.geoOnSharedPort) {
            if (m_hooks.suspendGeo)
                m_hooks.suspendGeo();
            m_geoSuspended = true;
            m_pending = d.entry;
            m_lendTicks = kLendTicks;
        } else {
            start(d.entry);
        }
        break;
    case ScheduleAction::Begin:
        // The decoder begins searching for the picture start.
        m_core.decoder().shared().state.store(PolarState::WaitingForImage,
                                              std::memory_order_release);
        break;
    case ScheduleAction::Abandon:
        // A stop time of 0 clears the timed stop.
        m_core.setStopTime(0);
        m_core.decoder().shared().state.store(PolarState::AutosaveWaiting,
                                              std::memory_order_release);
        status(QStringLiteral("Autosave : Waiting..."));
        if (m_geoSuspended && m_hooks.resumeGeo)
            m_hooks.resumeGeo();
        m_geoSuspended = false;
        // The abandoned hook runs only when the scheduler still holds a current entry.
        if (m_scheduler.current() && m_hooks.abandoned)
            m_hooks.abandoned(*m_scheduler.current());
        break;
    case ScheduleAction::None:
        // A picture that ended hands the shared port back through the core.
        if (t.state == PolarState::AutosaveWaiting)
            m_geoSuspended = false;
        break;
    }
}

void ScheduledPolarReception::start(const PolarScheduleEntry& entry) {
    // Cancels any loan countdown, so a start that came straight from a Start decision is not
    // repeated.
    m_lendTicks = -1;
    const bool automatic = m_scheduler.automatic();
    status(QStringLiteral("Waiting for image"));
    const PolarParameters p = parametersFor(entry, m_options.base, automatic);
    // An automatic pass waits armed for its start time; a manual one searches at once.
    m_core.beginScheduledPicture(p, entry.time,
                                 automatic ? PolarState::Armed : PolarState::WaitingForImage);
    m_core.setStopTime(automatic ? entry.stopTime : 0);
    if (automatic) {
        m_picture.setNamePrefix(entry.satelliteName);
        // When no elements can be attached for the satellite, the old ones are cleared.
        if (!m_picture.attachElements(entry.satelliteName))
            m_picture.clearElements();
    } else {
        m_picture.setNamePrefix(QStringLiteral("Polar"));
    }
    if (m_hooks.started)
        m_hooks.started(entry);
}

QString ScheduledPolarReception::pictureSaved(const QString& path) {
    // Without deletion or with no positive count, nothing is recorded and an empty string is
    // returned.
    if (!m_options.deleteOldFiles || m_options.filesToKeep <= 0)
        return {};
    return recordSavedPicture(m_options.saveDirectory, path, m_options.filesToKeep).deleted;
}

} // namespace polar
