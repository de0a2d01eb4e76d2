/*
 * Turns shoreline and border lines into at most kMaxBoundarySegments Meteosat map segments.
 * addRuns projects each vertex inside the latitude and longitude box through a spin-stabilised
 * projection and cuts a line wherever a vertex falls outside or does not project. Each run then
 * gets a significance per vertex, the chord distance in sector pixels, and its extent. A geometric
 * bisection finds the smallest tolerance whose segment count fits the table, and the runs are
 * emitted at that tolerance, coasts before borders, with borders held to 1.5 times the tolerance.
 */
#include "boundary_builder.h"

#include "line_simplifier.h"
#include "sat_view.h"

#include <algorithm>
#include <cmath>

namespace mapgen {

namespace {

// Europe, Africa and the Middle East.
constexpr double kSouth = -40.0;
constexpr double kNorth = 75.0;
constexpr double kWest = -30.0;
constexpr double kEast = 65.0;
// D-sector pixels per map unit.
constexpr double kSectorScale = 2415.0 / 12800.0;
// Borders matter less than coasts, so they are simplified harder.
constexpr double kBorderFactor = 1.5;

// One unbroken stretch of projected vertices from a single line; sig holds one entry per point, in
// the same order.
struct Run {
    std::vector<satviews::MapPoint> points;
    std::vector<double> sig; // in sector pixels
    double extent = 0.0;     // the larger side of its bounding box, sector pixels
    bool border = false;
};

// Perpendicular distance from p to the line through a and b, from the cross product divided by the
// chord length; a chord shorter than 1e-9 falls back to the distance from a.
double chordDistance(const satviews::MapPoint& p, const satviews::MapPoint& a,
                     const satviews::MapPoint& b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double len = std::hypot(dx, dy);
    if (len < 1e-9)
        return std::hypot(p.x - a.x, p.y - a.y);
    return std::abs((p.x - a.x) * dy - (p.y - a.y) * dx) / len;
}

void addRuns(const GeoLine& line, bool border, std::vector<Run>& runs) {
    const satviews::GeoProjection meteosat(0.0, satviews::ScanKind::SpinStabilised);
    Run current;
    current.border = border;
    // A run of one point makes no segment, so it is dropped; the point list is cleared either way
    // so the next stretch starts empty.
    const auto flush = [&]() {
        if (current.points.size() >= 2)
            runs.push_back(current);
        current.points.clear();
    };
    for (const auto& v : line.vertices) {
        const bool inside = v.latDeg >= kSouth && v.latDeg <= kNorth && v.lonEastDeg >= kWest &&
                            v.lonEastDeg <= kEast;
        const auto map = inside ? meteosat.toMap({v.latDeg, v.lonEastDeg}) : std::nullopt;
        if (!map) {
            flush();
            continue;
        }
        current.points.push_back(*map);
    }
    flush();
}

std::size_t segmentsAt(const std::vector<Run>& runs, double tolerance) {
    std::size_t count = 0;
    for (const auto& run : runs) {
        const double t = run.border ? tolerance * kBorderFactor : tolerance;
        // Coast runs smaller than twice the tolerance, such as tiny islands, are left out
        // entirely, while border runs are always kept; the emit loop below applies the same test
        // so the count matches.
        if (!run.border && run.extent < 2.0 * t)
            continue;
        std::size_t kept = 0;
        for (double s : run.sig)
            kept += s >= t ? 1 : 0;
        // n kept vertices join into n - 1 segments; segments that round to a single point are not
        // subtracted here.
        count += kept - 1;
    }
    return count;
}

} // namespace

std::vector<BoundarySegment> buildBoundaryMap(const std::vector<GeoLine>& shorelines,
                                              const std::vector<GeoLine>& borders,
                                              BoundarySummary* summary) {
    std::vector<Run> runs;
    for (const auto& line : shorelines) {
        // Shorelines with a level above 2 are skipped.
        if (line.level <= 2)
            addRuns(line, false, runs);
    }
    for (const auto& line : borders)
        addRuns(line, true, runs);

    for (auto& run : runs) {
        const auto& p = run.points;
        run.sig = significance(p.size(), [&](std::size_t i, std::size_t a, std::size_t b) {
            return chordDistance(p[i], p[a], p[b]) * kSectorScale;
        });
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        for (const auto& q : p) {
            minX = std::min(minX, q.x);
            maxX = std::max(maxX, q.x);
            minY = std::min(minY, q.y);
            maxY = std::max(maxY, q.y);
        }
        run.extent = std::max(maxX - minX, maxY - minY) * kSectorScale;
    }

    // The finest tolerance, in sector pixels, that fits the table.
    double lo = 0.05;
    double hi = 50.0;
    for (int i = 0; i < 40; ++i) {
        const double mid = std::sqrt(lo * hi);
        if (segmentsAt(runs, mid) > static_cast<std::size_t>(kMaxBoundarySegments))
            lo = mid;
        else
            hi = mid;
    }
    // hi rather than the last midpoint, because hi is always the side whose count fitted the table
    // (unless even 50 did not).
    const double tolerance = hi;

    std::vector<BoundarySegment> coast;
    std::vector<BoundarySegment> border;
    for (const auto& run : runs) {
        const double t = run.border ? tolerance * kBorderFactor : tolerance;
        if (!run.border && run.extent < 2.0 * t)
            continue;
        // Segments join consecutive kept vertices, so previous points to the last vertex that
        // passed the tolerance, skipping any below it in between.
        const satviews::MapPoint* previous = nullptr;
        for (std::size_t i = 0; i < run.points.size(); ++i) {
            if (run.sig[i] < t)
                continue;
            const auto& p = run.points[i];
            if (previous) {
                BoundarySegment s{static_cast<std::int16_t>(std::lround(previous->x)),
                                  static_cast<std::int16_t>(std::lround(previous->y)),
                                  static_cast<std::int16_t>(std::lround(p.x)),
                                  static_cast<std::int16_t>(std::lround(p.y))};
                // Rounding to int16 map units can collapse short segments to a point; those are
                // dropped.
                if (s.xa != s.xb || s.ya != s.yb)
                    (run.border ? border : coast).push_back(s);
            }
            previous = &p;
        }
    }
    // Coasts come first, so a resize beyond the table cuts border segments before any coast
    // segment.
    std::vector<BoundarySegment> all = coast;
    all.insert(all.end(), border.begin(), border.end());
    if (all.size() > static_cast<std::size_t>(kMaxBoundarySegments))
        all.resize(kMaxBoundarySegments);
    // The border count is taken from the final list, so it reflects any truncation.
    if (summary)
        *summary = {tolerance, coast.size(), all.size() - coast.size()};
    return all;
}

} // namespace mapgen
