#pragma once
// Resampling of one geostationary line: 1200 samples onto 840 pixels (10 : 7) by
// cubic convolution with the kernel of parameter a = -1. Output pixel n sits at
// sample position 10n / 7, so its fraction repeats with period 7 and one table of
// seven integer weight rows serves the whole line.

#include <array>
#include <cstdint>
#include <span>

namespace receiver {

// Weights of samples p-1, p, p+1, p+2 for each phase n mod 7, in units of
// 1/10000. These are the weights the stations have always used (rounded to five
// places and truncated, so some sit one below the rounded value): do not
// recompute them.
inline constexpr std::array<std::array<int, 4>, 7> kResampleWeights = {{
    {0, 10000, 0, 0},
    {-1399, 7113, 5335, -1049},
    {-174, 1603, 9620, -1049},
    {-1457, 8600, 3440, -583},
    {-583, 3440, 8600, -1457},
    {-1049, 9620, 1603, -174},
    {-1049, 5335, 7113, -1399},
}};

// The interpolated value at output position n of a sample run, without clamping.
// at(i) yields sample i of the run (the caller decides what lies outside it).
template <typename SampleAt> inline int interpolatePixel(int n, SampleAt at) {
    const int p = (10 * n) / 7;
    const auto& w = kResampleWeights[static_cast<std::size_t>(n % 7)];
    const int sum = w[0] * at(p - 1) + w[1] * at(p) + w[2] * at(p + 1) + w[3] * at(p + 2);
    return (sum + 5000) / 10000;
}

// One line of 1200 samples to 840 pixels, clamped to 0..255. The sample before
// the first and after the last are taken equal to the edge samples.
void resampleLine(std::span<const std::uint8_t, 1200> samples, std::span<std::uint8_t, 840> pixels);

// The kernel itself, for the header decoders that interpolate at arbitrary
// positions: the value at position x of a run, truncated to an integer.
double cubicKernel(double x);
template <typename SampleAt> inline int interpolateAt(double x, SampleAt at) {
    const double whole = x >= 0 ? static_cast<double>(static_cast<long long>(x))
                                : static_cast<double>(static_cast<long long>(x) - 1);
    const int p = static_cast<int>(whole);
    const double t = x - whole;
    const double v = cubicKernel(t + 1) * at(p - 1) + cubicKernel(t) * at(p) +
                     cubicKernel(1 - t) * at(p + 1) + cubicKernel(2 - t) * at(p + 2);
    return static_cast<int>(v);
}

} // namespace receiver
