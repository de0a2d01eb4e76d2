#include "meteor_edge_ring.h"

namespace polar {

int MeteorEdgeRing::countEdges(int newest) const {
    // Walk from the newest entry back over the whole ring; the walk starts in the
    // high state when the newest entry is white.
    bool high = m_ring[static_cast<std::size_t>(newest)] > kMeteorUpper;
    int edges = 0;
    int index = newest;
    for (int i = 0; i < m_size; ++i) {
        const int e = m_ring[static_cast<std::size_t>(index)];
        if (high) {
            if (e < kMeteorLower) {
                high = false;
                ++edges;
            }
        } else if (e > kMeteorUpper) {
            high = true;
            ++edges;
        }
        if (--index < 0)
            index = m_size - 1;
    }
    return edges;
}

} // namespace polar
