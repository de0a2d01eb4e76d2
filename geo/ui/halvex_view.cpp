/*
 * Shows one document's picture in a scrolling child window. The constructor connects the
 * document's contents, histogram and live signals to rebuildImage, the colour object and
 * liveChanged. m_image, an 8-bit indexed copy of the document's bits, is rebuilt whole on a
 * contents change, recoloured on a colour change, and refreshed a row at a time by updateLine
 * during a reception. m_geometry maps picture pixels to zoomed window pixels, and pictureOrigin
 * and pictureAt add to it the scroll bar values and the margins that centre a small picture.
 * paintEvent draws the flat picture or its relief, then the frame, the boundaries and the rubber
 * band. A left-button drag ends in finishDrag, which builds an area histogram or a transect.
 */
#include "halvex_view.h"

#include "imaging/image_document_ops.h"
#include "imaging/imaging_settings.h"
#include "imaging/relief.h"
#include "imaging/ui/info_box.h"
#include "imaging/ui/picture_window.h"
#include "imaging/ui/transect_box.h"

#include "halvex_doc.h"
#include "platform/ui/picture_drawing.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace {

// Scrolling moves by these many window pixels a page and a line.
constexpr int kPageStep = 160;
constexpr int kLineStep = 32;
// A zoomed child window stays this much inside the main window's client area.
constexpr int kFrameSpareWidth = 15;
constexpr int kFrameSpareHeight = 25;
// Pen colour of the boundary lines drawn by drawBoundaries.
const QColor kBoundaryColour(170, 0, 0);

// C++ division truncates toward zero, so the quotient is lowered by one when there is a remainder
// and the signs differ: floorDiv(-3, 2) gives q = -1 with remainder -1, so it returns -2.
// visibleSpan needs this because window points left of or above the picture give negative offsets.
int floorDiv(long long a, long long b) {
    long long q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0)))
        --q;
    return static_cast<int>(q);
}

// Null when the view's parent is not an MDI child window, as before the view is placed; every
// caller tests for that.
QMdiSubWindow* frameOf(const QWidget* view) {
    return qobject_cast<QMdiSubWindow*>(view->parentWidget());
}

} // namespace

CHalvexView::CHalvexView(CHalvexDoc* document, QWidget* parent)
    : QAbstractScrollArea(parent), m_doc(document),
      m_geometry(document->pictureWidth(), document->pictureHeight()) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setSingleStep(kLineStep);
    verticalScrollBar()->setSingleStep(kLineStep);

    // The colour object is parented to the view, so it is deleted with it.
    m_colours = new imaging::ViewColours(this, m_doc, m_doc);
    connect(m_colours, &imaging::ViewColours::changed, this, &CHalvexView::coloursChanged);
    connect(m_doc, &platform::Document::contentsChanged, this, &CHalvexView::rebuildImage);
    connect(m_doc, &CHalvexDoc::histogramChanged, m_colours,
            &imaging::ViewColours::histogramChanged);
    connect(m_doc, &CHalvexDoc::liveChanged, this, &CHalvexView::liveChanged);
    // The document's bitmap export calls back into this view for its colours; the destructor
    // clears the callback so the document never keeps a lambda holding a destroyed view.
    m_doc->setExportColours([this] { return m_colours->table().bmpColours(); });
    connect(this, &CHalvexView::calibrationRequested, this, &CHalvexView::openCalibration);
    // The signal reports only later changes, so the present live state is applied here by hand.
    liveChanged(m_doc->isLive());
    rebuildImage();
    updateScrollBars();

    // A picture saved with its land mask burnt in is coloured at once.
    if (!m_doc->isReceptionDocument() && m_doc->GetOverlayFlag() != 0 &&
        imaging::imagingSettings().autoColourOnLoad)
        m_colours->autoSet();

    // Once the view sits in its child window: follow the window's normal
    // position and fit it to the picture.
    QTimer::singleShot(0, this, [this] {
        // Runs from a zero-delay timer because the view gets its child window only after the
        // constructor returns. The event filter lets eventFilter follow the frame's normal
        // geometry.
        if (QMdiSubWindow* sub = frameOf(this)) {
            sub->installEventFilter(this);
            m_normalGeometry = sub->geometry();
            // A configuration's placement, when one came first, keeps its size.
            if (!m_placementApplied)
                fitFrame();
        }
    });
}

