// The polar picture window's geographic overlay: where the grid, outlines and
// marker are painted, the presses and drags of Adjust Grid, and the latitude
// and longitude readout under the pointer.

#include "halvex_noaa_view.h"
#include "noaa_grid_overlay.h"

#include <QLabel>
#include <QPainter>

void CHalvexNOAAView::createGridOverlay() {
    m_gridOverlay = new polar::NoaaGridOverlay(m_doc, this);
}

QTransform CHalvexNOAAView::pictureToWindow() const {
    const QPoint origin = pictureOrigin();
    const double sx = double(m_geometry.zoomedWidth()) / m_geometry.sourceColumns();
    const double sy = double(m_geometry.zoomedHeight()) / m_geometry.pictureHeight();
    return QTransform(sx, 0, 0, sy, origin.x() - m_geometry.sourceFirstColumn() * sx, origin.y());
}

void CHalvexNOAAView::paintGrid(QPainter& painter) {
    if (!m_doc || m_receiving)
        return;
    std::vector<int> halves{m_geometry.sourceFirstColumn()};
    if (m_doc->picture().satelliteType() == polar::kNoaa && !m_geometry.showsHalf())
        halves = {0, polar::kNoaaHalfWidth};
    m_gridOverlay->paint(painter, pictureToWindow(), halves, zoom() > 0);
}

bool CHalvexNOAAView::gridPress(QPoint windowPoint) {
    if (!m_gridOverlay->adjusting())
        return false;
    const polar::PicturePoint p = pictureAt(windowPoint);
    return m_gridOverlay->press(p.x, p.y);
}

bool CHalvexNOAAView::gridDrag(QPoint windowPoint) {
    if (!m_gridOverlay->adjusting())
        return false;
    const polar::PicturePoint p = pictureAt(windowPoint);
    return m_gridOverlay->drag(p.x, p.y);
}

QString CHalvexNOAAView::positionReadout() const {
    return m_readout && !m_readout->isHidden() ? m_readout->text() : QString();
}

void CHalvexNOAAView::updateGridReadout(QPoint windowPoint) {
    const polar::PicturePoint p = pictureAt(windowPoint);
    const QString text = m_geometry.contains(p) ? m_gridOverlay->readout(p.x, p.y) : QString();
    if (text.isEmpty()) {
        if (m_readout)
            m_readout->hide();
        return;
    }
    if (!m_readout) {
        m_readout = new QLabel(viewport());
        m_readout->setStyleSheet(
            QStringLiteral("QLabel { background: white; color: black; padding: 1px 4px; }"));
        m_readout->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_readout->setText(text);
    m_readout->adjustSize();
    m_readout->move(4, viewport()->height() - m_readout->height() - 4);
    m_readout->show();
}
