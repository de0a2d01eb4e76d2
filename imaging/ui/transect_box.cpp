/*
 * Plots the samples given to setSamples as a black polyline on light grey inside a fixed 400 x 200
 * framed area. The drawing is done through an event filter on that frame, not through a subclass.
 */
#include "transect_box.h"

#include <QEvent>
#include <QFrame>
#include <QPainter>
#include <QPolygon>
#include <QVBoxLayout>

CTransectBox::CTransectBox(QWidget* parent) : QDialog(parent, Qt::Tool) {
    setModal(false);
    m_plot = new QFrame(this);
    m_plot->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_plot->setFixedSize(400, 200);
    m_plot->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_plot);
}

void CTransectBox::setSamples(const std::array<int, imaging::kTransectSamples>& samples) {
    m_samples = samples;
    m_plot->update();
}

// x spreads sample indexes across the width, and y maps 0 to 255 upward with a two-pixel margin:
// in a 200-high box, 0 gives y 198 and 255 gives 3.
QPoint CTransectBox::plotPoint(int i, int value, QSize box) {
    return {(i * box.width()) / imaging::kTransectSamples,
            box.height() - (value * (box.height() - 4)) / 256 - 2};
}

bool CTransectBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_plot && event->type() == QEvent::Paint) {
        QPainter p(m_plot);
        p.fillRect(m_plot->rect(), QColor(192, 192, 192));
        p.setPen(Qt::black);
        QPolygon line;
        for (int i = 0; i < imaging::kTransectSamples; ++i)
            line << plotPoint(i, m_samples[static_cast<std::size_t>(i)], m_plot->size());
        p.drawPolyline(line);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
