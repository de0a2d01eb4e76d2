// The polar picture window's geographic overlay: where the grid, outlines and
// marker are painted (on screen, into the exported bitmap and on paper), the
// presses and drags of Adjust Grid, and the latitude and longitude readout under
// the pointer.

#include "halvex_noaa_view.h"
#include "noaa_grid_overlay.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>

void CHalvexNOAAView::createGridOverlay() {
    m_gridOverlay = new polar::NoaaGridOverlay(m_doc, this);
}

QTransform CHalvexNOAAView::pictureToWindow() const {
    const QPoint origin = pictureOrigin();
    const double sx = double(m_geometry.zoomedWidth()) / m_geometry.sourceColumns();
    const double sy = double(m_geometry.zoomedHeight()) / m_geometry.shownRowCount();
    return QTransform(sx, 0, 0, sy, origin.x() - m_geometry.sourceFirstColumn() * sx,
                      origin.y() - m_geometry.firstShownRow() * sy);
}

void CHalvexNOAAView::paintGrid(QPainter& painter) {
    if (!m_doc || m_receiving)
        return;
    std::vector<int> halves{m_geometry.sourceFirstColumn()};
    if (m_doc->picture().satelliteType() == polar::kNoaa && !m_geometry.showsHalf())
        halves = {0, polar::kNoaaHalfWidth};
    // Lines and labels stay on the picture: none over the frame around it.
    painter.save();
    painter.setClipRect(
        QRect(pictureOrigin(), QSize(m_geometry.zoomedWidth(), m_geometry.zoomedHeight())),
        Qt::IntersectClip);
    m_gridOverlay->paint(painter, pictureToWindow(), halves, zoom() > 0);
    painter.restore();
}

void CHalvexNOAAView::paintGridOver(QPainter& painter, const QRect& source, const QRectF& target,
                                    const std::vector<int>& halves, double scale) const {
    if (!m_doc || m_receiving || source.isEmpty())
        return;
    const double sx = target.width() / source.width();
    const double sy = target.height() / source.height();
    const QTransform t(sx, 0, 0, sy, target.left() - source.left() * sx,
                       target.top() - source.top() * sy);
    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    m_gridOverlay->paint(painter, t, halves, zoom() > 0, scale);
    painter.restore();
}

QImage CHalvexNOAAView::exportImage() const {
    QImage image = exportedPicture();
    if (!m_doc || image.isNull() || !m_doc->gridCalculated())
        return image;
    const polar::PolarPicture& p = m_doc->picture();
    // One bitmap row per line held; NOAA shows one half (the composite lies on
    // channel A's columns, which share the half's geometry), Meteor is squeezed
    // to half its width.
    const int half = p.satelliteType() == polar::kNoaa && !m_multispectral ? shownHalf() : 0;
    const int columns = p.satelliteType() == polar::kNoaa ? polar::kNoaaHalfWidth : p.width();
    const QRect source(half, p.firstStoredRow(), columns, image.height());
    QPainter painter(&image);
    paintGridOver(painter, source, QRectF(image.rect()), {half}, 1.0);
    return image;
}

void CHalvexNOAAView::paintGridOnPrint(QPainter& painter, const QRect& source, const QRect& area,
                                       int dotsPerInch) const {
    if (!m_doc || !m_doc->gridCalculated())
        return;
    std::vector<int> halves{source.left()};
    if (m_doc->picture().satelliteType() == polar::kNoaa && source.width() > polar::kNoaaHalfWidth)
        halves = {0, polar::kNoaaHalfWidth};
    // A label box is 3 mm high on paper, where the screen gives it 9 pixels.
    const double scale = (300.0 * dotsPerInch / 2540.0) / 9.0;
    paintGridOver(painter, source, QRectF(area), halves, std::max(1.0, scale));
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
