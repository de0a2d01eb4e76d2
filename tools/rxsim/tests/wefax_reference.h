/*
 * findHeader finds where a header begins in three stages. It first needs three passing 640-sample
 * tone windows in a row, then a 50-sample all-white block, then a fixed skip and two edge
 * searches. The caller passes that index to the decoder for the family. Each decoder finds the end
 * of a white run and thresholds pairs of resampled samples into 39 eight-bit characters, from
 * which it builds a name and a title. The Meteosat decoder and resampleLine share one fixed-point
 * seven-phase table that turns 10 input samples into 7 outputs, while the GOES and GMS decoders
 * interpolate with a cubic kernel at any position. Every function is stateless and reads through a
 * bare pointer, so the buffer must extend as far as each function reads.
 */
#pragma once
// A small, independent reading of a WEFAX signal the way the station's decoders
// read it: the start-tone test, the synchronising steps, the three header
// decoders and the 10:7 line resampler. The synthesiser's tests check their
// signals against this reading.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wefaxref {

// Passes when a smoothed copy of the window crosses between two hysteresis thresholds 73 to 84
// times.
inline bool toneWindowPasses(const std::uint8_t* x, int n = 640) {
    // The seeds cap lo at 200 and hold hi at 60 or more, so a window lying wholly above 200 still
    // measures its swing from 200.
    int lo = 200, hi = 60;
    for (int i = 0; i < n; ++i) {
        lo = std::min(lo, int(x[i]));
        hi = std::max(hi, int(x[i]));
    }
    // A swing under 20 is widened by 5 on each side unless that side is already near the rail; a
    // flat 128 becomes lo 123 and hi 133, giving thresholds 126 and 130.
    if (hi - lo < 20) {
        if (!(hi > 250))
            hi += 5;
        if (!(lo < 5))
            lo -= 5;
    }
    // The middle third of the range is a dead band, so noise near the midpoint does not add
    // crossings.
    const int h = (hi - lo) / 3;
    const int lower = lo + h, upper = hi - h;
    // The starting state comes from the last sample, so a window that ends high and starts high
    // does not count a false first crossing.
    bool high = x[n - 1] > (lo + hi) / 2;
    int e = x[0], count = 0;
    for (int i = 0; i < n; ++i) {
        // This integer smoother keeps 70% of the previous value and 30% of the new sample, and the
        // division truncates.
        e = (3 * x[i] + 7 * e) / 10;
        if (high && e < lower) {
            high = false;
            ++count;
        } else if (!high && e > upper) {
            high = true;
            ++count;
        }
    }
    return count >= 73 && count <= 84;
}

// These are the sample counts findHeader skips after the white block before its edge search, and
// after the edges before it returns.
struct Counts {
    std::size_t skipAfterWhite;
    std::size_t skipAfterEdge;
};

// Runs the start-tone wait and the synchronising steps; returns the index of the
// first header sample, or nothing when the stream runs out.
inline std::optional<std::size_t> findHeader(const std::vector<std::uint8_t>& s, Counts counts) {
    std::size_t pos = 0;
    int run = 0;
    // The windows do not overlap and advance 640 samples at a time; any failing window resets the
    // run to zero.
    while (run < 3) {
        if (pos + 640 > s.size())
            return std::nullopt;
        run = toneWindowPasses(&s[pos]) ? run + 1 : 0;
        pos += 640;
    }
    // The white block must be 50 samples that are all at least 150, tested in steps of 50 rather
    // than sample by sample.
    while (true) {
        if (pos + 50 > s.size())
            return std::nullopt;
        bool white = true;
        for (int i = 0; i < 50; ++i)
            white = white && s[pos + i] >= 150;
        pos += 50;
        if (white)
            break;
    }
    pos += counts.skipAfterWhite;
    // The take lambda yields -1 past the end, which ends either edge search with no result.
    auto take = [&]() -> int { return pos < s.size() ? s[pos++] : -1; };
    int prev = take();
    while (true) {
        const int cur = take();
        if (cur < 0)
            return std::nullopt;
        // This matches a rising edge: a sample above 165 followed by one above 180.
        if (prev > 165 && cur > 180)
            break;
        prev = cur;
    }
    // One sample after the matched pair is dropped, and the next one seeds the search for two dark
    // samples below 60 in a row.
    take();
    prev = take();
    while (true) {
        const int cur = take();
        if (cur < 0)
            return std::nullopt;
        if (prev < 60 && cur < 60)
            break;
        prev = cur;
    }
    take();
    // The result is two samples past the dark pair's second sample, plus skipAfterEdge.
    return pos + counts.skipAfterEdge;
}

// Output m uses row m % 7 on the four input samples starting one before 10m/7. Callers add the
// products, round, and divide by 10000, so every row sums to 10000 and row 0 copies its sample
// unchanged.
constexpr int kWeights[7][4] = {{0, 10000, 0, 0},          {-1399, 7113, 5335, -1049},
                                {-174, 1603, 9620, -1049}, {-1457, 8600, 3440, -583},
                                {-583, 3440, 8600, -1457}, {-1049, 9620, 1603, -174},
                                {-1049, 5335, 7113, -1399}};

