#pragma once
// The "Select Satellite " grid without its window: 24 cells in 6 rows of 4 that
// show a window of the entry list, the scroll position in rows, the selected
// cell, and what the arrow keys, clicks and the scroll bar do to them.
//
// Owned by the dialog on the user-interface thread.

namespace skorval {

class SelectionGrid {
public:
    static constexpr int kColumns = 4;
    static constexpr int kRows = 6;
    static constexpr int kCells = kColumns * kRows;

    explicit SelectionGrid(int entryCount);

    int entryCount() const { return m_count; }
    // Scroll positions run from 0 to this; 0 when the entries fit the grid.
    int scrollMaximum() const { return m_maximum; }
    bool scrollEnabled() const { return m_count > kCells; }
    int position() const { return m_position; }
    int selectedCell() const { return m_cell; }
    // The entry the OK button returns, or -1 when there are none.
    int selectedEntry() const;
    // The entry a cell shows, or -1 for a blank cell.
    int entryAt(int cell) const;

    enum class Key { Up, Down, Left, Right };
    void press(Key key);
    // Selects a cell that shows an entry; false for a blank cell.
    bool click(int cell);
    void scrollBy(int rows);
    void scrollTo(int position);

private:
    bool canSelect(int cell) const { return entryAt(cell) >= 0; }
    // Keeps the selection on an entry after the window moved.
    void keepSelectionOnEntry();

    int m_count;
    int m_maximum;
    int m_position = 0;
    int m_cell = 0;
};

} // namespace skorval
