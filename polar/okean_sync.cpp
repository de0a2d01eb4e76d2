#include "okean_sync.h"

namespace polar {

bool OkeanStripes::push(std::uint8_t sample) {
    m_ring[static_cast<std::size_t>(m_position)] = sample;
    const int newest = m_position;
    if (++m_position == kStripesRing)
        m_position = 0;
    if (++m_seen <= kStripesRing)
        return false;
    // Walk from the newest entry backwards, starting low; each swing of more
    // than 25 levels away from the extreme is an edge and restarts the extreme.
    bool high = false;
    int edges = 0;
    int index = newest;
    for (int i = 0; i < kStripesRing; ++i) {
        const int e = m_ring[static_cast<std::size_t>(index)];
        if (!high) {
            if (e > m_extreme + kStripesStep) {
                high = true;
                ++edges;
                m_extreme = e;
            } else if (e < m_extreme) {
                m_extreme = e;
            }
        } else {
            if (e < m_extreme - kStripesStep) {
                high = false;
                ++edges;
                m_extreme = e;
            } else if (e > m_extreme) {
                m_extreme = e;
            }
        }
        if (--index < 0)
            index = kStripesRing - 1;
    }
    return edges > kStripesEdges;
}

} // namespace polar