// The dialogs are held by QPointer, so data() is null for any that were already closed and
// deleted. m_doc is tested because its QPointer goes null if the document is destroyed first.
CHalvexView::~CHalvexView() {
    delete m_curves.data();
    delete m_slice.data();
    if (m_doc)
        m_doc->setExportColours({});
    delete m_info.data();
    delete m_transect.data();
}

bool CHalvexView::isReceiving() const {
    return m_doc->isLive();
}

// 3D is switched off when a reception starts; it is not switched back on when the reception ends.
void CHalvexView::liveChanged(bool live) {
    m_colours->setLive(live);
    if (live && m_threeD)
        setThreeD(false);
}

// --- the picture image -------------------------------------------------------------

void CHalvexView::rebuildImage() {
    // Rebuilt in full from width times height bytes of the document's bits, with the current
    // display colours.
    m_image = platform::indexed8Image(
        std::span<const std::uint8_t>(m_doc->GetBits(),
                                      static_cast<std::size_t>(m_doc->pictureWidth()) *
                                          static_cast<std::size_t>(m_doc->pictureHeight())),
        m_doc->pictureWidth(), m_doc->pictureHeight(), m_colours->displayColours());
    viewport()->update();
}

void CHalvexView::updateLine(int lineFromTop) {
    if (lineFromTop < 0 || lineFromTop >= m_image.height())
        return;
    const int w = m_doc->pictureWidth();
    const std::uint8_t* row =
        m_doc->GetBits() +
        static_cast<std::size_t>(m_image.height() - 1 - lineFromTop) * static_cast<std::size_t>(w);
    std::memcpy(m_image.scanLine(lineFromTop), row, static_cast<std::size_t>(w));
    // The relief is computed from the whole picture, so in 3D the whole viewport is repainted
    // instead of one strip.
    if (m_threeD) {
        viewport()->update();
        return;
    }
    const QPoint origin = pictureOrigin();
    const int top = origin.y() + m_geometry.zoomY(lineFromTop);
    // max(1, ...) still repaints one window row when zoomY gives the same row for both edges of
    // the line.
    const int bottom = origin.y() + m_geometry.zoomY(lineFromTop + 1);
    viewport()->update(QRect(origin.x(), top, m_geometry.zoomedWidth(), std::max(1, bottom - top)));
}

// Only the colour table is swapped; no pixel is copied again.
void CHalvexView::coloursChanged() {
    m_image.setColorTable(m_colours->displayColours());
    viewport()->update();
}

// --- geometry and scrolling --------------------------------------------------------

QPoint CHalvexView::scrollPosition() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void CHalvexView::setScrollPosition(QPoint position) {
    horizontalScrollBar()->setValue(position.x());
    verticalScrollBar()->setValue(position.y());
}

// The margin centres a picture smaller than the viewport; subtracting the scroll values puts the
// origin left of or above the viewport once the picture is scrolled.
QPoint CHalvexView::pictureOrigin() const {
    const QSize vs = viewport()->size();
    return {m_geometry.leftMargin(vs.width()) - horizontalScrollBar()->value(),
            m_geometry.topMargin(vs.height()) - verticalScrollBar()->value()};
}

imaging::Point CHalvexView::pictureAt(QPoint windowPoint) const {
    const QSize vs = viewport()->size();
    return m_geometry.windowToPicture({windowPoint.x(), windowPoint.y()},
                                      {scrollPosition().x(), scrollPosition().y()}, vs.width(),
                                      vs.height());
}

// Scroll ranges come from the zoomed picture size, so they must be refitted after any zoom or
// viewport resize.
void CHalvexView::updateScrollBars() {
    imaging::fitScrollBars(*this, QSize(m_geometry.zoomedWidth(), m_geometry.zoomedHeight()),
                           kPageStep);
}

