/*
 * Supplies independent readers that the synthesis tests run over received byte streams, each
 * advancing a shared Reader cursor sample by sample. noaaStart locks where a correlation peak
 * repeats at one offset in two successive 2400-sample windows. noaaResample turns 2400 samples
 * into 2080 pixels, and readFrame finds the telemetry wedges in the stored lines. The Meteor
 * searches smooth the samples and count hysteresis edges in a ring, while the Okean searches look
 * for a run of bright samples or for many alternating swings. Each search leaves the cursor where
 * it stopped, and the tests compare that position with known offsets.
 */
#pragma once
// A small, independent reading of polar APT signals the way the station's polar
// decoder finds picture starts and keeps lines in step: the NOAA correlator and
// resampler, the telemetry-frame reading of the calibration, the Meteor and Okean
// start searches and line syncs.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace polarref {

using Samples = std::vector<std::uint8_t>;

// A cursor over a sample vector; take() returns -1 past the end.
struct Reader {
    const Samples& s;
    std::size_t pos = 0;
    int take() { return pos < s.size() ? s[pos++] : -1; }
    bool done() const { return pos >= s.size(); }
};

inline std::array<int, 24> noaaTemplate() {
    // Builds a damped sine: the phase steps by 1.36136 per tap and wraps at 2π, the amplitude
    // shrinks by 0.84 per tap, and the scaling makes tap 0 exactly 127.
    std::array<int, 24> t{};
    double phi = 1.36136;
    for (int k = 0; k < 24; ++k) {
        t[k] = static_cast<int>(127.0 * std::pow(0.84, k) * std::sin(phi) / std::sin(1.36136));
        phi += 1.36136;
        if (phi > 6.2831853072)
            phi -= 6.2831853072;
    }
    return t;
}

// Returns true when the start is found; the reader then stands where line
// reading begins.
inline bool noaaStart(Reader& r) {
    const auto tmpl = noaaTemplate();
    std::array<int, 24> ring{};
    int w = 0;
    bool full = false;
    int level = 0, windowMax = 0, peak = 0, previousPeak = -1, position = 0;
    while (true) {
        const int x = r.take();
        if (x < 0)
            return false;
        ring[w] = x - 128;
        w = (w + 1) % 24;
        if (w == 0)
            full = true;
        if (!full)
            continue;
        // Only 20 of the 24 ring entries are used: the newest sample, centred on 128, meets tap 0,
        // and older samples meet later taps.
        long sum = 0;
        for (int k = 0; k < 20; ++k)
            sum += long(tmpl[k]) * ring[((w - k) % 24 + 24) % 24];
        // A running average that gives the new magnitude (sum / 256) a weight of 1/8, so a single
        // spike lifts it only a little.
        level = static_cast<int>((std::labs(sum) / 256 + 7L * level) / 8);
        if (level > windowMax) {
            windowMax = level;
            peak = position;
        }
        // A start needs the peak at the same offset in two consecutive windows and a window
        // maximum above 60; for example, a peak at 1830 in two windows running passes.
        if (++position == 2400) {
            position = 0;
            const bool found = peak == previousPeak && windowMax > 60;
            windowMax = 0;
            previousPeak = peak;
            if (found) {
                // Skips to the peak offset within the next window, so the cursor lands where both
                // peaks were seen.
                for (int i = 0; i < peak; ++i)
                    r.take();
                return true;
            }
        }
    }
}

constexpr int kNoaaWeights[4][13] = {
    {0, -1101, -1474, -1338, -910, -409, -54, -655, -1365, -1456, -1147, -655, -200},
    {10000, 9563, 8397, 6722, 4756, 2717, 823, 9886, 9057, 7610, 5762, 3732, 1738},
    {0, 1738, 3732, 5762, 7610, 9057, 9886, 823, 2717, 4756, 6722, 8397, 9563},
    {0, -200, -655, -1147, -1456, -1365, -655, -54, -409, -910, -1338, -1474, -1101}};

// Output n sits near input 15n/13 with phase n%13, and the four samples i-1..i+2 are weighted by
// that phase's column; n=14 gives i=16, p=1 and samples 15..18. Adding 5000 rounds the division by
// 10000, indices outside 0..2399 count as zero, results are clamped to 0..255, and b must hold
// 2400 samples.
inline std::array<std::uint8_t, 2080> noaaResample(const std::uint8_t* b) {
    std::array<std::uint8_t, 2080> out{};
    for (int n = 0; n < 2080; ++n) {
        const int p = n % 13, i = 15 * n / 13;
        long sum = 5000;
        for (int t = 0; t < 4; ++t) {
            const int j = i - 1 + t;
            sum += long(kNoaaWeights[t][p]) * (j >= 0 && j < 2400 ? b[j] : 0);
        }
        out[n] = static_cast<std::uint8_t>(std::clamp(sum / 10000, 0L, 255L));
    }
    return out;
}

