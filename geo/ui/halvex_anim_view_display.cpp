// The animation window's frame as composed off screen with the country
// boundaries over it, its printing, and its context menu.

#include "halvex_anim_view.h"

#include "anim_commands.h"
#include "geo/anim_gif.h"
#include "geo/anim_sequence.h"
#include "halvex_anim_doc.h"

#include "platform/halvex_commands.h"
#include "platform/ui/picture_drawing.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QToolBar>

#include <algorithm>

namespace {

// The lines a Meteosat sector's boundaries are drawn in.
const QColor kBoundaryColour(170, 0, 0);
// A printed frame is a square of 193 mm, in hundredths of a millimetre.
constexpr int kPrintedSide = 19300;

} // namespace

void CHalvexAnimView::placeBoundaries() {
    m_boundaryOrigin.reset();
    if (m_document)
        m_boundaryOrigin = imaging::boundaryProjection(m_document->settings().imageName);
}

void CHalvexAnimView::drawBoundaries(QPainter& painter) const {
    if (!m_boundaryOrigin)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(kBoundaryColour, 1));
    // The boundary map covers the 800 columns of a Meteosat sector, which is
    // the frame area of every sequence that has boundaries.
    for (const imaging::PictureSegment& s :
         imaging::projectBoundaries(imaging::boundarySegments(), *m_boundaryOrigin))
        painter.drawLine(s.x0, s.y0, s.x1, s.y1);
    painter.restore();
}

QImage CHalvexAnimView::frameImage() {
    const std::vector<std::uint8_t>* frame = shownFrame();
    if (!frame || !m_document)
        return {};
    const auto& table = m_colours.displayColours();
    const QVector<QRgb> colours(table.begin(), table.end());
    const QImage picture =
        platform::indexed8Image(*frame, anim::kFrameWidth, anim::kFrameLines, colours);
    const int left = anim::frameAreaLeft(m_document->settings().satelliteType);
    QImage area(anim::kFrameArea, anim::kFrameArea, QImage::Format_RGB32);
    QPainter painter(&area);
    platform::drawPicture(painter, picture, QRect(left, 0, anim::kFrameArea, anim::kFrameArea),
                          area.rect());
    if (m_document->settings().renderOffscreen && m_showBoundaries)
        drawBoundaries(painter);
    return area;
}

void CHalvexAnimView::print(QPrinter& printer, bool preview) {
    const QImage frame = frameImage();
    QPainter painter(&printer);
    if (frame.isNull() || !painter.isActive())
        return;
    const int side =
        static_cast<int>(static_cast<long long>(kPrintedSide) * printer.resolution() / 2540);
    if (preview) {
        platform::drawPicture(painter, frame, frame.rect(), QRect(0, 0, side, side));
        return;
    }
    // A printer gets one stretched line at a time, top line first, each a unit
    // taller than its share so no gaps show.
    const int lines = frame.height();
    for (int i = 0; i < lines; ++i)
        platform::drawPicture(painter, frame, QRect(0, i, frame.width(), 1),
                              QRect(0, i * side / lines, side, side / lines + 1));
}

void CHalvexAnimView::zoomInTo(QPoint canvasPoint) {
    const int side = kZoomSizes[m_zoom];
    QWidget* canvas = m_scroll->widget();
    const QPointF frameLeftTop((canvas->width() - side) / 2.0, (canvas->height() - side) / 2.0);
    const QPointF at = (QPointF(canvasPoint) - frameLeftTop) / side;
    setZoom(m_zoom + 1, QPointF(std::clamp(at.x(), 0.0, 1.0), std::clamp(at.y(), 0.0, 1.0)));
}

void CHalvexAnimView::contextMenuEvent(QContextMenuEvent* event) {
    if (!m_document)
        return;
    QMenu menu(this);
    QAction* zoomHere = menu.addAction(QStringLiteral("&Zoom in to cursor"));
    zoomHere->setEnabled(m_zoom < 3);
    QAction* out = menu.addAction(QStringLiteral("Zoom &Out"));
    out->setEnabled(m_zoom > 0);
    QAction* options = menu.addAction(QStringLiteral("Animation &Options"));
    QAction* controls = menu.addAction(QStringLiteral("Show &Controls"));
    controls->setCheckable(true);
    controls->setChecked(!m_controls->isHidden());
    const QPoint at = m_scroll->widget()->mapFromGlobal(event->globalPos());
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == zoomHere)
        zoomInTo(at);
    else if (chosen == out)
        onCommand(halvex::cmd::kZoomOut);
    else if (chosen == options)
        m_document->onCommand(anim::cmd::kOptions);
    else if (chosen == controls)
        onCommand(anim::cmd::kShowControls);
}