// For example, with 800 picture columns shown 800 wide, a centre at x 300, scroll 100 and no
// margin give px = 400; at a zoom that is 1600 wide, the new scroll x is 800 minus half the
// viewport, which puts column 400 in the centre again.
void CHalvexView::setZoom(int zoom, std::optional<QPoint> centreOn) {
    const QSize vs = viewport()->size();
    const QPoint centre = centreOn.value_or(QPoint(vs.width() / 2, vs.height() / 2));
    // The picture point under the centre, in fractions of a pixel so that
    // zooming in and out again comes back to the same place.
    const double px = (centre.x() + scrollPosition().x() - m_geometry.leftMargin(vs.width())) *
                      double(m_geometry.pictureWidth()) / m_geometry.zoomedWidth();
    const double py = (centre.y() + scrollPosition().y() - m_geometry.topMargin(vs.height())) *
                      double(m_geometry.pictureHeight()) / m_geometry.zoomedHeight();
    m_geometry.setZoom(zoom);
    // The child window's layout places the view at once when the window is
    // resized, so the new viewport size is known here.
    fitFrame();
    // The scroll ranges must grow before the new scroll position is set; otherwise the value would
    // be clamped to the range of the old zoom.
    updateScrollBars();
    const QSize size = viewport()->size();
    setScrollPosition(
        {static_cast<int>(px * m_geometry.zoomedWidth() / m_geometry.pictureWidth()) -
             size.width() / 2,
         static_cast<int>(py * m_geometry.zoomedHeight() / m_geometry.pictureHeight()) -
             size.height() / 2});
    viewport()->update();
}

// A maximized or minimized frame, or one not inside an MDI area, is left as it is. extras is what
// the frame adds around the view, so the frame is sized to hold the whole zoomed picture, capped
// by the MDI area less the spare margins.
void CHalvexView::fitFrame() {
    QMdiSubWindow* sub = frameOf(this);
    if (!sub || sub->isMaximized() || sub->isMinimized() || !sub->mdiArea())
        return;
    const QSize extras = sub->size() - size();
    const QSize area = sub->mdiArea()->viewport()->size();
    const QSize wanted = QSize(m_geometry.zoomedWidth(), m_geometry.zoomedHeight()) + extras;
    sub->resize(std::min(wanted.width(), area.width() - kFrameSpareWidth),
                std::min(wanted.height(), area.height() - kFrameSpareHeight));
}

// The page size of the scroll bars depends on the viewport, so the ranges are refitted on every
// resize.
void CHalvexView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// Drawing places the picture from the scroll values through pictureOrigin, so the viewport is
// repainted whole instead of its pixels being scrolled.
void CHalvexView::scrollContentsBy(int, int) {
    viewport()->update();
}

// Frame events only update m_normalGeometry; the event is never consumed here.
bool CHalvexView::eventFilter(QObject* watched, QEvent* event) {
    imaging::frameChanged(this, watched, event, m_normalGeometry);
    return QAbstractScrollArea::eventFilter(watched, event);
}

QRect CHalvexView::normalFrameGeometry() const {
    return imaging::normalFrameGeometry(this, m_normalGeometry);
}

// --- drawing -----------------------------------------------------------------------

void CHalvexView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    // The viewport is opaque-painted, so Qt does not clear it; the black fill covers the margins
    // and anything left from earlier frames.
    painter.fillRect(viewport()->rect(), Qt::black);
    const QRect pictureRect(pictureOrigin(),
                            QSize(m_geometry.zoomedWidth(), m_geometry.zoomedHeight()));
    if (m_threeD)
        drawRelief(painter, pictureRect);
    else
        drawFlat(painter, pictureRect);
    const QSize vs = viewport()->size();
    // The frame is drawn only when a margin exists, that is when the picture is smaller than the
    // viewport in some direction.
    if (m_geometry.leftMargin(vs.width()) > 0 || m_geometry.topMargin(vs.height()) > 0) {
        // A white frame one pixel outside the centred picture.
        painter.setPen(Qt::white);
        painter.drawRect(pictureRect.adjusted(-1, -1, 0, 0));
    }
    if (m_boundaries)
        drawBoundaries(painter, pictureRect);
    // No rubber band is drawn during a reception; mouseMoveEvent also skips the repaint then.
    if (m_dragging && !isReceiving())
        drawRubberBand(painter);
}

