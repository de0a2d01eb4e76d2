/*
 * Draws a 256-level histogram as vertical lines rising from a common baseline, and turns a left
 * click into the level under the mouse.
 */
#include "hist_box.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kLeft = 5;
constexpr int kBase = 85;
constexpr int kTop = 5;

} // namespace

CHistBox::CHistBox(QWidget* parent) : QWidget(parent) {
    setFixedSize(sizeHint());
}

void CHistBox::setHistogram(const std::uint32_t* counts, std::uint32_t total) {
    if (counts)
        std::copy_n(counts, 256, m_counts.begin());
    else
        m_counts.fill(0);
    m_total = total;
    update();
}

int CHistBox::barHeight(std::uint32_t count, std::uint32_t total) {
    if (count == 0 || total == 0)
        return 0;
    // Scaled so that a level holding 1/80 of the total reaches 80, the full drawable height from
    // kBase up to kTop. For example, 100 of 16000 pixels gives 40, half height. The value is
    // capped at 1000 before conversion, and any non-empty level gets at least 1 so it still shows.
    const double h = count * 6400.0 / total;
    return std::max(1, static_cast<int>(std::min(h, 1000.0)));
}

void CHistBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(Qt::black);
    for (int x = 0; x < 256; ++x) {
        const int h = barHeight(m_counts[static_cast<std::size_t>(x)], m_total);
        if (h == 0)
            continue;
        p.drawLine(x + kLeft, kBase, x + kLeft, std::max(kTop, kBase - h));
    }
}

void CHistBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // Undoes the kLeft offset used in drawing, so level 0 sits at x=5; clicks left or right of the
    // 256 levels emit nothing.
    const int level = event->position().toPoint().x() - kLeft;
    if (level >= 0 && level <= 255)
        emit levelClicked(level);
}
