#include "noaa_resampler.h"

#include <algorithm>
#include <cmath>

namespace polar {

namespace {

// The cubic convolution kernel with a = -1, which keeps the sharp edges of the
// sync bursts and wedges better than the smoother a = -0.5.
double cubicKernel(double u) {
    u = std::fabs(u);
    if (u <= 1.0)
        return 1.0 - 2.0 * u * u + u * u * u;
    if (u <= 2.0)
        return 4.0 - 8.0 * u + 5.0 * u * u - u * u * u;
    return 0.0;
}

// Sample positions padded with a zero before the first and two after the last,
// so the inner loop needs no bounds test.
constexpr int kPadBefore = 1;
constexpr int kPadded = kLineBufferSamples + 3;

struct PixelTap {
    std::uint16_t base; // index of the tap before the nominal position, padded
    std::uint8_t phase;
};

std::array<PixelTap, kNoaaWidth> buildTaps() {
    std::array<PixelTap, kNoaaWidth> taps{};
    for (int n = 0; n < kNoaaWidth; ++n) {
        const int i = 15 * n / 13;
        taps[static_cast<std::size_t>(n)] = {static_cast<std::uint16_t>(i - 1 + kPadBefore),
                                             static_cast<std::uint8_t>(n % kNoaaPhases)};
    }
    return taps;
}

} // namespace

NoaaWeights buildNoaaWeights() {
    NoaaWeights w{};
    for (int p = 0; p < kNoaaPhases; ++p) {
        const double t = static_cast<double>((2 * p) % kNoaaPhases) / kNoaaPhases;
        const double distance[kNoaaTaps] = {1.0 + t, t, 1.0 - t, 2.0 - t};
        for (int j = 0; j < kNoaaTaps; ++j)
            w[static_cast<std::size_t>(j)][static_cast<std::size_t>(p)] =
                static_cast<int>(std::trunc(kWeightScale * cubicKernel(distance[j])));
    }
    return w;
}

const NoaaWeights& noaaWeights() {
    static const NoaaWeights weights = buildNoaaWeights();
    return weights;
}

void resampleNoaaLine(std::span<const std::uint8_t, kLineBufferSamples> samples,
                      std::span<std::uint8_t, kNoaaWidth> pixels, bool reversed) {
    static const std::array<PixelTap, kNoaaWidth> taps = buildTaps();
    const NoaaWeights& w = noaaWeights();
    std::array<std::uint8_t, kPadded> b{};
    std::copy(samples.begin(), samples.end(), b.begin() + kPadBefore);
    for (int n = 0; n < kNoaaWidth; ++n) {
        const PixelTap tap = taps[static_cast<std::size_t>(n)];
        const std::uint8_t* s = b.data() + tap.base;
        const int p = tap.phase;
        const int sum =
            w[0][static_cast<std::size_t>(p)] * s[0] + w[1][static_cast<std::size_t>(p)] * s[1] +
            w[2][static_cast<std::size_t>(p)] * s[2] + w[3][static_cast<std::size_t>(p)] * s[3];
        const int value = std::clamp((sum + kWeightScale / 2) / kWeightScale, 0, 255);
        pixels[static_cast<std::size_t>(reversed ? kNoaaWidth - 1 - n : n)] =
            static_cast<std::uint8_t>(value);
    }
}

} // namespace polar