namespace {

// The picture columns or rows [first, last) that cover the visible window span
// [from, to) of a picture drawn at origin with the given zoom.
std::pair<int, int> visibleSpan(int from, int to, int origin, int picture, int zoomed, int zoom) {
    // first is rounded down and last rounded up, so partly visible pixels are included. With 800
    // columns drawn 1600 wide and origin -101, the window span 0 to 300 gives first =
    // floor(101*800/1600) = 50 and last = ceil(401*800/1600) = 201. Both are then clamped to
    // 0..picture.
    int first = floorDiv(static_cast<long long>(from - origin) * picture, zoomed);
    int last = floorDiv(static_cast<long long>(to - origin) * picture + zoomed - 1, zoomed);
    if (zoom == 0) {
        // At half size two picture pixels make one window pixel: start on a pair.
        first &= ~1;
        // For example, first 7 becomes 6 and last 9 becomes 10.
        last = (last + 1) & ~1;
    }
    return {std::clamp(first, 0, picture), std::clamp(last, 0, picture)};
}

} // namespace

// Only the part of the picture inside the viewport is drawn, scaled into the window rectangle that
// zoomX and zoomY give for its edges.
void CHalvexView::drawFlat(QPainter& painter, const QRect& pictureRect) {
    const QRect visible = pictureRect & viewport()->rect();
    if (visible.isEmpty() || m_image.isNull())
        return;
    const auto [x0, x1] =
        visibleSpan(visible.left(), visible.right() + 1, pictureRect.left(),
                    m_geometry.pictureWidth(), m_geometry.zoomedWidth(), m_geometry.zoom());
    const auto [y0, y1] =
        visibleSpan(visible.top(), visible.bottom() + 1, pictureRect.top(),
                    m_geometry.pictureHeight(), m_geometry.zoomedHeight(), m_geometry.zoom());
    if (x1 <= x0 || y1 <= y0)
        return;
    const QRect target(
        pictureRect.left() + m_geometry.zoomX(x0), pictureRect.top() + m_geometry.zoomY(y0),
        m_geometry.zoomX(x1) - m_geometry.zoomX(x0), m_geometry.zoomY(y1) - m_geometry.zoomY(y0));
    platform::drawPicture(painter, m_image, QRect(x0, y0, x1 - x0, y1 - y0), target);
}

// Relief rows are made only for the visible window rows, already at zoomed height, so the target
// is scaled only across; the columns are still picture columns and go through visibleSpan.
void CHalvexView::drawRelief(QPainter& painter, const QRect& pictureRect) {
    const QRect visible = pictureRect & viewport()->rect();
    if (visible.isEmpty())
        return;
    const int w = m_geometry.pictureWidth();
    const int h = m_geometry.pictureHeight();
    const int firstRow = visible.top() - pictureRect.top();
    const int rows = visible.height();
    const std::vector<std::uint8_t> relief = imaging::reliefRows(
        std::span<const std::uint8_t>(m_doc->GetBits(),
                                      static_cast<std::size_t>(w) * static_cast<std::size_t>(h)),
        w, h, m_geometry.zoomedHeight(), firstRow, rows);
    // reliefRows gives rows top first; the drawing helper takes them bottom first.
    std::vector<std::uint8_t> bottomUp(relief.size());
    // Row r from the top goes to row rows-1-r of bottomUp.
    for (int r = 0; r < rows; ++r)
        std::copy_n(relief.begin() + static_cast<std::ptrdiff_t>(r) * w, w,
                    bottomUp.begin() + static_cast<std::ptrdiff_t>(rows - 1 - r) * w);
    const QImage image = platform::indexed8Image(bottomUp, w, rows, m_colours->displayColours());
    const auto [x0, x1] = visibleSpan(visible.left(), visible.right() + 1, pictureRect.left(), w,
                                      m_geometry.zoomedWidth(), m_geometry.zoom());
    if (x1 <= x0)
        return;
    const QRect target(pictureRect.left() + m_geometry.zoomX(x0), visible.top(),
                       m_geometry.zoomX(x1) - m_geometry.zoomX(x0), rows);
    platform::drawPicture(painter, image, QRect(x0, 0, x1 - x0, rows), target);
}

