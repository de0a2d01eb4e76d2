#include "cloud_field.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace synth {

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kEarthRadiusKm = 6371.0;
constexpr double kHoursPerDay = 24.0;
// The last part of each day blends into the next.
constexpr double kBlendStart = 0.65;

double smoothstep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

double bump(double x, double width) {
    return std::exp(-(x / width) * (x / width));
}

double dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec3 scaled(const Vec3& a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}

Vec3 plus(const Vec3& a, const Vec3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Vec3 unitAt(double latDeg, double lonDeg) {
    const double lat = latDeg * kDeg, lon = lonDeg * kDeg;
    return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

// The wind that carries the weather, m/s eastwards: westerlies peaking near 45
// degrees, easterly trades near the equator.
double zonalWindMs(double latDeg) {
    const double a = std::abs(latDeg);
    return 13.0 * bump(a - 45.0, 15.0) - 6.0 * bump(latDeg, 12.0);
}

// Eastward turn of the weather in radians per hour at a latitude, held finite
// near the poles.
double driftRadPerHour(double latDeg) {
    const double c = std::max(std::cos(latDeg * kDeg), 0.2);
    return zonalWindMs(latDeg) * 3.6 / (kEarthRadiusKm * c);
}

Vec3 turnedEast(const Vec3& p, double angleRad) {
    const double c = std::cos(angleRad), s = std::sin(angleRad);
    return {p.x * c - p.y * s, p.x * s + p.y * c, p.z};
}

// Rodrigues' rotation of p about the unit axis k.
Vec3 rotated(const Vec3& p, const Vec3& k, double angleRad) {
    const double c = std::cos(angleRad), s = std::sin(angleRad);
    return plus(plus(scaled(p, c), scaled(cross(k, p), s)), scaled(k, dot(k, p) * (1.0 - c)));
}

class Draw {
public:
    explicit Draw(std::uint64_t seed) : m_state(seed) {}
    double uniform(double lo, double hi) {
        m_state = mixBits(m_state);
        return lo + (hi - lo) * static_cast<double>(m_state >> 11) / 9007199254740992.0;
    }

private:
    std::uint64_t m_state;
};

// The tropopause, where the deepest clouds stop: coldest over the tropics.
double tropopauseK(double latDeg) {
    const double s = std::sin(latDeg * kDeg);
    return 196.0 + 24.0 * s * s;
}

} // namespace

CloudField::CloudField(std::uint64_t seed, std::time_t utc) {
    std::tm tm{};
    gmtime_r(&utc, &tm);
    // The convergence zone follows the Sun a month late, a few degrees either side
    // of its mean position just north of the equator.
    m_itczLatDeg = 2.0 + 6.0 * std::cos(2.0 * std::numbers::pi * (tm.tm_yday + 1 - 210) / 365.25);

    const double hours = static_cast<double>(utc) / 3600.0;
    const auto dayIndex = static_cast<std::int64_t>(std::floor(hours / kHoursPerDay));
    const double into = hours - static_cast<double>(dayIndex) * kHoursPerDay;
    const double next = smoothstep(kBlendStart, 1.0, into / kHoursPerDay);
    Day today = makeDay(seed, dayIndex, into);
    today.weight = 1.0 - next;
    m_days.push_back(std::move(today));
    if (next > 0.0) {
        Day tomorrow = makeDay(seed, dayIndex + 1, into - kHoursPerDay);
        tomorrow.weight = next;
        m_days.push_back(std::move(tomorrow));
    }
}

CloudField::Day CloudField::makeDay(std::uint64_t seed, std::int64_t dayIndex,
                                    double hoursIntoDay) const {
    const std::uint64_t daySeed = mixBits(mixBits(seed) ^ static_cast<std::uint64_t>(dayIndex));
    Day day{GradientNoise(daySeed), {}, hoursIntoDay, 0.0};
    Draw draw(daySeed ^ 0xC10D5ULL);
    // Lows of the storm tracks, three or four a hemisphere.
    for (const double hemisphere : {1.0, -1.0}) {
        const int count = 3 + static_cast<int>(draw.uniform(0.0, 2.0));
        for (int i = 0; i < count; ++i) {
            const double lat = hemisphere * draw.uniform(38.0, 62.0);
            const double lon = draw.uniform(-180.0, 180.0);
            const double radius = draw.uniform(8.0, 14.0) * kDeg;
            day.systems.push_back({unitAt(lat, lon), radius, hemisphere * draw.uniform(1.0, 1.8),
                                   draw.uniform(0.1, 0.25)});
        }
    }
    // Clusters of deep convection in the tropics, now and then a tropical storm.
    for (int i = 0; i < 8; ++i) {
        const double lat = m_itczLatDeg + draw.uniform(-10.0, 10.0);
        const double lon = draw.uniform(-180.0, 180.0);
        day.systems.push_back(
            {unitAt(lat, lon), draw.uniform(2.0, 5.0) * kDeg, 0.0, draw.uniform(0.25, 0.45)});
    }
    if (draw.uniform(0.0, 1.0) < 0.6) {
        const double hemisphere = draw.uniform(0.0, 1.0) < 0.7 ? 1.0 : -1.0;
        const double lat = hemisphere * draw.uniform(12.0, 24.0);
        day.systems.push_back(
            {unitAt(lat, draw.uniform(-180.0, 180.0)), 4.0 * kDeg, hemisphere * 5.0, 0.5});
    }
    return day;
}

CloudField::Raw CloudField::raw(const Day& day, const Vec3& unit, double latDeg,
                                bool wantMoisture) const {
    // Carry the point back to where its air was when the day's weather was laid out.
    Vec3 p = turnedEast(unit, -driftRadPerHour(latDeg) * day.hoursIntoDay);
    double systems = 0.0;
    for (const System& s : day.systems) {
        const double c = dot(p, s.centre);
        if (c < std::cos(3.0 * s.radiusRad))
            continue;
        const double d = std::acos(std::min(c, 1.0));
        const double near = bump(d, s.radiusRad);
        systems += s.strength * near;
        if (s.swirlRad != 0.0)
            p = rotated(p, s.centre, s.swirlRad * near);
    }
    const double absLat = std::abs(latDeg);
    const double itcz = bump(latDeg - m_itczLatDeg, 6.0);
    const double climate =
        0.03 * itcz - 0.22 * bump(absLat - 22.0, 7.0) + 0.18 * bump(absLat - 52.0, 14.0);
    Raw r;
    // Broad sheets and bands in the middle latitudes; in the tropics the weather
    // is smaller: clusters of convection along the convergence zone.
    const double sheet = day.noise.fractal(scaled(p, 2.2), 6, 0.6);
    const double broad = 0.5 + 0.4 * smoothstep(12.0, 30.0, absLat);
    const double clusters =
        0.5 * itcz * std::max(0.0, day.noise.fractal(plus(scaled(p, 9.0), {5.0, 3.0, 13.0}), 4));
    // Cells and streets a few tens of kilometres across break up the edges and
    // texture the tops.
    const double cells = day.noise.fractal(plus(scaled(p, 40.0), {-3.0, 11.0, 7.0}), 3, 0.6);
    r.cloudiness = climate + broad * sheet + clusters + systems + 0.12 * cells;
    r.height = day.noise.fractal(plus(scaled(p, 6.0), {31.0, 7.0, 3.0}), 3);
    if (wantMoisture) {
        r.moisture =
            0.45 + 0.25 * bump(latDeg - m_itczLatDeg, 10.0) - 0.2 * bump(absLat - 24.0, 9.0) +
            0.8 * day.noise.fractal(plus(scaled(p, 1.3), {-9.0, 41.0, 17.0}), 4) + 0.5 * systems;
    }
    return r;
}

CloudSample CloudField::at(const Vec3& unit, double latDeg, double surfaceK,
                           bool wantHumidity) const {
    Raw sum;
    for (const Day& day : m_days) {
        const Raw r = raw(day, unit, latDeg, wantHumidity);
        sum.cloudiness += day.weight * r.cloudiness;
        sum.height += day.weight * r.height;
        sum.moisture += day.weight * r.moisture;
    }
    CloudSample out;
    out.cover = smoothstep(0.0, 0.08, sum.cloudiness);
    out.thickness = std::clamp((sum.cloudiness - 0.02) / 0.45, 0.0, 1.0);
    // Deep cloud reaches high; the height noise varies the tops of equal cover.
    const double height =
        std::clamp(0.05 + 0.9 * std::pow(out.thickness, 1.5) + 0.7 * sum.height, 0.0, 1.0);
    const double lowTopK = std::min(surfaceK - 6.0, 285.0);
    const double highTopK = std::min(tropopauseK(latDeg), lowTopK);
    out.topK = lowTopK + (highTopK - lowTopK) * height;
    if (wantHumidity)
        out.humidity = std::clamp(sum.moisture + 0.45 * out.cover * height, 0.0, 1.0);
    return out;
}

} // namespace synth
