/*
 * Draws the colour table as a 256-pixel strip with transition ticks, a level pointer and a swatch.
 * Mouse presses, double clicks and drags become level changes and moves of transition runs. A run
 * move is held from the press or double click until the button is released.
 */
#include "colour_bar.h"

#include "imaging/colour_table.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Level i is drawn in column kStripX + i, so the strip spans x 30 to 285 and y 5 to 24.
constexpr int kStripX = 30;
constexpr int kStripY = 5;
constexpr int kStripHeight = 20;

} // namespace

CColourBar::CColourBar(CColourTable& table, std::function<imaging::EditMode()> mode,
                       QWidget* parent)
    : QWidget(parent), m_table(table), m_mode(std::move(mode)) {
    setFixedSize(sizeHint());
}

void CColourBar::setLevel(int level) {
    m_level = std::clamp(level, 0, 255);
    update();
}

void CColourBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    for (int i = 0; i < 256; ++i) {
        const ColourEntry& e = m_table[i];
        p.setPen(QColor(e.red, e.green, e.blue));
        p.drawLine(kStripX + i, kStripY, kStripX + i, kStripY + kStripHeight - 1);
        if (e.isTransition()) {
            p.setPen(Qt::black);
            p.drawLine(kStripX + i, 25, kStripX + i, 35);
        }
    }
    p.setPen(Qt::black);
    p.drawLine(kStripX + m_level, 36, kStripX + m_level, 45);
    const ColourEntry& e = m_table[m_level];
    p.fillRect(5, 5, 20, 20, QColor(e.red, e.green, e.blue));
    p.drawRect(4, 4, 21, 21);
}

void CColourBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pt = event->position().toPoint();
    const int level = pt.x() - kStripX;
    if (level < 0 || level > 255)
        return;
    setLevel(level);
    emit levelChosen(level);
    // A press below the ticks (y 35 to 44) drags the pointer. A press on the strip or ticks starts
    // a run move, but only where canClearTransition allows it.
    if (pt.y() > 34 && pt.y() < 45)
        m_pointerDrag = true;
    else if (pt.y() > 4 && pt.y() < 35 && imaging::canClearTransition(m_table, level))
        startMove(level);
}

void CColourBar::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint pt = event->position().toPoint();
    // Only x 31 to 284, levels 1 to 254, is accepted, so a double click never sets a transition on
    // the end entries.
    if (pt.x() < 31 || pt.x() > 284 || pt.y() < 5 || pt.y() > 34)
        return;
    const int level = pt.x() - kStripX;
    m_table[level].transition = 1;
    setLevel(level);
    emit levelChosen(level);
    emit tableEdited();
    startMove(level);
}

void CColourBar::startMove(int level) {
    // The edit mode is read once, when the move starts.
    m_move.emplace(m_table, level, m_mode());
}

void CColourBar::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const int level = std::clamp(event->position().toPoint().x() - kStripX, 0, 255);
    if (m_move) {
        // The level and the signals change only when moveTo accepts the new place.
        if (level != m_level && m_move->moveTo(m_table, level)) {
            setLevel(level);
            emit levelChosen(level);
            emit tableEdited();
        }
    } else if (m_pointerDrag && level != m_level) {
        setLevel(level);
        emit levelChosen(level);
    }
}

void CColourBar::mouseReleaseEvent(QMouseEvent*) {
    m_pointerDrag = false;
    m_move.reset();
}