void CHalvexView::drawBoundaries(QPainter& painter, const QRect& pictureRect) {
    const int zoom = m_geometry.zoom();
    // Zoom 0 halves coordinates, and zoom n doubles them n-1 times: zoom 1 keeps them, zoom 2
    // doubles them and zoom 3 multiplies them by four.
    auto scale = [zoom](int v) { return zoom == 0 ? v / 2 : v << (zoom - 1); };
    painter.save();
    // Boundaries cover the 800 picture columns of a Meteosat sector.
    painter.setClipRect(
        QRect(pictureRect.left(), pictureRect.top(), scale(800), pictureRect.height()));
    painter.setPen(QPen(kBoundaryColour, 1));
    for (const imaging::PictureSegment& s :
         imaging::projectBoundaries(imaging::boundarySegments(), *m_boundaries))
        painter.drawLine(pictureRect.left() + scale(s.x0), pictureRect.top() + scale(s.y0),
                         pictureRect.left() + scale(s.x1), pictureRect.top() + scale(s.y1));
    painter.restore();
}

void CHalvexView::drawRubberBand(QPainter& painter) {
    imaging::drawRubberBand(painter, m_anchorWindow, m_dragEnd, m_mode == Mode::Transect);
}

// --- mouse and keys ----------------------------------------------------------------

bool CHalvexView::viewportEvent(QEvent* event) {
    // A click outside the window while dragging ends the drag.
    if (event->type() == QEvent::Leave && m_dragging &&
        !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        finishDrag(m_dragEnd);
    return QAbstractScrollArea::viewportEvent(event);
}

// Other buttons go to the base class. The anchor is kept both in picture points, for the histogram
// or transect, and in window points, for the rubber band.
void CHalvexView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    m_dragging = true;
    m_anchorWindow = pos;
    m_dragEnd = pos;
    m_anchor = pictureAt(pos);
}

void CHalvexView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // A release outside the window may never arrive, so a move with the left button up ends the
    // drag at that point.
    if (m_dragging && !(event->buttons() & Qt::LeftButton)) {
        finishDrag(pos);
        return;
    }
    if (m_dragging) {
        m_dragEnd = pos;
        if (!isReceiving())
            viewport()->update();
    }
    updateInfo(pos);
}

void CHalvexView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_dragging)
        finishDrag(event->position().toPoint());
}

// An end point off the picture gives negative coordinates and falls back to the anchor, which
// makes the drag a click.
void CHalvexView::finishDrag(QPoint windowPoint) {
    m_dragging = false;
    viewport()->update();
    imaging::Point end = pictureAt(windowPoint);
    if (end.x < 0 || end.y < 0)
        end = m_anchor;
    if (m_mode == Mode::Transect) {
        // A transect of zero length is dropped. The Transect box is made once and reused with new
        // samples.
        if (end == m_anchor)
            return;
        const auto samples = imaging::transectSamples(
            m_anchor, end, [this](int x, int y) { return m_doc->GetPixel(x, y); });
        if (!m_transect) {
            m_transect = new CTransectBox(this);
            m_transect->setWindowTitle(QStringLiteral("Transect : ") + m_doc->title());
        }
        m_transect->setSamples(samples);
        m_transect->show();
        return;
    }
    // The area must span more than one pixel in some direction: from anchor (10,10), an end at
    // (11,11) rebuilds the whole-picture histogram instead.
    if (std::abs(end.x - m_anchor.x) > 1 || std::abs(end.y - m_anchor.y) > 1)
        m_doc->MakeAreaHistogram(m_anchor.x, m_anchor.y, end.x, end.y);
    else
        m_doc->MakeHistogram();
}

