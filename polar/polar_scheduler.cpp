/*
 * Decides at each tick, from the reception state and the clock, whether a scheduled or automatic
 * pass is started, begun or abandoned, and picks the automatic schedule's next pass from orbit
 * predictions. setEntries supplies schedule-mode entries and offer the automatic candidate; tick
 * reads them while the reception waits between pictures, keeps the chosen entry and the moment its
 * wait began, and in the armed and waiting states tests that entry against the clock.
 * chooseNextPass stands apart: it asks a caller-given pass search about each enabled place and
 * returns the single entry that offer then takes.
 */
#include "polar_scheduler.h"

#include "polar_types.h"

#include <algorithm>
#include <cmath>

namespace polar {

void PolarScheduler::setEntries(std::vector<PolarScheduleEntry> entries) {
    m_entries = std::move(entries);
    // One used flag per entry; calling again makes every entry startable once more.
    m_used.assign(m_entries.size(), false);
}

bool PolarScheduler::offer(const PolarScheduleEntry& entry, int state) {
    if (m_mode != PolarMode::Automatic || state != PolarState::AutosaveWaiting)
        return false;
    // A changed offer is one where nothing was held or the time differs; the same time with other
    // fields updates silently.
    const bool changed = !m_offered || m_offered->time != entry.time;
    m_offered = entry;
    return changed;
}

bool PolarScheduler::inWindow(const PolarScheduleEntry& e, const ScheduleTick& t) const {
    const long long lead = t.geoOnSharedPort ? kSharedPortLead : kWindow;
    // Both ends are excluded: an entry at 1000 starts for now in 971..1029, or from 731 on a port
    // shared with geostationary reception.
    return t.now > e.time - lead && t.now < e.time + kWindow;
}

ScheduleDecision PolarScheduler::tick(const ScheduleTick& t) {
    ScheduleDecision d;
    switch (t.state) {
    case PolarState::AutosaveWaiting: {
        // Each waiting tick forgets the previous entry, so the armed and waiting checks only ever
        // see one chosen by a Start.
        m_current.reset();
        // The geostationary side must have its port open before it can lend it.
        if (t.geoOnSharedPort && !t.geoStartupDone)
            return d;
        if (m_mode == PolarMode::Schedule) {
            // The first unused entry in its window wins, in list order, and is marked used at once
            // so a clock that goes back cannot start it again.
            for (std::size_t i = 0; i < m_entries.size(); ++i) {
                if (m_used[i] || !inWindow(m_entries[i], t))
                    continue;
                m_used[i] = true;
                m_current = m_entries[i];
                break;
            }
        } else if (m_mode == PolarMode::Automatic && m_offered &&
                   m_offered->time != m_lastAutoTime && inWindow(*m_offered, t) &&
                   t.now < m_offered->stopTime) {
            m_lastAutoTime = m_offered->time;
            m_current = m_offered;
        }
        if (m_current) {
            // The wait's start is what WaitingForImage measures its limits from.
            m_waitBegan = t.now;
            d.action = ScheduleAction::Start;
            d.entry = *m_current;
        }
        return d;
    }
    case PolarState::Armed:
        if (!m_current || t.now >= m_current->stopTime ||
            t.now <= m_current->time - kSharedPortLead - kWindow)
            // Past its end, or the clock went back before the pass was due:
            // the schedule is looked at afresh.
            d.action = ScheduleAction::Abandon;
        else if (t.now >= m_current->startTime)
            d.action = ScheduleAction::Begin;
        return d;
    case PolarState::WaitingForImage:
        if (!m_current)
            return d;
        // With a wait begun at 1000, any mode abandons at 1901 or at a clock below 970; automatic
        // also abandons once the stop time is reached.
        if ((automatic() && t.now >= m_current->stopTime) || t.now - m_waitBegan > kWaitLimit ||
            t.now < m_waitBegan - kWindow)
            d.action = ScheduleAction::Abandon;
        return d;
    default:
        return d;
    }
}

int passDirection(const PassInfo& pass) {
    // Compares how far each azimuth is from due south: rise 350° and set 170° give 170 > 10, so 1
    // (descending).
    return std::fabs(pass.riseAzimuthDeg - 180.0) > std::fabs(pass.setAzimuthDeg - 180.0) ? 1 : 0;
}

std::optional<PolarScheduleEntry> chooseNextPass(const AutoOptions& options, long long now,
                                                 const NextPassFunction& nextPass) {
    constexpr long long kHorizon = 4LL * 86400;
    const long long horizon = now + kHorizon;
    // The start/stop elevation reaches the search only when enabled; otherwise 0.
    const double minElevation = options.startStopEnabled ? options.startStopElevationDeg : 0.0;

    struct Candidate {
        const AutoPlace* place;
        PassInfo pass;
        long long start, end;
    };
    std::vector<Candidate> candidates;
    for (const AutoPlace& place : options.places) {
        if (place.slot < 0 || !place.enabled || !nextPass)
            continue;
        long long t = now;
        PassInfo pass{};
        double best = -99.9;
        bool found = false;
        // Passes of one place are stepped through, each search starting 2 s after the last set,
        // until one reaches the smallest maximum elevation or the four-day horizon (345600 s) is
        // passed.
        while (t < horizon && best < options.minMaxElevationDeg) {
            pass = nextPass(place.slot, t, minElevation);
            best = pass.maxElevationDeg;
            // A search that does not move on (no pass, or a broken record) ends here.
            if (pass.setTime + 2LL <= t || pass.riseTime <= 0)
                break;
            t = pass.setTime + 2LL;
            found = true;
        }
        // The place is skipped when no pass was found or the last one rises past the horizon or
        // stays too low.
        if (!found || pass.riseTime >= horizon || pass.maxElevationDeg < options.minMaxElevationDeg)
            continue;
        Candidate c{&place, pass, pass.startTime, pass.endTime};
        // A window that starts at the rise is widened 30 s each side: rise 1000 with end 1600
        // gives 970..1630.
        if (c.start == pass.riseTime) {
            c.start -= 30;
            c.end += 30;
        }
        candidates.push_back(c);
    }
    if (candidates.empty())
        return std::nullopt;

    // The earliest rise wins; on equal rises the smaller priority number.
    const Candidate* best = &candidates.front();
    for (const Candidate& c : candidates) {
        if (c.pass.riseTime < best->pass.riseTime ||
            (c.pass.riseTime == best->pass.riseTime && c.place->priority < best->place->priority))
            best = &c;
    }
    long long end = best->end;
    for (const Candidate& c : candidates) {
        if (&c == best)
            continue;
        // A higher-priority pass rising before this end cuts it 10 s before its own start: best
        // end 1630 and a start at 1500 give 1490.
        if (c.pass.riseTime < best->end && c.place->priority < best->place->priority)
            end = std::min(end, c.start - 10);
    }
    // A pass cut back to now or earlier is not offered.
    if (end <= now)
        return std::nullopt;

    const AutoPlace& p = *best->place;
    PolarScheduleEntry e;
    e.direction = passDirection(best->pass);
    e.channel = p.channel;
    e.time = best->pass.riseTime;
    e.startTime = best->start;
    e.stopTime = end;
    e.satelliteType = p.satelliteType;
    e.syncMode = p.syncMode;
    e.syncVariant = p.syncVariant;
    e.satelliteName = p.name;
    e.levelName = p.levelName;
    return e;
}

} // namespace polar
