#pragma once
// Hand editing of a colour table, as the Set Colours dialog does it: setting the
// colour of one level, removing a transition point, and dragging a run of
// transition points along the table.

#include "colour_table.h"

namespace imaging {

enum class EditMode {
    // The level becomes a transition point and the entries on either side are
    // interpolated towards the neighbouring transition points.
    Transition,
    // The whole block between the neighbouring transition points takes the
    // colour; no flag changes.
    Block,
};

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
};

// The nearest transition point strictly below level (0 when there is none) and
// strictly above it (255 when there is none).
int transitionBelow(const CColourTable& table, int level);
int transitionAbove(const CColourTable& table, int level);

void setLevelColour(CColourTable& table, int level, Rgb colour, EditMode mode);

// Whether the transition at level may be removed: a transition point, 1..254.
bool canClearTransition(const CColourTable& table, int level);
// Removes the transition at level and re-interpolates between its neighbours.
void clearTransition(CColourTable& table, int level);

// A drag of the run of adjacent transition points that holds one level. Each
// step works from the table as it was when the drag began, so dragging back
// and forth never accumulates rounding.
class TransitionRunMove {
public:
    // The run holding level, kept within 1..254.
    TransitionRunMove(const CColourTable& table, int level, EditMode mode);

    int first() const { return m_first; }
    int last() const { return m_last; }

    // Moves the run so that the grabbed level lands on target. False, with the
    // table untouched, when the run would leave 1..254.
    bool moveTo(CColourTable& table, int target) const;

private:
    CColourTable m_original;
    int m_level;
    int m_first;
    int m_last;
    EditMode m_mode;
};

} // namespace imaging
