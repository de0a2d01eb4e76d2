#include "noaa_line_keeper.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace polar {

namespace {

// Sync A at 4800 samples a second: word w lies at sample 15 w / 13, white for
// the first two words of every four.
constexpr std::array<int, NoaaLineKeeper::kPatternSamples> kPattern = [] {
    std::array<int, NoaaLineKeeper::kPatternSamples> p{};
    for (int s = 0; s < NoaaLineKeeper::kPatternSamples; ++s) {
        const int word = 13 * s / 15;
        p[static_cast<std::size_t>(s)] = word < 28 && word % 4 < 2 ? 1 : -1;
    }
    return p;
}();
// The pattern must stand out by this much a sample on average.
constexpr long long kClearContrast = 20;
// Sample-to-sample noise moves the best fit by one sample; a shift needs more.
constexpr int kLeastShift = 2;
// One cycle of the pattern either way still fits six of its seven cycles, and
// on a noisy line it may fit a little better than the true place: a new place
// must fit clearly better than the line's start.
constexpr long long kBetterPercent = 125;

} // namespace

void NoaaLineKeeper::reset() {
    m_previous.fill(0);
    m_carried = 0;
    m_hasPending = false;
    m_pending = 0;
}

int NoaaLineKeeper::takeCarried(std::span<std::uint8_t, kLineBufferSamples> line) {
    const int n = m_carried;
    std::copy_n(m_carry.begin(), n, line.begin());
    m_carried = 0;
    return n;
}

// The pattern's fit at sample `at` of the line; before the line's start the
// line before it is read.
long long NoaaLineKeeper::score(std::span<const std::uint8_t, kLineBufferSamples> line,
                                int at) const {
    long long sum = 0;
    for (int s = 0; s < kPatternSamples; ++s) {
        const int i = at + s;
        const int v = i < 0 ? m_previous[static_cast<std::size_t>(kLineBufferSamples + i)]
                            : line[static_cast<std::size_t>(i)];
        sum += kPattern[static_cast<std::size_t>(s)] * v;
    }
    return sum;
}

int NoaaLineKeeper::shiftFor(std::span<const std::uint8_t, kLineBufferSamples> line) {
    long long best = 0;
    int at = 0;
    for (int p = -kPatternSamples; p + kPatternSamples <= kLineBufferSamples; ++p) {
        const long long sc = score(line, p);
        if (sc > best) {
            best = sc;
            at = p;
        }
    }
    const long long here = score(line, 0);
    if (best < kClearContrast * kPatternSamples || std::abs(at) < kLeastShift ||
        best * 100 < here * kBetterPercent) {
        m_hasPending = false;
        return 0;
    }
    // Once is noise or a line of no sync; twice running is a jump.
    if (m_hasPending && std::abs(at - m_pending) <= 1) {
        m_hasPending = false;
        return at;
    }
    m_hasPending = true;
    m_pending = at;
    return 0;
}

void NoaaLineKeeper::moveBack(std::span<std::uint8_t, kLineBufferSamples> line, int count) {
    count = std::clamp(count, 0, kLineBufferSamples);
    std::copy_n(line.end() - count, count, m_carry.begin());
    m_carried = count;
    std::memmove(line.data() + count, line.data(),
                 static_cast<std::size_t>(kLineBufferSamples - count));
    std::copy_n(m_previous.end() - count, count, line.begin());
}

} // namespace polar