// This piecewise cubic has a support of 2. It is 1 at zero and 0 at every other integer, so
// interpolating at whole positions returns the samples exactly.
inline double kernel(double x) {
    x = std::abs(x);
    if (x <= 1)
        return x * x * x - 2 * x * x + 1;
    if (x < 2)
        return -x * x * x + 5 * x * x - 8 * x + 4;
    return 0;
}

// Weighs the four samples p-1 to p+2 around x, clamping indices to 0..n-1 at the edges; the sum is
// truncated, not rounded.
inline int cubicAt(const std::uint8_t* h, int n, double x) {
    const int p = static_cast<int>(std::floor(x));
    const double t = x - p;
    const double w[4] = {kernel(1 + t), kernel(t), kernel(1 - t), kernel(2 - t)};
    double sum = 0;
    for (int k = 0; k < 4; ++k) {
        const int i = std::clamp(p - 1 + k, 0, n - 1);
        sum += w[k] * h[i];
    }
    return static_cast<int>(sum);
}

// Keeps the low seven bits and folds lower case to upper; anything that is not a digit or letter
// becomes a space, so 255 also becomes a space.
inline char cleanChar(int code) {
    code %= 128;
    if (code >= 'a' && code <= 'z')
        code -= 32;
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'))
        return static_cast<char>(code);
    return ' ';
}

// Rearranges characters 11 to 20 into day, month, year and time; characters reading 2405071345
// give " 07-05-24 1345".
inline std::string dateText(const std::string& c) {
    return " " + c.substr(15, 2) + "-" + c.substr(13, 2) + "-" + c.substr(11, 2) + " " +
           c.substr(17, 4);
}

struct Header {
    std::string name;
    std::string title;
    std::string text; // the 39 cleaned characters
    // Only goesHeader sets this flag.
    bool marker = false;
};

inline Header meteosatHeader(const std::uint8_t* h) {
    // If the first 60 samples hold no run of six above 150, the bits start at 60.
    int pos = 60, run = 0;
    for (int i = 0; i < 60; ++i) {
        run = h[i] > 150 ? run + 1 : 0;
        if (run == 6) {
            pos = i + 1;
            break;
        }
    }
    while (pos < 2399 && h[pos] > 150)
        ++pos;
    const int b = pos;
    int maxv = 0;
    for (int i = 0; i < 600; ++i)
        maxv = std::max(maxv, int(h[i]));
    // Each bit compares the sum of two resampled values with the peak minus 10, so it is set when
    // their average is above about half the peak.
    const int threshold = maxv - 10;
    auto value = [&](int m) {
        // For m = 7 the position is b + 10 and row 0 applies, so that value is exactly h[b + 10].
        const int p = b + 10 * m / 7;
        const int* w = kWeights[m % 7];
        long sum = 0;
        for (int k = 0; k < 4; ++k)
            sum += long(w[k]) * h[p - 1 + k];
        // Adding 5000 before dividing rounds to the nearest whole value.
        return static_cast<int>((sum + 5000) / 10000);
    };
    Header out;
    for (int c = 0; c < 39; ++c) {
        int code = 0;
        for (int j = 0; j < 8; ++j) {
            // Bit j of character c uses resampled outputs 16c + 2j and the one after it, most
            // significant bit first.
            const int m = 16 * c + 2 * j;
            code = (code << 1) | (value(m) + value(m + 1) > threshold ? 1 : 0);
        }
        out.text += cleanChar(code);
    }
    // The name is characters 21 to 24, so a three-letter code keeps a trailing space, as in "C03
    // ".
    out.name = out.text.substr(21, 4);
    out.title = out.name;
    if (out.name != "TEST" && out.name != "ADMN")
        out.title += dateText(out.text);
    return out;
}

