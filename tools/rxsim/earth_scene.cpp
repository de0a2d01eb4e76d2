#include "earth_scene.h"

#include "planck.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace synth {

namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
// The 10.8 um window of the infrared channels, as a wavenumber.
constexpr double kWindowPerCm = 1.0e4 / 10.8;
// The terrain texture is the same whatever the weather's seed.
constexpr std::uint64_t kTerrainSeed = 0x7E44A1ULL;

double smoothstep(double edge0, double edge1, double x) {
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

double bump(double x, double width) {
    return std::exp(-(x / width) * (x / width));
}

} // namespace

EarthScene::EarthScene(std::shared_ptr<const satviews::EarthRaster> earth, std::time_t utc,
                       SceneOptions options)
    : m_earth(std::move(earth)), m_utc(utc), m_dayOfYear(dayOfYear(utc)), m_sun(sunAt(utc)),
      m_terrain(kTerrainSeed) {
    if (options.clouds)
        m_clouds.emplace(options.seed, utc);
}

double EarthScene::surfaceTemperatureK(satviews::Surface surface, satviews::LatLon point,
                                       const Vec3& unit) const {
    const double climate = m_earth ? m_earth->surfaceTemperatureK(point, m_dayOfYear) : 288.0;
    // The day's swing: land warms most in the early afternoon, the sea hardly at
    // all; weaker towards the poles, where the Sun's daily path is flatter.
    const double hours = localSolarHours(m_sun, point.lonEastDeg);
    const double phase = std::cos(2.0 * std::numbers::pi * (hours - 14.0) / 24.0);
    const double c = std::cos(point.latDeg * kDeg);
    switch (surface) {
    case satviews::Surface::Land:
        // Hills and valleys: a couple of kelvin of texture.
        return climate + 7.0 * c * phase +
               1.5 * m_terrain.fractal(Vec3{unit.x * 60.0, unit.y * 60.0, unit.z * 60.0}, 3);
    case satviews::Surface::Ice:
        return climate + 2.0 * c * phase;
    case satviews::Surface::Sea:
    case satviews::Surface::Lake:
        return climate + 0.5 * c * phase;
    }
    return climate;
}

double EarthScene::surfaceAlbedo(satviews::Surface surface, double latDeg, double surfaceK,
                                 const Vec3& unit) const {
    switch (surface) {
    case satviews::Surface::Sea:
        return 0.06;
    case satviews::Surface::Lake:
        return 0.07;
    case satviews::Surface::Ice:
        return 0.7;
    case satviews::Surface::Land:
        break;
    }
    // Vegetated land is dark, hot subtropical desert bright, snow brighter still.
    const double desert = smoothstep(291.0, 302.0, surfaceK) * bump(std::abs(latDeg) - 24.0, 10.0);
    const double snow = smoothstep(275.0, 262.0, surfaceK);
    const double texture =
        0.05 * m_terrain.fractal({unit.x * 25.0, unit.y * 25.0, unit.z * 25.0}, 3);
    const double ground = 0.14 + 0.2 * desert + texture;
    return ground + (0.6 - ground) * snow;
}

SceneSample EarthScene::at(satviews::LatLon point, bool wantHumidity) const {
    SceneSample s;
    const double lat = point.latDeg * kDeg, lon = point.lonEastDeg * kDeg;
    const Vec3 unit{std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
    s.surface = m_earth ? m_earth->surface(point) : satviews::Surface::Sea;
    s.surfaceK = surfaceTemperatureK(s.surface, point, unit);
    if (m_clouds)
        s.cloud = m_clouds->at(unit, point.latDeg, s.surfaceK, wantHumidity);
    else if (wantHumidity)
        s.cloud.humidity = 0.35;

    // Infrared: a thin cloud lets part of the ground's radiance through; mixing is
    // done in radiance, as the sensor adds it up.
    const double opacity = s.cloud.cover * (0.35 + 0.65 * s.cloud.thickness);
    if (opacity > 0.0) {
        const double l =
            (1.0 - opacity) * satviews::planckRadianceWavenumber(kWindowPerCm, s.surfaceK) +
            opacity * satviews::planckRadianceWavenumber(kWindowPerCm, s.cloud.topK);
        s.temperatureK = satviews::brightnessTemperatureWavenumber(kWindowPerCm, l);
    } else {
        s.temperatureK = s.surfaceK;
    }

    // Visible: the albedo of ground and cloud lit by the Sun, with a soft twilight
    // edge rather than a hard terminator.
    const double cloudAlbedo = 0.3 + 0.55 * s.cloud.thickness;
    const double albedo =
        (1.0 - s.cloud.cover) * surfaceAlbedo(s.surface, point.latDeg, s.surfaceK, unit) +
        s.cloud.cover * cloudAlbedo;
    const double mu = cosSolarZenith(m_sun, point.latDeg, point.lonEastDeg);
    const double light = smoothstep(-0.03, 0.12, mu) * (0.2 + 0.8 * std::max(mu, 0.0));
    s.reflectance = albedo * light;
    s.humidity = s.cloud.humidity;
    return s;
}

int visibleGrey(double reflectance) {
    const double v = 255.0 * std::pow(std::clamp(reflectance / 0.9, 0.0, 1.0), 0.6);
    return static_cast<int>(std::lround(v));
}

int waterVapourGrey(double humidity) {
    return static_cast<int>(std::lround(25.0 + 210.0 * std::clamp(humidity, 0.0, 1.0)));
}

} // namespace synth
