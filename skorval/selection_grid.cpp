/*
 * Keeps the scroll position and the selected cell of a 4-by-6 window onto a list of entries. Keys,
 * clicks and the scroll bar all end in scrollTo or a direct cell change. scrollTo clamps the
 * position, then pulls the selection back onto an entry, so blank cells past the end are never
 * selected.
 */
#include "selection_grid.h"

#include "elements_form.h"

#include <algorithm>

namespace skorval {

// m_count is declared before m_maximum, so it is already clamped to zero or more when the maximum
// is computed from it.
SelectionGrid::SelectionGrid(int entryCount)
    : m_count(std::max(entryCount, 0)), m_maximum(std::max(selectionScrollMaximum(m_count), 0)) {}

int SelectionGrid::selectedEntry() const {
    return entryAt(m_cell);
}

int SelectionGrid::entryAt(int cell) const {
    if (cell < 0 || cell >= kCells)
        return -1;
    // Cell c at position p shows entry 4·p + c; for example, position 4 and cell 6 give entry 22.
    const int entry = kColumns * m_position + cell;
    return entry < m_count ? entry : -1;
}

void SelectionGrid::press(Key key) {
    const int row = m_cell / kColumns;
    int cell = m_cell;
    switch (key) {
    case Key::Up:
        if (row == 0) {
            scrollBy(-1);
            return;
        }
        cell -= kColumns;
        break;
    case Key::Down:
        if (row == kRows - 1) {
            scrollBy(1);
            return;
        }
        cell += kColumns;
        break;
    case Key::Left:
        if (cell == 0) {
            // Round the start of the row into the end of the row above.
            if (m_position > 0) {
                // From entry 4·p at cell 0, the selection moves to cell 3 at position p − 1, which
                // shows entry 4·p − 1, the entry just before it.
                m_cell = kColumns - 1;
                scrollBy(-1);
            }
            return;
        }
        --cell;
        break;
    case Key::Right:
        if (cell == kCells - 1) {
            if (m_position < m_maximum) {
                // Cell 20 at position p + 1 shows entry 4·p + 24, the one just after entry 4·p +
                // 23 in the old last cell.
                m_cell = kCells - kColumns;
                scrollBy(1);
            }
            return;
        }
        ++cell;
        break;
    }
    // Blank cells past the last entry cannot be chosen.
    if (canSelect(cell))
        m_cell = cell;
}

bool SelectionGrid::click(int cell) {
    if (!canSelect(cell))
        return false;
    m_cell = cell;
    return true;
}

void SelectionGrid::scrollBy(int rows) {
    scrollTo(m_position + rows);
}

void SelectionGrid::scrollTo(int position) {
    m_position = std::clamp(position, 0, m_maximum);
    keepSelectionOnEntry();
}

void SelectionGrid::keepSelectionOnEntry() {
    if (m_count == 0) {
        m_cell = 0;
        return;
    }
    // This is the cell of the final entry at the current position, so the selection only moves
    // back when the list ends inside the window.
    const int last = m_count - 1 - kColumns * m_position;
    m_cell = std::min(m_cell, last);
}

} // namespace skorval