// Tries 20 bit spacings from 1.410 to 1.429 samples and keeps the decoding with the most spaces,
// digits and capitals.
inline Header goesHeader(const std::uint8_t* h) {
    int lo = 255, hi = 0;
    for (int i = 0; i < 600; ++i) {
        lo = std::min(lo, int(h[i]));
        hi = std::max(hi, int(h[i]));
    }
    // The threshold is compared with the sum of two samples, so it sits 2.5 above the midpoint of
    // the range.
    const int threshold = lo + hi + 5;
    int pos = 70, run = 0;
    for (int i = 0; i < 70; ++i) {
        run = h[i] > hi / 2 + 25 ? run + 1 : 0;
        if (run == 6) {
            pos = i + 1;
            break;
        }
    }
    while (pos < 2399 && h[pos] > hi / 2 + 35)
        ++pos;
    const int b = pos + 1;
    int bestCount = -1;
    std::array<int, 39> best{};
    for (int step = 0; step < 20; ++step) {
        const double sigma = 1.410 + 0.001 * step;
        std::array<int, 39> codes{};
        int count = 0;
        for (int c = 0; c < 39; ++c) {
            int code = 0;
            for (int j = 0; j < 8; ++j) {
                const int i = 16 * c + 2 * j;
                const int v =
                    cubicAt(h, 2400, b + i * sigma) + cubicAt(h, 2400, b + (i + 1) * sigma);
                code = (code << 1) | (v > threshold ? 1 : 0);
            }
            // Control codes are replaced with 127 so they never count as plausible, and cleanChar
            // later turns them into spaces.
            if (code < 32)
                code = 127;
            codes[c] = code;
            if (code == ' ' || (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z'))
                ++count;
        }
        // The comparison is >=, so when counts tie the wider spacing wins.
        if (count >= bestCount) {
            bestCount = count;
            best = codes;
        }
    }
    Header out;
    // A marker header has characters 21 and 22 decoding to all ones.
    out.marker = best[21] == 255 && best[22] == 255;
    for (int code : best)
        out.text += cleanChar(code);
    const std::string code = out.text.substr(21, 4);
    const std::string prefix = code.substr(0, 2);
    static const char* sectors[] = {"NE", "NW", "SE", "SW", "TE", "TW", "US", "FD", "NH"};
    bool sector = false;
    for (const char* s : sectors)
        sector = sector || prefix == s;
    // A sector prefix builds the name from the satellite letter at character 5 and the channel at
    // character 8; 'K' with 'W' and FD give GOES10FDWV.
    if (sector) {
        const char sat = out.text[5];
        std::string name = sat == 'I'   ? "GOES8_"
                           : sat == 'J' ? "GOES9_"
                           : sat == 'K' ? "GOES10"
                                        : "GOES_";
        name += prefix;
        const char ch = out.text[8];
        name += ch == 'V' ? "VS" : ch == 'I' ? "IR" : ch == 'W' ? "WV" : "";
        out.name = name;
        out.title = name + dateText(out.text);
    } else if ((code[0] == 'C' || code[0] == 'D' || code[0] == 'E') && code[1] >= '0' &&
               code[1] <= '9') {
        out.name = code;
        out.title = code + dateText(out.text);
    } else if (out.marker) {
        out.name = out.title = "GOES";
    } else {
        out.name = out.title = code;
    }
    return out;
}

// Maps the EBCDIC letters, digits, space and hyphen to ASCII; every other code becomes '?'.
inline char fromEbcdic(int c) {
    if (c >= 0xC1 && c <= 0xC9)
        return static_cast<char>('A' + c - 0xC1);
    if (c >= 0xD1 && c <= 0xD9)
        return static_cast<char>('J' + c - 0xD1);
    if (c >= 0xE2 && c <= 0xE9)
        return static_cast<char>('S' + c - 0xE2);
    if (c >= 0xF0 && c <= 0xF9)
        return static_cast<char>('0' + c - 0xF0);
    if (c == 0x40)
        return ' ';
    if (c == 0x60)
        return '-';
    return '?';
}

inline Header gmsHeader(const std::uint8_t* h) {
    int b = 0;
    // The header begins at the first sample of 75 or more.
    while (b < 2399 && h[b] < 75)
        ++b;
    int a = 0, lo = 255, hi = -1;
    // A running average of up to 200 samples halves the weight of older samples at each step; its
    // extremes set the range.
    for (int k = 0; k < 200 && b + k < 2400; ++k) {
        a = (a + h[b + k]) / 2;
        lo = std::min(lo, a);
        hi = std::max(hi, a);
    }
    // The threshold is compared with the sum of two samples, so it is the midpoint of the smoothed
    // range.
    const int threshold = lo + hi;
    Header out;
    for (int c = 0; c < 39; ++c) {
        int code = 0;
        for (int j = 0; j < 8; ++j) {
            const int i = 8 * c + j;
            // Bits are 8/3 samples apart, and each bit adds the interpolated values at x and about
            // 1.33 samples later.
            const double x = b + 8.0 * i / 3.0;
            const int v = cubicAt(h, 2400, x) + cubicAt(h, 2400, x + 1.3333);
            code = (code << 1) | (v > threshold ? 1 : 0);
        }
        out.text += fromEbcdic(code);
    }
    if (out.text.substr(23, 3) == "MAN")
        out.name = "MANAM";
    else if (out.text[23] == 'T' && out.text[24] != ' ')
        out.name = "TEST";
    else
        out.name = out.text.substr(23, 1);
    // A '?' at character 23 means the code was not a known EBCDIC character.
    if (out.name[0] == '?')
        out.name = "UNKNOWN";
    out.title = out.text;
    return out;
}

// The 840 pixels of one 1200-sample line, as the line decoder computes them.
inline std::array<std::uint8_t, 840> resampleLine(const std::uint8_t* s) {
    // The index is clamped to 0..1199, so the first and last outputs reuse edge samples; results
    // are rounded and limited to 0..255.
    std::array<std::uint8_t, 840> out{};
    for (int n = 0; n < 840; ++n) {
        const int p = 10 * n / 7;
        long sum = 0;
        for (int k = 0; k < 4; ++k)
            sum += long(kWeights[n % 7][k]) * s[std::clamp(p - 1 + k, 0, 1199)];
        out[n] = static_cast<std::uint8_t>(std::clamp((sum + 5000) / 10000, 0L, 255L));
    }
    return out;
}

} // namespace wefaxref