void CHalvexView::updateInfo(QPoint windowPoint) {
    // Nothing is computed while the Info box is closed or hidden.
    if (!m_info || !m_info->isVisible())
        return;
    const imaging::Point p = pictureAt(windowPoint);
    // While dragging, the box shows the size of the area under way and is updated even when the
    // pointer is off the picture.
    if (m_dragging) {
        const QStringList lines =
            imaging::InfoBox::areaLines(p.x, p.y, std::abs(p.x - m_anchor.x),
                                        std::abs(p.y - m_anchor.y), m_doc->GetPixel(p.x, p.y));
        m_info->setLines(lines[0], lines[1], lines[2]);
        return;
    }
    if (!m_geometry.contains(p))
        return;
    const int value = m_doc->GetPixel(p.x, p.y);
    const bool calibrated = m_doc->HasTemperatureCalibration();
    const QStringList lines =
        imaging::InfoBox::pointLines(p.x, p.y, value, calibrated ? m_doc->GetTemperature(value) : 0,
                                     calibrated, imaging::imagingSettings().tempsDegF);
    m_info->setLines(lines[0], lines[1], lines[2]);
}

void CHalvexView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!m_doc->HasTemperatureCalibration())
        return;
    const imaging::Point p = pictureAt(event->position().toPoint());
    if (!m_geometry.contains(p))
        return;
    // With a mask burnt in, doubling modulo 256 gives the value before the mask: 0x90 becomes
    // 0x20, the same as (p & 0x7F) << 1 in Remove Overlay.
    int value = m_doc->GetPixel(p.x, p.y);
    if (m_doc->GetOverlayFlag())
        value = (value * 2) & 0xFF;
    emit calibrationRequested(value);
}

void CHalvexView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* info = menu.addAction(QStringLiteral("Image &Info"));
    info->setCheckable(true);
    info->setChecked(m_info && m_info->isVisible());
    info->setEnabled(!isReceiving());
    QAction* zoomHere = menu.addAction(QStringLiteral("&Zoom in to cursor"));
    zoomHere->setEnabled(zoom() < imaging::kZoomSteps - 1);
    QAction* out = menu.addAction(QStringLiteral("Zoom &Out"));
    out->setEnabled(zoom() > 0);
    // The point is taken before exec because the cursor may move while the menu is open, and the
    // zoom must centre on where the menu was asked for.
    const QPoint at = viewport()->mapFromGlobal(event->globalPos());
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == info)
        showInfo(!(m_info && m_info->isVisible()));
    else if (chosen == zoomHere)
        setZoom(zoom() + 1, at);
    else if (chosen == out)
        zoomOut();
}

void CHalvexView::keyPressEvent(QKeyEvent* event) {
    if (!imaging::scrollForKey(*this, event->key()))
        QAbstractScrollArea::keyPressEvent(event);
}

// --- displays ----------------------------------------------------------------------

void CHalvexView::setThreeD(bool on) {
    m_threeD = on;
    viewport()->update();
}

// Any earlier projection is dropped first. Boundaries are made only for satellite type 0, and
// boundaryProjection may find no place for the picture's name, so the result can be false even
// when on is true.
bool CHalvexView::setBoundaries(bool on) {
    m_boundaries.reset();
    if (on && m_doc->satelliteType() == 0)
        m_boundaries = imaging::boundaryProjection(m_doc->pictureName());
    viewport()->update();
    return m_boundaries.has_value();
}

void CHalvexView::showInfo(bool show) {
    if (!show) {
        if (m_info)
            m_info->hide();
        return;
    }
    // The Info box is made once; its title is refreshed at each show to follow the document's
    // title.
    if (!m_info)
        m_info = new imaging::InfoBox(this);
    m_info->setWindowTitle(QStringLiteral("Info : ") + m_doc->title());
    m_info->show();
}
