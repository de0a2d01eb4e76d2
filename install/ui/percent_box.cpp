/*
 * Draws a percentage bar: the done part in blue, the rest in black, and the number in white.
 */
#include "percent_box.h"

#include <QPainter>

#include <algorithm>

namespace installer {

CPercentBox::CPercentBox(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CPercentBox::setPercent(int percent) {
    percent = std::clamp(percent, 0, 100);
    // An unchanged value after clamping skips the repaint.
    if (percent == m_percent)
        return;
    m_percent = percent;
    update();
}

void CPercentBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Multiplied before dividing so integer rounding loses less. At 40% on a 240-pixel bar, 96
    // pixels are blue and 144 black.
    const int done = m_percent * width() / 100;
    p.fillRect(0, 0, done, height(), QColor(0, 0, 255));
    p.fillRect(done, 0, width() - done, height(), Qt::black);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("%1%").arg(m_percent));
}

} // namespace installer
