/*
 * Fills a byte buffer with synthesised samples: tones as cosine brightness swings, and runs of one
 * constant level.
 */
#include "sample_stream.h"

#include <cmath>
#include <numbers>

namespace synth {

void appendTone(std::vector<std::uint8_t>& out, double hz, std::size_t count) {
    const double step = 2.0 * std::numbers::pi * hz / kSampleRate;
    out.reserve(out.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
        // At i=0 the cosine is 1 and v is 0 (black); half a period later it is -1 and v is 255.
        const double v = 127.5 - 127.5 * std::cos(step * static_cast<double>(i));
        out.push_back(static_cast<std::uint8_t>(std::lround(v)));
    }
}

void appendLevel(std::vector<std::uint8_t>& out, std::uint8_t value, std::size_t count) {
    out.insert(out.end(), count, value);
}

} // namespace synth
