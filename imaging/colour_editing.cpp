/*
 * Edits a colour table whose flagged entries are fixed transition points, with linear blends
 * between them; levels 0 and 255 serve as bounds even when unflagged. setLevelColour and
 * clearTransition find the neighbouring transitions and re-interpolate between them.
 * TransitionRunMove keeps a copy of the table from the start of a drag. Each moveTo rebuilds from
 * that copy: it clears the run, writes it at its new offset and lets setLevelColour re-blend its
 * ends.
 */
#include "colour_editing.h"

#include <algorithm>

namespace imaging {

namespace {

// Integer steps truncate: lerp(0, 100, 1, 3) gives 33.
int lerp(int from, int to, int step, int steps) {
    return from + (step * (to - from)) / steps;
}

// Entries strictly between a and b run linearly from the colour of a to that of b.
void interpolate(CColourTable& table, int a, int b) {
    // Copies both ends first; when b is a or a + 1 the loop writes nothing.
    const ColourEntry ea = table[a];
    const ColourEntry eb = table[b];
    for (int k = a + 1; k < b; ++k)
        table.setColour(k, lerp(ea.red, eb.red, k - a, b - a),
                        lerp(ea.green, eb.green, k - a, b - a),
                        lerp(ea.blue, eb.blue, k - a, b - a));
}

} // namespace

int transitionBelow(const CColourTable& table, int level) {
    // Stops at 1, so level 0 is returned whether or not it is flagged.
    for (int k = level - 1; k > 0; --k) {
        if (table[k].isTransition())
            return k;
    }
    return 0;
}

int transitionAbove(const CColourTable& table, int level) {
    for (int k = level + 1; k < 255; ++k) {
        if (table[k].isTransition())
            return k;
    }
    return 255;
}

void setLevelColour(CColourTable& table, int level, Rgb colour, EditMode mode) {
    level = std::clamp(level, 0, 255);
    const int a = transitionBelow(table, level);
    const int b = transitionAbove(table, level);
    if (mode == EditMode::Block) {
        // Level 0 has no block below it and level 255 none above it.
        const int from = level == 0 ? 0 : a + 1;
        const int to = level == 255 ? 255 : b - 1;
        for (int k = from; k <= to; ++k)
            table.setColour(k, colour.red, colour.green, colour.blue);
        return;
    }
    table.setColour(level, colour.red, colour.green, colour.blue);
    table[level].transition = 1;
    // Levels 0 and 255 have only one side to blend.
    if (level > 0)
        interpolate(table, a, level);
    if (level < 255)
        interpolate(table, level, b);
}

bool canClearTransition(const CColourTable& table, int level) {
    return level >= 1 && level <= 254 && table[level].isTransition();
}

void clearTransition(CColourTable& table, int level) {
    if (!canClearTransition(table, level))
        return;
    const int a = transitionBelow(table, level);
    const int b = transitionAbove(table, level);
    // Only the level's own flag lies strictly between its neighbours, so it alone is cleared, and
    // the blend then overwrites its colour.
    for (int k = a + 1; k < b; ++k)
        table[k].transition = 0;
    interpolate(table, a, b);
}

TransitionRunMove::TransitionRunMove(const CColourTable& table, int level, EditMode mode)
    : m_original(table), m_level(std::clamp(level, 1, 254)), m_first(m_level), m_last(m_level),
      m_mode(mode) {
    // Grows the run across flagged neighbours; if level itself is unflagged, the run is just that
    // level.
    while (m_first > 1 && table[m_first - 1].isTransition())
        --m_first;
    while (m_last < 254 && table[m_last + 1].isTransition())
        ++m_last;
}

bool TransitionRunMove::moveTo(CColourTable& table, int target) const {
    const int d = target - m_level;
    if (m_first + d < 1 || m_last + d > 254)
        return false;
    table = m_original;
    for (int k = m_first; k <= m_last; ++k)
        table[k].transition = 0;
    // Transitions that the grabbed level sweeps over are removed, so the moved run does not mix
    // with them.
    for (int k = std::min(m_level, target); k <= std::max(m_level, target); ++k)
        table[k].transition = 0;
    // Inner points first, so that the two ends interpolate towards them.
    for (int k = m_first + 1; k < m_last; ++k) {
        const ColourEntry& e = m_original[k];
        table.setColour(k + d, e.red, e.green, e.blue);
        table[k + d].transition = 1;
    }
    for (int k : {m_first, m_last}) {
        const ColourEntry& e = m_original[k];
        table[k + d].transition = 1;
        setLevelColour(table, k + d, {e.red, e.green, e.blue}, m_mode);
        // A one-point run is placed once, not twice.
        if (m_first == m_last)
            break;
    }
    return true;
}

} // namespace imaging
