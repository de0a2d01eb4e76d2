#include "tone_detector.h"

#include <algorithm>

namespace receiver {

namespace {

struct Band {
    int lower;
    int upper;
    int middle;
};

// The hysteresis band of a range lo..hi. A nearly flat signal gets its range
// widened so that noise alone does not count as crossings.
Band bandOf(int lo, int hi) {
    if (hi - lo < 20) {
        if (hi <= 250)
            hi += 5;
        if (lo >= 5)
            lo -= 5;
    }
    const int h = (hi - lo) / 3;
    return {lo + h, hi - h, (lo + hi) / 2};
}

// Crossings of the smoothed run (e0 = x0, e = (3x + 7e) / 10) through the band,
// starting high or low as given.
int countCrossings(std::span<const std::uint8_t> samples, const Band& band, bool high) {
    int count = 0;
    int e = samples.empty() ? 0 : samples[0];
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (i > 0)
            e = (3 * samples[i] + 7 * e) / 10;
        if (high && e < band.lower) {
            high = false;
            ++count;
        } else if (!high && e > band.upper) {
            high = true;
            ++count;
        }
    }
    return count;
}

} // namespace

int countStartToneTransitions(std::span<const std::uint8_t> window) {
    if (window.empty())
        return 0;
    int lo = 200;
    int hi = 60;
    for (std::uint8_t x : window) {
        lo = std::min<int>(lo, x);
        hi = std::max<int>(hi, x);
    }
    const Band band = bandOf(lo, hi);
    return countCrossings(window, band, window.back() > band.middle);
}

bool isStartToneWindow(std::span<const std::uint8_t> window) {
    const int count = countStartToneTransitions(window);
    return count >= 73 && count <= 84;
}

int countStopToneTransitions(std::span<const std::uint8_t> third) {
    if (third.empty())
        return 0;
    // A first smoothing pass from mid-grey finds the range of the smoothed tone.
    int a = 128;
    int lo = 200;
    int hi = 60;
    for (std::uint8_t x : third) {
        a = (3 * x + 7 * a) / 10;
        lo = std::min(lo, a);
        hi = std::max(hi, a);
    }
    const Band band = bandOf(lo, hi);
    return countCrossings(third, band, a > band.middle);
}

bool isStopToneLine(std::span<const std::uint8_t> line) {
    if (line.size() < 1200)
        return false;
    for (std::size_t third = 0; third < 3; ++third) {
        const int count = countStopToneTransitions(line.subspan(third * 400, 400));
        if (count < 71 || count > 79)
            return false;
    }
    return true;
}

} // namespace receiver
