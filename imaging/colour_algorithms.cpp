#include "colour_algorithms.h"

#include <algorithm>

namespace imaging {

PaletteChannel defaultPaletteChannel(int satelliteType, const std::string& s) {
    auto at = [&s](std::size_t i) { return i < s.size() ? s[i] : '\0'; };
    switch (satelliteType) {
    case 0: // Meteosat: C visible, D infrared, E water vapour; L names by sector
        switch (at(0)) {
        case 'C':
            return PaletteChannel::Visible;
        case 'D':
        case 'G':
            return PaletteChannel::Infrared;
        case 'E':
            return PaletteChannel::WaterVapour;
        case 'L':
            return at(1) == 'Z' ? PaletteChannel::Visible : PaletteChannel::Infrared;
        default:
            return PaletteChannel::None;
        }
    case 1: // GOES: the channel letter follows the sector, "GOES8_NEWV..."
        if (at(8) == 'W')
            return PaletteChannel::WaterVapour;
        if (at(8) == 'V')
            return PaletteChannel::Visible;
        return PaletteChannel::Infrared;
    case 2: // GMS: I visible, K-N water vapour
        if (at(0) == 'I')
            return PaletteChannel::Visible;
        if (at(0) >= 'K' && at(0) <= 'N')
            return PaletteChannel::WaterVapour;
        return PaletteChannel::Infrared;
    default:
        return PaletteChannel::None;
    }
}

namespace {

using Counts = std::array<std::int64_t, 256>;

Counts smoothed(const Histogram& histogram) {
    Counts h;
    std::copy(histogram.begin(), histogram.end(), h.begin());
    for (int pass = 0; pass < 3; ++pass) {
        Counts next = h;
        for (int i = 1; i <= 254; ++i)
            next[i] = (h[i - 1] + h[i] + h[i + 1]) / 3;
        h = next;
    }
    return h;
}

void flag(CColourTable& table, int i) {
    if (i >= 0 && i <= 255)
        table[i].transition = 1;
}

} // namespace

void autoColour(CColourTable& table, const Histogram& histogram) {
    const Counts h = smoothed(histogram);

    // Main peak: the first level below the land-mask bit with the greatest count.
    int p1 = -1;
    for (int i = 0; i <= 126; ++i) {
        if (h[i] > 0 && (p1 < 0 || h[i] > h[p1]))
            p1 = i;
    }
    int v = 30;
    int hi = 60;
    if (p1 >= 0) {
        // Second peak: the strongest strict local maximum other than the first.
        int p2 = -1;
        for (int i = 1; i <= 126; ++i) {
            if (i == p1 || h[i] <= h[i - 1] || h[i] <= h[i + 1])
                continue;
            if (p2 < 0 || h[i] > h[p2])
                p2 = i;
        }
        const int lo = std::min(p1, p2);
        hi = std::max(p1, p2);
        // Valley: the emptiest level between the peaks.
        v = -1;
        for (int i = std::max(lo, 0); i < hi; ++i) {
            if (h[i] < h[p1] && (v < 0 || h[i] < h[v]))
                v = i;
        }
        if (v < 0)
            v = 1;
        // A valley close under the upper peak is more likely its flank than the
        // coast: take the lowest dip between the peaks instead, scaled up.
        if (v > (lo + 3 * hi) / 4 && hi > lo) {
            int dip = -1;
            for (int j = hi; j >= std::max(lo + 1, 1); --j) {
                if (h[j] < h[j + 1] && h[j] < h[j - 1])
                    dip = j;
            }
            if (dip >= 0)
                v = (10 * dip) / 7;
        }
    }

    for (int i = 1; i <= 254; ++i)
        table[i].transition = 0;
    // Sea: dark blues.
    for (int i = 0; i < v; ++i)
        table.setColour(i, 0, 0, 80 + (10 * i) / v);
    flag(table, v - 1);
    flag(table, v);
    // Land: dark green to brown.
    const int e1 = hi + (2 * (hi - v)) / 3;
    for (int i = v; i < e1; ++i) {
        const int d = i - v;
        const int n = e1 - v;
        table.setColour(i, (116 * d) / n, 69 + (40 * d) / n, (52 * d) / n);
    }
    flag(table, e1);
    // Brown to grey.
    const int e2 = e1 + (255 - e1) / 3;
    for (int i = e1; i < e2; ++i) {
        const int d = i - e1;
        const int n = e2 - e1;
        table.setColour(i, 116 + (39 * d) / n, 109 + (46 * d) / n, 52 + (103 * d) / n);
    }
    // Cloud: grey to near white.
    for (int i = std::max(e2, 0); i <= 255; ++i) {
        const int g = 155 + (100 * (i - e2)) / (256 - e2);
        table.setColour(i, g, g, g);
    }
    flag(table, e2);
}

void equalize(CColourTable& table, const Histogram& histogram, std::uint32_t pixelCount) {
    if (pixelCount == 0)
        return;
    std::uint64_t below = 0;
    for (int i = 0; i < 256; ++i) {
        const auto grey = std::min<std::uint64_t>(255, (256 * below) / pixelCount);
        table.setColour(i, static_cast<int>(grey), static_cast<int>(grey), static_cast<int>(grey));
        below += histogram[static_cast<std::size_t>(i)];
    }
}

GreyLimits autoLimits(CColourTable& table, const Histogram& histogram, std::uint32_t pixelCount) {
    const std::uint64_t onePercent = pixelCount / 100;
    std::uint64_t sum = 0;
    int i = 0;
    while (sum < onePercent && i < 254)
        sum += histogram[static_cast<std::size_t>(i++)];
    sum = 0;
    int j = 255;
    while (sum < onePercent && j > i + 1)
        sum += histogram[static_cast<std::size_t>(j--)];

    for (int k = 0; k < 256; ++k) {
        const int g = std::clamp((256 * k - 256 * i) / (j - i), 0, 255);
        table.setColour(k, g, g, g);
        table[k].transition = (k == 0 || k == i || k == j || k == 255) ? 1 : 0;
    }
    return {i, j};
}

} // namespace imaging
