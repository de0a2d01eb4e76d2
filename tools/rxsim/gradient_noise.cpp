/*
 * Seeded three-dimensional gradient noise on an integer lattice, and a multi-octave sum of it. The
 * constructor shuffles a byte permutation with mixBits, so one seed always gives the same field.
 * at() hashes the eight corners of the cell around a point through that table, and fractal() calls
 * at() at growing scales.
 */
#include "gradient_noise.h"

#include <cmath>
#include <numeric>

namespace synth {

namespace {

double fade(double t) {
    // A quintic ease whose first and second derivatives vanish at 0 and 1, so neighbouring cells
    // join without creases.
    return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}

// The twelve edge directions of a cube: gradients of equal length that favour no
// axis, picked by the low four bits of the hash.
double gradient(int hash, double x, double y, double z) {
    // Sixteen cases map onto twelve edge directions, four of them twice.
    const int h = hash & 15;
    const double u = h < 8 ? x : y;
    const double v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

} // namespace

std::uint64_t mixBits(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

GradientNoise::GradientNoise(std::uint64_t seed) {
    std::array<std::uint8_t, 256> p{};
    std::iota(p.begin(), p.end(), std::uint8_t{0});
    std::uint64_t state = seed;
    // A Fisher–Yates shuffle driven by mixBits from the seed.
    for (int i = 255; i > 0; --i) {
        state = mixBits(state);
        const auto j = static_cast<int>(state % static_cast<std::uint64_t>(i + 1));
        std::swap(p[static_cast<std::size_t>(i)], p[static_cast<std::size_t>(j)]);
    }
    // The table is doubled to 512 entries, so sums such as P[X] + Y + 1 (at most 511) index it
    // without wrapping.
    for (std::size_t i = 0; i < 512; ++i)
        m_permutation[i] = p[i & 255];
}

double GradientNoise::at(Vec3 p) const {
    const double fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    // Cell indices wrap every 256 units, so the field repeats with that period on each axis.
    const int X = static_cast<int>(fx) & 255;
    const int Y = static_cast<int>(fy) & 255;
    const int Z = static_cast<int>(fz) & 255;
    const double x = p.x - fx, y = p.y - fy, z = p.z - fz;
    const double u = fade(x), v = fade(y), w = fade(z);
    const auto& P = m_permutation;
    const int A = P[X] + Y, AA = P[A] + Z, AB = P[A + 1] + Z;
    const int B = P[X + 1] + Y, BA = P[B] + Z, BB = P[B + 1] + Z;
    return lerp(
        lerp(lerp(gradient(P[AA], x, y, z), gradient(P[BA], x - 1, y, z), u),
             lerp(gradient(P[AB], x, y - 1, z), gradient(P[BB], x - 1, y - 1, z), u), v),
        lerp(
            lerp(gradient(P[AA + 1], x, y, z - 1), gradient(P[BA + 1], x - 1, y, z - 1), u),
            lerp(gradient(P[AB + 1], x, y - 1, z - 1), gradient(P[BB + 1], x - 1, y - 1, z - 1), u),
            v),
        w);
}

double GradientNoise::fractal(Vec3 p, int octaves, double gain) const {
    double sum = 0.0, amplitude = 1.0, norm = 0.0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * at(p);
        norm += amplitude;
        amplitude *= gain;
        // Not exactly two, so that the lattices of the octaves never line up.
        p = {p.x * 2.03 + 17.1, p.y * 2.03 + 5.3, p.z * 2.03 + 11.7};
    }
    // Dividing by the summed amplitudes keeps the result in at()'s range; zero or negative octaves
    // give 0.
    return norm > 0.0 ? sum / norm : 0.0;
}

} // namespace synth
