#pragma once
// NOAA "Every Line" on a stream that keeps the satellite's time (receiver
// audio demodulated on the subcarrier's clock). Such a stream needs no search
// for each line: lines read whole stay in step. What can still happen is a jump
// (a sound card that dropped samples, a recording spliced): the keeper finds
// sync A in every line by its pattern (seven cycles of two white and two black
// words) and, when it lies two samples or more from the line's start on two
// lines running, and fits there clearly better than at the line's start, moves
// the line there. Samples of the next line that a line
// moved back has read are carried over to it, so nothing is lost or doubled
// but the jump itself. Owned by the decoder thread.

#include "polar_types.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace polar {

class NoaaLineKeeper {
public:
    void reset();
    // Copies the samples carried from the line before into the head of line
    // and returns how many.
    int takeCarried(std::span<std::uint8_t, kLineBufferSamples> line);
    // Where the line should begin: the samples to move it by (positive later,
    // negative earlier), 0 when it is in place or sync A is not clear.
    int shiftFor(std::span<const std::uint8_t, kLineBufferSamples> line);
    // A line moved back by count: its head comes from the end of the line
    // before, and its last count samples go to the next line.
    void moveBack(std::span<std::uint8_t, kLineBufferSamples> line, int count);
    // The line as stored, for the next line's measurement and head.
    void remember(std::span<const std::uint8_t, kLineBufferSamples> line) {
        std::copy(line.begin(), line.end(), m_previous.begin());
    }

    // The pattern's length in samples and the farthest back it is looked for.
    static constexpr int kPatternSamples = 32;

private:
    long long score(std::span<const std::uint8_t, kLineBufferSamples> line, int at) const;

    std::array<std::uint8_t, kLineBufferSamples> m_previous{};
    std::array<std::uint8_t, kLineBufferSamples> m_carry{};
    int m_carried = 0;
    int m_pending = 0;
    bool m_hasPending = false;
};

} // namespace polar
