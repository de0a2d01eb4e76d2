#pragma once
// Seeded gradient noise in three dimensions and its fractal sum, the raw material
// of the simulated cloud and humidity fields. Points on the globe are fed in as
// unit vectors (scaled by a frequency), so the fields have no seam at the date
// line and no pinch at the poles.
//
// Thread: immutable after construction; shared freely.

#include <array>
#include <cstdint>

namespace synth {

struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

class GradientNoise {
public:
    explicit GradientNoise(std::uint64_t seed);

    // About -1 .. 1, zero at every lattice point, smooth everywhere.
    double at(Vec3 p) const;

    // Octaves of the noise, each at twice the frequency and `gain` times the
    // amplitude of the one before; divided by the sum of the amplitudes, so the
    // result stays within about -0.7 .. 0.7.
    double fractal(Vec3 p, int octaves, double gain = 0.5) const;

private:
    std::array<std::uint8_t, 512> m_permutation;
};

// A well-mixed 64-bit hash (splitmix64's finaliser): seeds for the noise tables
// and the cloud systems.
std::uint64_t mixBits(std::uint64_t x);

} // namespace synth
