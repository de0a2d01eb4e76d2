/*
 * Builds the outline map's lines from shorelines and borders. Every vertex gets a significance in
 * kilometres on the sphere, and the finest tolerance that fits the point budget is chosen.
 * Vertices below that tolerance are dropped and the rest are graded into detail levels. Lines are
 * scored in a fixed order, shoreline levels 1 to 4 and then borders, which is also the output
 * order; the optional summary reports the tolerance and how many points each detail setting draws.
 */
#include "outline_builder.h"

#include "line_simplifier.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace mapgen {

namespace {

constexpr double kEarthRadiusKm = 6371.0;

using Vec3 = std::array<double, 3>;

// Latitude and longitude to a point on the unit sphere, with x towards 0° E on the equator and z
// towards the north pole.
Vec3 unitVector(const GeoVertex& v) {
    const double lat = v.latDeg * std::numbers::pi / 180.0;
    const double lon = v.lonEastDeg * std::numbers::pi / 180.0;
    return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Vec3& a, const Vec3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double norm(const Vec3& a) {
    return std::sqrt(dot(a, a));
}

// Distance on the sphere from p to the great-circle arc a-b (or to a when the arc
// has no length), km.
double crossTrackKm(const Vec3& p, const Vec3& a, const Vec3& b) {
    const Vec3 n = cross(a, b);
    const double len = norm(n);
    // When a and b coincide or are antipodal the cross product vanishes, so the angle between p
    // and a is used instead.
    if (len < 1e-12)
        return std::acos(std::clamp(dot(p, a), -1.0, 1.0)) * kEarthRadiusKm;
    // Dividing by len makes n a unit normal of the plane through a and b, and asin of p·n is p's
    // angle from that plane. Clamping keeps acos and asin in range when rounding lands just past
    // ±1.
    return std::abs(std::asin(std::clamp(dot(p, n) / len, -1.0, 1.0))) * kEarthRadiusKm;
}

int typeOf(const GeoLine& line, bool border) {
    if (border)
        return kBorderType;
    // Shoreline level 1 and any unlisted level become coastline; borders take the border type
    // whatever their level.
    switch (line.level) {
    case 2:
        return kLakeShoreType;
    case 3:
        return kLakeIslandType;
    case 4:
        return kPondType;
    default:
        return kCoastlineType;
    }
}

struct Scored {
    const GeoLine* line;
    int type;
    std::vector<double> sig;
};

// Example with finest 1 km and the default factors: low is 6 km, so 13 km climbs to level 5 (12 ≤
// 13 < 24), 3 km gets level 3 (at least 2.5 km) and 1.5 km gets level 2. Values below finest never
// reach here, because the caller drops them first.
int levelFor(double sig, double finest, const OutlineBudget& budget) {
    const double low = finest * budget.lowFactor;
    if (sig >= low) {
        // Levels 4..9, each a doubling of the tolerance, so that a viewer could
        // thin further.
        int level = 4;
        double t = low * 2.0;
        // Stopping at kHighestLevel keeps every inner point's code below 10, which the map file
        // would otherwise read as the end of the line.
        while (level < kHighestLevel && sig >= t) {
            ++level;
            t *= 2.0;
        }
        return level;
    }
    if (sig >= finest * budget.mediumFactor)
        return 3;
    return 2;
}

std::int16_t minutes(double deg) {
    return static_cast<std::int16_t>(std::lround(deg * 60.0));
}

} // namespace

std::vector<OutlineLine> buildOutlineMap(const std::vector<GeoLine>& shorelines,
                                         const std::vector<GeoLine>& borders,
                                         const OutlineBudget& budget, OutlineSummary* summary) {
    std::vector<Scored> scored;
    // Projects the line to unit vectors and hands significance the vertex count and a distance
    // callback over index triples. s points into the input vectors, which outlive scored.
    const auto score = [&](const GeoLine& line, bool border) {
        std::vector<Vec3> v;
        v.reserve(line.vertices.size());
        for (const auto& g : line.vertices)
            v.push_back(unitVector(g));
        Scored s{&line, typeOf(line, border), {}};
        s.sig = significance(v.size(), [&](std::size_t i, std::size_t a, std::size_t b) {
            return crossTrackKm(v[i], v[a], v[b]);
        });
        scored.push_back(std::move(s));
    };
    // Shorelines are taken level by level, so lines whose level is outside 1..4 are left out
    // entirely.
    for (int level = 1; level <= 4; ++level) {
        for (const auto& line : shorelines) {
            if (line.level == level)
                score(line, false);
        }
    }
    for (const auto& line : borders)
        score(line, true);

    // The finest tolerance that keeps the budget: the significance of the n-th most
    // significant inner vertex, n being what the line ends leave.
    std::vector<double> inner;
    std::size_t ends = 0;
    for (const auto& s : scored) {
        // Every line is charged its two ends, even a line later dropped for having fewer than two
        // points.
        ends += 2;
        for (std::size_t i = 1; i + 1 < s.sig.size(); ++i)
            inner.push_back(s.sig[i]);
    }
    // Example: a budget of 100000 with 5000 lines leaves room for 90000 inner vertices. If there
    // are 200000 inner significances, finest becomes the 90001st largest, so about 90000 vertices
    // plus ties survive; with fewer than room, finest stays 0 until the floor.
    const std::size_t room = budget.totalPoints > ends ? budget.totalPoints - ends : 0;
    double finest = 0.0;
    if (room < inner.size()) {
        std::nth_element(inner.begin(), inner.begin() + room, inner.end(), std::greater<>());
        finest = inner[room];
    }
    // Never a tolerance of nothing: the line would keep vertices that round to
    // the same minute.
    finest = std::max(finest, 0.2);

    std::vector<OutlineLine> lines;
    OutlineSummary sum;
    sum.finestToleranceKm = finest;
    for (const auto& s : scored) {
        OutlineLine out;
        out.type = s.type;
        const auto& vertices = s.line->vertices;
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            // First and last vertices pass the same filter, so a line may start or end at a
            // surviving inner vertex.
            if (s.sig[i] < finest)
                continue;
            OutlinePoint p{minutes(vertices[i].latDeg), minutes(vertices[i].lonEastDeg),
                           std::isinf(s.sig[i]) ? kHighestLevel
                                                : levelFor(s.sig[i], finest, budget)};
            // Vertices that round to the same minute merge, keeping the more
            // important level.
            if (!out.points.empty() && out.points.back().latMinutes == p.latMinutes &&
                out.points.back().lonMinutes == p.lonMinutes) {
                out.points.back().level = std::max(out.points.back().level, p.level);
                continue;
            }
            out.points.push_back(p);
        }
        if (out.points.size() < 2)
            continue;
        // Whatever points ended up first and last are forced to the highest level, since ends are
        // always drawn.
        out.points.front().level = kHighestLevel;
        out.points.back().level = kHighestLevel;
        sum.points += out.points.size();
        for (std::size_t i = 0; i < out.points.size(); ++i) {
            const bool end = i == 0 || i + 1 == out.points.size();
            // Counts what Medium and Low would draw, ends included. points is what High draws,
            // because every kept point has a level of at least 2.
            sum.mediumPoints += (end || drawnAtDetail(out.points[i].level, 1)) ? 1 : 0;
            sum.lowPoints += (end || drawnAtDetail(out.points[i].level, 0)) ? 1 : 0;
        }
        lines.push_back(std::move(out));
    }
    sum.lines = lines.size();
    if (summary)
        *summary = sum;
    return lines;
}

} // namespace mapgen