struct Frame {
    int referenceLevel = 0;       // M
    std::array<int, 16> wedges{}; // V
    // Stays -1 until readFrame picks a wedge.
    int channel = -1;
};

// The calibration's frame reading on lines in reception order (already stored
// as the decoder stores them: reversed for an ascending pass).
inline std::optional<Frame> readFrame(const std::vector<std::array<std::uint8_t, 2080>>& lines,
                                      int half, bool ascending) {
    const int N = static_cast<int>(lines.size());
    // Requires more than 164 lines, because the search starts 100 lines above the middle and looks
    // 64 lines back.
    if (N / 2 - 100 <= 64)
        return std::nullopt;
    auto px = [&](int line, int col) { return int(lines[line][half * 1040 + col]); };
    const int probe = ascending ? 1014 : 26;
    const int dir = ascending ? 1 : -1;
    int n = N / 2 - 100;
    // Walks down until the probe column drops to 70 or below, giving up after 200 steps or at the
    // last line.
    for (int steps = 0; px(n, probe) > 70; ++steps) {
        if (steps >= 200 || n + 1 >= N)
            return std::nullopt;
        ++n;
    }
    int edge = probe;
    if (px(n - 64, edge) > 150)
        while (edge + dir >= 0 && edge + dir <= 1039 && px(n - 64, edge) > 150)
            edge += dir;
    const int k = ascending ? edge - 5 : edge + 5;
    const int areaFirst = ascending ? k - 10 : k;
    Frame f;
    int sum = 0;
    for (int l = n - 64; l <= n - 33; ++l)
        for (int c = areaFirst; c < areaFirst + 10; ++c)
            sum += px(l, c);
    // The reference level averages a block of 32 lines by 10 columns, 320 pixels, beside that
    // edge.
    f.referenceLevel = sum / 320;
    const int firstTelemetry = ascending ? k - 952 : k + 952;
    const int scan = ascending ? k - 957 : k + 957;
    const int wedgeFirst = ascending ? k - 964 : k + 956;
    int m = n - 32;
    int t = px(m, firstTelemetry), prev = t;
    // Looks down the scan column for a fall from above 180 to below 30 between consecutive lines;
    // the first comparison pairs the firstTelemetry pixel with the scan pixel on the same line.
    for (int steps = 0; !(t < 30 && prev > 180); ++steps) {
        if (steps >= 200 || m >= N)
            return std::nullopt;
        prev = t;
        t = px(m, scan);
        ++m;
    }
    const int start = m - 65;
    for (int w = 0; w < 16; ++w) {
        int s = 0;
        for (int l = start + 8 * w + 2; l <= start + 8 * w + 5; ++l)
            for (int c = wedgeFirst; c < wedgeFirst + 8; ++c)
                s += px(l, c);
        f.wedges[w] = s / 32;
    }
    // The channel is the j in 1..5 whose wedge j-1 is closest to wedge 15; a tie keeps the lower
    // j.
    int best = 255;
    for (int j = 1; j <= 5; ++j) {
        const int d = std::abs(f.wedges[j - 1] - f.wedges[15]);
        if (d < best) {
            best = d;
            f.channel = j;
        }
    }
    return f;
}

// Hysteresis edges between 50 and 175 over the newest `size` entries of a ring of
// smoothed values, walking from the newest backwards.
template <std::size_t N> int meteorEdges(const std::array<int, N>& ring, int newest) {
    // Starts in the state of the newest value and counts only crossings in the other direction,
    // below 50 or above 175, so values between the thresholds never toggle the state.
    bool high = ring[newest] > 175;
    int edges = 0;
    for (int i = 0; i < int(N); ++i) {
        const int e = ring[((newest - i) % int(N) + int(N)) % int(N)];
        if (high && e < 50) {
            high = false;
            ++edges;
        } else if (!high && e > 175) {
            high = true;
            ++edges;
        }
    }
    return edges;
}

inline bool meteorStart(Reader& r) {
    std::array<int, 64> ring{};
    int s = 0, seen = 0, pos = 0;
    while (true) {
        const int x = r.take();
        if (x < 0)
            return false;
        // Integer smoothing that keeps 7/10 of the new sample and 3/10 of the previous value.
        s = (7 * x + 3 * s) / 10;
        ring[pos] = s;
        const int newest = pos;
        pos = (pos + 1) % 64;
        // Once the 64-entry ring has filled, 7 to 9 edges among the newest smoothed values mark
        // the start.
        if (++seen > 64) {
            const int e = meteorEdges(ring, newest);
            if (e >= 7 && e <= 9)
                return true;
        }
    }
}

