#include "line_resampler.h"

#include <cmath>

namespace receiver {

void resampleLine(std::span<const std::uint8_t, 1200> samples,
                  std::span<std::uint8_t, 840> pixels) {
    // Samples -1 and 1200 repeat the edge samples, so that a flat line stays flat
    // to its last pixel.
    std::array<int, 1203> padded{};
    padded[0] = samples[0];
    for (std::size_t i = 0; i < 1200; ++i)
        padded[i + 1] = samples[i];
    padded[1201] = samples[1199];
    padded[1202] = samples[1199];
    const int* base = padded.data() + 1;
    // Whole periods of 7 pixels cover 10 samples each; unrolling by phase lets the
    // compiler keep the weights in registers.
    for (int n0 = 0; n0 < 840; n0 += 7) {
        const int* s = base + (10 * n0) / 7;
        for (int phase = 0; phase < 7; ++phase) {
            const int p = (10 * phase) / 7;
            const auto& w = kResampleWeights[static_cast<std::size_t>(phase)];
            const int sum = w[0] * s[p - 1] + w[1] * s[p] + w[2] * s[p + 1] + w[3] * s[p + 2];
            int v = (sum + 5000) / 10000;
            v = v < 0 ? 0 : (v > 255 ? 255 : v);
            pixels[static_cast<std::size_t>(n0 + phase)] = static_cast<std::uint8_t>(v);
        }
    }
}

double cubicKernel(double x) {
    const double ax = std::fabs(x);
    if (ax <= 1.0)
        return ax * ax * ax - 2.0 * ax * ax + 1.0;
    if (ax < 2.0)
        return -ax * ax * ax + 5.0 * ax * ax - 8.0 * ax + 4.0;
    return 0.0;
}

} // namespace receiver
