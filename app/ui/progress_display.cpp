/*
 * Draws a percentage bar as a child of the status bar and keeps it current. show() turns a
 * fraction into a whole percentage and returns early when nothing visible would change. Otherwise
 * it centres the widget vertically in its parent and paints at once. end() paints the full bar,
 * hides it and resets the stored state. paintEvent passes the stored caption and percentage to
 * paintProgress.
 */
#include "progress_display.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace app {

namespace {
constexpr int kBarWidth = 300;
constexpr int kBarHeight = 20;
constexpr int kLeft = 5;
} // namespace

void paintProgress(QPainter& painter, const QString& caption, int percent) {
    percent = std::clamp(percent, 0, 100);
    const QRect bar(0, 0, kBarWidth, kBarHeight);
    painter.fillRect(bar, Qt::black);
    // 3 × percent reaches kBarWidth at 100; at 37% the first 111 pixels are filled.
    painter.fillRect(QRect(0, 0, 3 * percent, kBarHeight), QColor(128, 0, 0));
    painter.setPen(Qt::white);
    painter.drawText(bar, Qt::AlignCenter, QStringLiteral("%1%2%").arg(caption).arg(percent));
}

ProgressDisplay::ProgressDisplay(QWidget* statusBar) : QWidget(statusBar) {
    setGeometry(kLeft, 0, kBarWidth, kBarHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

void ProgressDisplay::show(const QString& caption, double fraction) {
    const int percent = static_cast<int>(std::floor(std::clamp(fraction, 0.0, 1.0) * 100.0));
    if (caption == m_caption && percent == m_percent && isVisible())
        return;
    m_caption = caption;
    m_percent = percent;
    if (parentWidget())
        move(kLeft, std::max(0, (parentWidget()->height() - kBarHeight) / 2));
    raise();
    QWidget::show();
    // repaint() paints before returning, so the bar is current even while the long operation keeps
    // the event loop busy.
    repaint();
}

void ProgressDisplay::end(const QString& caption) {
    show(caption, 1.0);
    hide();
    // -1 never equals a computed percentage (0 to 100), so the next show() redraws even with the
    // same caption.
    m_percent = -1;
    m_caption.clear();
    if (parentWidget())
        parentWidget()->update();
}

void ProgressDisplay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintProgress(painter, m_caption, m_percent);
}

} // namespace app