// One line sync of the "Meteor 3-5 Type"; returns whether the first attempt was
// accepted.
inline bool meteor35Sync(Reader& r) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::array<int, 32> ring{};
        int s = 0, seen = 0, pos = 0, n = 0, last = 0;
        while (!r.done()) {
            last = r.take();
            s = (7 * last + 3 * s) / 10;
            ring[pos] = s;
            const int newest = pos;
            pos = (pos + 1) % 32;
            ++n;
            if (++seen > 32) {
                // 4 or 5 edges in the newest 32 smoothed values end the first phase; on the second
                // attempt, this phase is also cut off at 150 samples.
                const int e = meteorEdges(ring, newest);
                if (e == 4 || e == 5)
                    break;
            }
            if (attempt == 1 && n >= 150)
                break;
        }
        int low = 0;
        // Then waits, under faster half-and-half smoothing, for 20 consecutive smoothed values
        // below 85, while the count stays below 200.
        while (!r.done() && low < 20 && n < 200) {
            last = r.take();
            s = (last + s) / 2;
            low = s < 85 ? low + 1 : 0;
            ++n;
        }
        int m = 0, prev = last;
        // Finally looks for a rise of at least 70 between consecutive raw samples, for at most 20
        // samples.
        while (!r.done()) {
            const int x = r.take();
            ++m;
            if (x - prev >= 70 || m >= 20)
                break;
            prev = x;
        }
        // Accepts the first attempt when the whole sync took 131 to 169 samples and the rise came
        // within 9. Otherwise a second attempt runs on from the current cursor, and the function
        // returns false whatever that attempt finds.
        if (attempt == 0 && n + m > 130 && n + m < 170 && m < 10)
            return true;
    }
    return false;
}

inline void meteor221Sync(Reader& r) {
    std::array<int, 64> ring{};
    int s = 0, seen = 0, pos = 0;
    // Examines at most 150 samples for 7 to 11 edges in the newest 64 smoothed values, then up to
    // 300 samples for a rise of at least 70; the cursor ends just after that rise.
    for (int examined = 0; examined < 150 && !r.done(); ++examined) {
        s = (7 * r.take() + 3 * s) / 10;
        ring[pos] = s;
        const int newest = pos;
        pos = (pos + 1) % 64;
        if (++seen > 64) {
            const int e = meteorEdges(ring, newest);
            if (e >= 7 && e <= 11)
                break;
        }
    }
    int prev = r.take();
    for (int taken = 0; taken < 300 && !r.done(); ++taken) {
        const int x = r.take();
        if (x - prev >= 70)
            break;
        prev = x;
    }
}

inline bool okeanWhiteBar(Reader& r, bool withTimeout) {
    int count = 0, examined = 0;
    while (!r.done()) {
        // Succeeds on the eleventh consecutive sample above 150; with the timeout, it also reports
        // success after 1201 samples.
        count = r.take() > 150 ? count + 1 : 0;
        ++examined;
        if (count > 10 || (withTimeout && examined > 1200))
            return true;
    }
    return false;
}

struct Stripes {
    std::array<int, 32> ring{};
    // extreme is kept across reset() and across checks, so each search starts from the last
    // extreme seen; reset only restarts filling the ring.
    int pos = 0, seen = 0, extreme = 0;
    void reset() {
        pos = 0;
        seen = 0;
    }
    bool search(Reader& r) {
        while (!r.done()) {
            ring[pos] = r.take();
            const int newest = pos;
            pos = (pos + 1) % 32;
            if (++seen <= 32)
                continue;
            // Walks the 32 newest raw samples from newest to oldest, counting swings of more than
            // 25 away from the running extreme; more than 12 swings is a match.
            bool high = false;
            int edges = 0;
            for (int i = 0; i < 32; ++i) {
                const int e = ring[((newest - i) % 32 + 32) % 32];
                if (!high) {
                    if (e > extreme + 25) {
                        high = true;
                        ++edges;
                        extreme = e;
                    } else if (e < extreme) {
                        extreme = e;
                    }
                } else {
                    if (e < extreme - 25) {
                        high = false;
                        ++edges;
                        extreme = e;
                    } else if (e > extreme) {
                        extreme = e;
                    }
                }
            }
            if (edges > 12)
                return true;
        }
        return false;
    }
};

} // namespace polarref
