#pragma once
// "Select Satellite ": the entry names in a grid of 6 rows of 4 cells with a
// scroll bar, the selected cell in white on teal. Arrow keys move the selection
// and scroll by rows, a double-click chooses at once.
//
// A modal dialog of the hosts' user-interface thread.

#include "skorval/selection_grid.h"

#include <QDialog>

#include <string>
#include <vector>

class QScrollBar;

namespace skorval {

class SatelliteGrid;

class SelectSatelliteDialog : public QDialog {
public:
    explicit SelectSatelliteDialog(std::vector<std::string> entries, QWidget* parent = nullptr);

    // The entry chosen on OK, or -1 when there is none.
    int chosenEntry() const { return m_grid.selectedEntry(); }

    const SelectionGrid& grid() const { return m_grid; }
    QScrollBar* scrollBar() const { return m_scrollBar; }
    QWidget* cells() const;
    // The cell's rectangle in cells() coordinates.
    static QRect cellRect(int cell);

private:
    void gridChanged();

    std::vector<std::string> m_entries;
    SelectionGrid m_grid;
    SatelliteGrid* m_cells = nullptr;
    QScrollBar* m_scrollBar = nullptr;
};

} // namespace skorval
