#pragma once
// The weather of the simulated Earth: a seeded global cloud field with cloud-top
// temperatures and an upper-air humidity, as one moment of a slowly changing
// sky. The visible, infrared and water-vapour pictures, geostationary or polar,
// all ask the same field, so a cloud sits in the same place with the same top in
// every picture of the same time and seed.
//
// How the sky is made:
// - a climatology by latitude: the convergence zone near the equator (moving north
//   and south with the seasons), clear subtropics, the storm tracks of the middle
//   latitudes;
// - fractal gradient noise on the sphere for the texture of the cloud sheets;
// - a handful of seeded systems: mid-latitude lows, whose noise is swirled into
//   spiral bands about their centres (anticlockwise in the north, clockwise in the
//   south), and tropical clusters of deep convection;
// - the weather drifts with the prevailing winds (westerlies in the middle
//   latitudes, easterly trades near the equator) and renews itself once a day: each
//   day has its own seeded systems, and the last hours of a day cross-fade into
//   the next, so consecutive pictures of an animation change smoothly.
//
// Thread: immutable after construction; shared freely.

#include "gradient_noise.h"

#include <cstdint>
#include <ctime>
#include <vector>

namespace synth {

struct CloudSample {
    double cover = 0.0;     // fraction of the pixel under cloud, 0..1
    double thickness = 0.0; // 0 thin veil .. 1 deep cloud: albedo and opacity rise with it
    double topK = 0.0;      // cloud-top temperature; meaningful where cover > 0
    // Upper-tropospheric humidity, 0 dry .. 1 moist (high cloud counts as moist);
    // only when asked for.
    double humidity = 0.0;
};

class CloudField {
public:
    CloudField(std::uint64_t seed, std::time_t utc);

    // The sky over a point (a unit vector from the Earth's centre, z to the north
    // pole, x to 0 E, y to 90 E). surfaceK is the ground's temperature there: the
    // lowest cloud tops sit a little below it.
    CloudSample at(const Vec3& unit, double latDeg, double surfaceK,
                   bool wantHumidity = false) const;

private:
    struct System {
        Vec3 centre;
        double radiusRad = 0.0;
        double swirlRad = 0.0; // twist at the centre; signed by hemisphere
        double strength = 0.0; // added cloudiness at the centre
    };
    struct Day {
        GradientNoise noise;
        std::vector<System> systems;
        double hoursIntoDay = 0.0; // negative for the coming day
        double weight = 0.0;
    };
    struct Raw {
        double cloudiness = 0.0;
        double height = 0.0;
        double moisture = 0.0;
    };

    Raw raw(const Day& day, const Vec3& unit, double latDeg, bool wantMoisture) const;
    Day makeDay(std::uint64_t seed, std::int64_t dayIndex, double hoursIntoDay) const;

    std::vector<Day> m_days; // one or two with weight > 0
    double m_itczLatDeg = 0.0;
};

} // namespace synth
