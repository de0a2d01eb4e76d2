#pragma once
// The simulated Earth at one moment, as the radiometers see it: the ground from
// the Earth raster (land, sea, lakes, ice, and the climatological surface
// temperature of the day), the Sun's light, and the seeded cloud field over it.
// Every Earth picture, geostationary or polar, asks a scene for each of its
// pixels and turns the answer into grey values with the functions below.
//
// Thread: immutable after construction; shared freely.

#include "cloud_field.h"
#include "gradient_noise.h"
#include "solar_geometry.h"

#include "earth_raster.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>

namespace synth {

struct SceneSample {
    satviews::Surface surface = satviews::Surface::Sea;
    double surfaceK = 0.0;     // the ground's temperature, with the day's swing
    CloudSample cloud;         // cover 0 with the clouds off
    double reflectance = 0.0;  // visible light towards the satellite, 0 black .. 1 white
    double temperatureK = 0.0; // brightness temperature of the 10.8 um window, clouds included
    double humidity = 0.0;     // for the water-vapour channel, when asked for
};

struct SceneOptions {
    std::uint64_t seed = 1;
    bool clouds = true;
};

class EarthScene {
public:
    EarthScene(std::shared_ptr<const satviews::EarthRaster> earth, std::time_t utc,
               SceneOptions options);

    std::time_t time() const { return m_utc; }
    const SunPosition& sun() const { return m_sun; }

    SceneSample at(satviews::LatLon point, bool wantHumidity = false) const;

private:
    double surfaceTemperatureK(satviews::Surface surface, satviews::LatLon point,
                               const Vec3& unit) const;
    double surfaceAlbedo(satviews::Surface surface, double latDeg, double surfaceK,
                         const Vec3& unit) const;

    std::shared_ptr<const satviews::EarthRaster> m_earth;
    std::time_t m_utc;
    int m_dayOfYear;
    SunPosition m_sun;
    std::optional<CloudField> m_clouds;
    GradientNoise m_terrain;
};

// Grey values of the three geostationary channels and of the visible polar
// channels. Visible: reflectance on a gentle power law, so that dark sea, land
// and bright cloud all keep detail (sea near 45, grassland near 110, thick cloud
// near 240 under a high Sun). Water vapour: humidity stretched over 25..235,
// moist white. The infrared channels use the calibrated scales of satviews.
int visibleGrey(double reflectance);
int waterVapourGrey(double humidity);

} // namespace synth
