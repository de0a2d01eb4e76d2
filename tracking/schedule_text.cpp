/*
 * Builds the text of satellite pass schedules. A caller calls ScheduleEngine::step repeatedly;
 * each call appends ScheduleLines, the engine stops itself after each batch of passes until more()
 * is called, and finish() ends it for good. The non-Multi kinds ask the pass source for one pass
 * after another, starting at the request's start time. Multi first spends six steps collecting the
 * qualifying passes of up to six satellites over the period, sorts them by rise time, and then
 * emits one pass per step. multiScheduleLog drives a Multi engine to the end and joins its
 * loggable lines.
 */
#include "schedule_text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>

namespace tracking {

namespace {

constexpr int kDaySeconds = 86400;

std::string format(const char* pattern, ...) {
    // Output longer than 255 characters is truncated by vsnprintf.
    char buffer[256];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

std::tm brokenDown(std::int64_t time, bool localTime) {
    const std::time_t t = time;
    std::tm tm{};
    if (localTime)
        localtime_r(&t, &tm);
    else
        gmtime_r(&t, &tm);
    return tm;
}

// A pass whose set time lies at least kNoPassSpan after its rise is how the source reports that no
// pass was found.
bool noPassFound(const PassInfo& p) {
    return std::int64_t(p.setTime) - p.riseTime >= kNoPassSpan;
}

} // namespace

int LibraryPassSource::satelliteSlot(const std::string& name) {
    return SkorvalGetSatIndex(name.c_str());
}

PassInfo LibraryPassSource::nextPass(int slot, std::int64_t time) {
    return SkorvalGetNextPass(slot, time, 0.0, 0);
}

LookAngles LibraryPassSource::position(int slot, std::int64_t time) {
    return SkorvalGetSatPosition(slot, time);
}

// Picks the smallest step whose 21 multiples cover the pass, which keeps a full listing to about
// twenty position lines. A 900 s pass gets 60 s (1260 >= 900); a 1500 s pass gets 120 s. Passes
// over 604800 s fall back to a whole day.
std::int64_t fullScheduleStep(std::int64_t passSeconds) {
    static constexpr std::int64_t kSteps[] = {60,   120,  300,   600,   900,   1800,
                                              3600, 7200, 10800, 14400, 21600, 28800};
    for (std::int64_t step : kSteps) {
        if (std::int64_t(step) * 21 >= passSeconds)
            return step;
    }
    return kDaySeconds;
}

std::string scheduleTimeText(std::int64_t time, bool localTime) {
    const std::tm t = brokenDown(time, localTime);
    return format("%2d:%02d:%02d %2d/%02d/%04d", t.tm_hour, t.tm_min, t.tm_sec, t.tm_mday,
                  t.tm_mon + 1, t.tm_year + 1900);
}

// Only Multi uses the period end, clamped to 0..28 days; the other kinds look up one slot here and
// reuse it. A Full schedule stops after every pass, the others after five.
ScheduleEngine::ScheduleEngine(PassSource& source, ScheduleRequest request)
    : m_source(source), m_request(std::move(request)) {
    m_searchTime = m_request.startTime;
    if (m_request.kind == ScheduleKind::Multi) {
        const double length = std::clamp(m_request.lengthDays, 0.0, 28.0);
        m_periodEnd = m_request.startTime + static_cast<std::int64_t>(length * kDaySeconds);
    } else {
        m_slot = m_source.satelliteSlot(m_request.satellite);
    }
    m_batchSize = m_request.kind == ScheduleKind::Full ? 1 : 5;
}

// Has no effect once the engine has finished, so a finished schedule cannot be resumed.
void ScheduleEngine::more() {
    if (!m_finished)
        m_stopped = false;
}

void ScheduleEngine::finish() {
    m_stopped = true;
    m_finished = true;
    m_moreEnabled = false;
}

void ScheduleEngine::step(std::vector<ScheduleLine>& out) {
    if (m_stopped)
        return;
    if (m_request.kind != ScheduleKind::Multi) {
        singleStep(out);
        return;
    }
    // The first six steps each scan one satellite; the stable sort keeps place order among passes
    // with equal rise times.
    if (m_collectPlace < 6) {
        collectPlace(m_collectPlace++, out);
        if (m_collectPlace == 6) {
            std::stable_sort(m_passes.begin(), m_passes.end(),
                             [](const TaggedPass& a, const TaggedPass& b) {
                                 return a.pass.riseTime < b.pass.riseTime;
                             });
            // A schedule that finds nothing says so, on screen and in
            // SCHEDULE.TXT, rather than ending blank.
            if (m_passes.empty()) {
                out.push_back({format("No passes with a maximum elevation of at least %.1lf "
                                      "degrees in the next %.3lf days",
                                      m_request.minMaxElevationDeg,
                                      std::clamp(m_request.lengthDays, 0.0, 28.0)),
                               kScheduleRed});
                finish();
            }
        }
        return;
    }
    // This branch is reached only when the list is non-empty, because an empty list finishes the
    // engine during collection.
    const TaggedPass& next = m_passes[m_nextPass++];
    const std::string& name = m_request.satellites[static_cast<std::size_t>(next.place)];
    formatPass(name, m_source.satelliteSlot(name), next.pass, out);
    if (m_nextPass >= m_passes.size())
        finish();
}

void ScheduleEngine::singleStep(std::vector<ScheduleLine>& out) {
    const PassInfo p = m_source.nextPass(m_slot, m_searchTime);
    if (noPassFound(p)) {
        out.push_back({"Warning : Unable to calculate schedule", kScheduleRed});
        out.push_back({"", kScheduleBlack});
        out.push_back({"This satellite does not rise or set in the next 7 days", kScheduleBlack});
        m_printEnabled = false;
        finish();
        return;
    }
    // The next search starts 2 s after this set, so the same pass is not returned again.
    m_searchTime = p.setTime + 2;
    formatPass(m_request.satellite, m_slot, p, out);
}

void ScheduleEngine::collectPlace(int place, std::vector<ScheduleLine>& out) {
    const std::string& name = m_request.satellites[static_cast<std::size_t>(place)];
    if (name.empty())
        return;
    out.push_back({"Calculating..." + name, kScheduleBlue, false, true});
    out.push_back({"", kScheduleBlue, false, true});
    const int slot = m_source.satelliteSlot(name);
    std::int64_t t = m_request.startTime;
    // The search runs even for passes that are too low, so that time advances; low passes, and any
    // beyond kMaxMultiPasses, are dropped without ending the scan.
    while (t < m_periodEnd) {
        const PassInfo p = m_source.nextPass(slot, t);
        // Passes rising after the period belong to a longer schedule.
        if (noPassFound(p) || p.riseTime >= m_periodEnd)
            break;
        // The search time moves forward by at least one second even if the reported set time is
        // not after t, so the loop always ends.
        t = std::max<std::int64_t>(t + 1, std::int64_t(p.setTime) + 2);
        if (p.maxElevationDeg >= m_request.minMaxElevationDeg &&
            m_passes.size() < std::size_t(kMaxMultiPasses))
            m_passes.push_back(TaggedPass{p, place});
    }
}

void ScheduleEngine::formatPass(const std::string& name, int slot, const PassInfo& p,
                                std::vector<ScheduleLine>& out) {
    const bool full = m_request.kind == ScheduleKind::Full;
    const bool local = m_request.localTime;
    out.push_back({format("Kelmorth Zenolt Schedule for %s - User Location : %s", name.c_str(),
                          m_request.locationName.c_str()),
                   kScheduleBlack, full});
    out.push_back({format("Rise : %s   Azimuth=%.0lf", scheduleTimeText(p.riseTime, local).c_str(),
                          p.riseAzimuthDeg),
                   kScheduleBlue});
    if (full) {
        const std::int64_t step = fullScheduleStep(p.setTime - p.riseTime);
        // Positions run from one step after rise to before set: a 600 s pass with a 60 s step
        // gives rise+60 through rise+540, nine lines.
        for (std::int64_t t = std::int64_t(p.riseTime) + step; t < p.setTime; t += step) {
            const LookAngles a = m_source.position(slot, static_cast<std::int64_t>(t));
            out.push_back({format("%s   Azimuth=%5.1lf  Elevation=%4.1lf",
                                  scheduleTimeText(static_cast<std::int64_t>(t), local).c_str(),
                                  a.azimuthDeg, a.elevationDeg),
                           kScheduleRed});
        }
    }
    out.push_back({format("Set  : %s   Azimuth=%.0lf", scheduleTimeText(p.setTime, local).c_str(),
                          p.setAzimuthDeg),
                   kScheduleBlue});
    if (!full)
        out.push_back({format("Max. Elevation : %.1lf", p.maxElevationDeg), kScheduleBlack});
    out.push_back({"", kScheduleBlack});
    // Every formatted pass counts toward the batch; reaching the batch size stops the engine until
    // more() is called.
    if (++m_shownInBatch >= m_batchSize) {
        m_stopped = true;
        m_shownInBatch = 0;
    }
}

std::string multiScheduleLog(PassSource& source, const ScheduleRequest& request) {
    ScheduleRequest multi = request;
    multi.kind = ScheduleKind::Multi;
    ScheduleEngine engine(source, multi);
    std::string log;
    std::vector<ScheduleLine> lines;
    // The engine is resumed whenever it stops, so a single call runs the whole schedule; the lines
    // are cleared each step so that each line is logged only once.
    while (!engine.finished()) {
        if (engine.stopped())
            engine.more();
        lines.clear();
        engine.step(lines);
        for (const ScheduleLine& line : lines) {
            if (!line.noLog)
                log += line.text + "\n";
        }
    }
    return log;
}

} // namespace tracking
