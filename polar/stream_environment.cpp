/*
 * Reads fixed-size blocks from either a live sample source or an in-memory span, counting samples
 * read into a position that drives the stream clock; after one failed read, every later read
 * fails.
 */
#include "stream_environment.h"

#include <cstring>

namespace polar {

bool StreamEnvironment::readBlock(std::span<std::uint8_t> block) {
    if (m_source) {
        if (m_ended || !m_source->take(block)) {
            m_ended = true;
            return false;
        }
        m_position += block.size();
        return true;
    }
    // A short tail is never copied: with 1000 samples and 600-sample blocks, the second read finds
    // 400 left and ends the stream.
    if (m_ended || m_samples.size() - m_position < block.size()) {
        m_ended = true;
        return false;
    }
    std::memcpy(block.data(), m_samples.data() + m_position, block.size());
    m_position += block.size();
    return true;
}

long long StreamEnvironment::nowMs() {
    // Multiplying before dividing keeps partial seconds in the millisecond result.
    return m_startMs + static_cast<long long>(m_position) * 1000 / kSamplesPerSecond;
}

} // namespace polar
