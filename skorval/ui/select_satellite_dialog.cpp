/*
 * Shows entry names in a fixed grid of cells beside a vertical scroll bar. SatelliteGrid paints
 * the cells and takes mouse and arrow-key input, but all selection and scroll state lives in the
 * dialog's SelectionGrid, which the widget holds by reference. After each change the widget calls
 * back gridChanged, which sets the bar to the grid's position and repaints; moving the bar goes
 * the other way, through scrollTo. A double-click that the grid accepts also accepts the dialog,
 * and chosenEntry() reads the grid's selection.
 */
#include "select_satellite_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <functional>

namespace skorval {

namespace {

constexpr int kCellWidth = 84;
constexpr int kCellHeight = 22;
const QColor kSelectionColour(0, 128, 128);

} // namespace

// The cells themselves: paints the grid's window of entries and turns clicks
// and arrow keys into grid operations.
class SatelliteGrid : public QWidget {
public:
    // The entries and the grid are the dialog's members, held here by reference; changed and
    // chosen call back into the dialog.
    SatelliteGrid(const std::vector<std::string>& entries, SelectionGrid& grid,
                  std::function<void()> changed, std::function<void()> chosen, QWidget* parent)
        : QWidget(parent), m_entries(entries), m_grid(grid), m_changed(std::move(changed)),
          m_chosen(std::move(chosen)) {
        setFocusPolicy(Qt::StrongFocus);
        // The extra pixel holds the right and bottom border lines: a one-pixel drawRect covers
        // width + 1 pixels, so with 4 columns the last cell's edge falls at x = 336 of 337.
        setFixedSize(SelectionGrid::kColumns * kCellWidth + 1,
                     SelectionGrid::kRows * kCellHeight + 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().base());
        for (int cell = 0; cell < SelectionGrid::kCells; ++cell) {
            const QRect r = SelectSatelliteDialog::cellRect(cell);
            // With no entries no cell is highlighted.
            const bool selected = cell == m_grid.selectedCell() && m_grid.entryCount() > 0;
            if (selected)
                painter.fillRect(r, kSelectionColour);
            painter.setPen(palette().mid().color());
            painter.drawRect(r);
            const int entry = m_grid.entryAt(cell);
            // A negative entry marks an empty cell, which keeps its border but gets no text.
            if (entry < 0)
                continue;
            painter.setPen(selected ? QColor(Qt::white) : palette().text().color());
            // The name is inset 4 pixels on the left and 2 on the right and centred vertically in
            // its cell.
            painter.drawText(r.adjusted(4, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             QString::fromLatin1(m_entries[entry].c_str()));
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        // cellAt gives -1 for points off the cells; the callback runs only when click returns
        // true.
        if (m_grid.click(cellAt(event->position().toPoint())))
            m_changed();
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override {
        // The dialog is accepted only when click returns true for the double-clicked cell.
        if (m_grid.click(cellAt(event->position().toPoint()))) {
            m_changed();
            m_chosen();
        }
    }

    void keyPressEvent(QKeyEvent* event) override {
        std::optional<SelectionGrid::Key> key;
        switch (event->key()) {
        case Qt::Key_Up:
            key = SelectionGrid::Key::Up;
            break;
        case Qt::Key_Down:
            key = SelectionGrid::Key::Down;
            break;
        case Qt::Key_Left:
            key = SelectionGrid::Key::Left;
            break;
        case Qt::Key_Right:
            key = SelectionGrid::Key::Right;
            break;
        default:
            // Other keys go to the base class, which passes them on to the dialog, so Enter and
            // Escape still close it.
            QWidget::keyPressEvent(event);
            return;
        }
        m_grid.press(*key);
        // Called after every arrow key, whether or not press moved anything; at worst it only
        // resets the bar and repaints.
        m_changed();
    }

private:
    // Maps a widget point to a row-major cell index: with 4 columns, (100, 50) gives column 1, row
    // 2, cell 2 × 4 + 1 = 9. Points outside the grid give -1.
    static int cellAt(QPoint p) {
        // Integer division truncates toward zero, so without this check a point just left of or
        // above the grid would land in column 0 or row 0.
        if (p.x() < 0 || p.y() < 0)
            return -1;
        const int column = p.x() / kCellWidth;
        const int row = p.y() / kCellHeight;
        if (column >= SelectionGrid::kColumns || row >= SelectionGrid::kRows)
            return -1;
        return row * SelectionGrid::kColumns + column;
    }

    const std::vector<std::string>& m_entries;
    SelectionGrid& m_grid;
    std::function<void()> m_changed;
    std::function<void()> m_chosen;
};

SelectSatelliteDialog::SelectSatelliteDialog(std::vector<std::string> entries, QWidget* parent)
    : QDialog(parent), m_entries(std::move(entries)), m_grid(static_cast<int>(m_entries.size())) {
    setWindowTitle(QStringLiteral("Select Satellite "));
    m_cells = new SatelliteGrid(
        m_entries, m_grid, [this] { gridChanged(); }, [this] { accept(); }, this);
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    // Single and page steps of 1 make each bar step one grid position, the same unit that scrollTo
    // and position use.
    m_scrollBar->setRange(0, m_grid.scrollMaximum());
    m_scrollBar->setSingleStep(1);
    m_scrollBar->setPageStep(1);
    m_scrollBar->setEnabled(m_grid.scrollEnabled());
    // The bar is as tall as the cells, which are fixed in size.
    m_scrollBar->setFixedHeight(m_cells->height());
    // Bar moves made by the user go into the grid through scrollTo; the cells are then repainted
    // from the grid.
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int position) {
        m_grid.scrollTo(position);
        m_cells->update();
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* gridRow = new QHBoxLayout;
    gridRow->setSpacing(0);
    gridRow->addWidget(m_cells);
    gridRow->addWidget(m_scrollBar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(gridRow);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_cells->setFocus();
}

QWidget* SelectSatelliteDialog::cells() const {
    return m_cells;
}

QRect SelectSatelliteDialog::cellRect(int cell) {
    const int column = cell % SelectionGrid::kColumns;
    const int row = cell / SelectionGrid::kColumns;
    // For example, cell 9 with 4 columns is column 1, row 2, giving the rectangle (84, 44, 84,
    // 22).
    return {column * kCellWidth, row * kCellHeight, kCellWidth, kCellHeight};
}

void SelectSatelliteDialog::gridChanged() {
    // Keys scroll the grid itself; the bar follows without feeding back.
    const QSignalBlocker block(m_scrollBar);
    m_scrollBar->setValue(m_grid.position());
    m_cells->update();
}

} // namespace skorval
