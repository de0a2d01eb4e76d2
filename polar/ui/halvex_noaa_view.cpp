/*
 * Shows a CHalvexNOAADoc picture in a scroll area. It keeps an indexed 8-bit copy of the whole
 * picture in m_image, rebuilt when the document's contents change and patched one row at a time by
 * updateRow. Painting goes through m_geometry, which maps between window points, zoom levels, the
 * half shown and the rows stored. At zoom 3 and above the visible part can be resampled by cubic
 * convolution, and in multispectral mode the two halves are mixed into RGB. Left drags either
 * select an area for the histogram or sample a transect, and the info box follows the cursor.
 */
#include "halvex_noaa_view.h"

#include "imaging/imaging_settings.h"
#include "imaging/meteosat_calibration.h"
#include "imaging/ui/info_box.h"
#include "imaging/ui/picture_window.h"
#include "imaging/ui/transect_box.h"
#include "imaging/view_geometry.h"
#include "platform/ui/picture_drawing.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Scroll bar step sizes in zoomed pixels: a page and a single line.
constexpr int kPageStep = 160;
constexpr int kLineStep = 32;
// Room left free inside the MDI area when fitFrame sizes the frame.
constexpr int kFrameSpareWidth = 15;
constexpr int kFrameSpareHeight = 25;
// The lowest frame height fitFrame sets, also handed to heldHeight as its minimum.
constexpr int kMinFrameHeight = 100;

// Null when the view is not inside a QMdiSubWindow; every caller checks for that.
QMdiSubWindow* frameOf(const QWidget* view) {
    return qobject_cast<QMdiSubWindow*>(view->parentWidget());
}

} // namespace

CHalvexNOAAView::CHalvexNOAAView(CHalvexNOAADoc* document, QWidget* parent)
    : QAbstractScrollArea(parent), m_doc(document), m_geometry(document->picture().satelliteType()),
      m_halfOps(*document, [this] { return m_geometry.shownHalf(); }) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setSingleStep(kLineStep);
    verticalScrollBar()->setSingleStep(kLineStep);

    m_colours = new imaging::ViewColours(this, m_doc, &m_halfOps);
    connect(m_colours, &imaging::ViewColours::changed, this, &CHalvexNOAAView::coloursChanged);
    connect(m_doc, &platform::Document::contentsChanged, this, &CHalvexNOAAView::rebuildImage);
    connect(m_doc, &CHalvexNOAADoc::histogramChanged, m_colours,
            &imaging::ViewColours::histogramChanged);
    connect(m_doc, &platform::Document::titleChanged, this, &CHalvexNOAAView::retitle);
    // The lambda captures this; the destructor clears it so the document does not call into a
    // deleted view.
    m_doc->setExportColours([this] { return m_colours->table().bmpColours(); });
    createGridOverlay();
    // A picture opened from a file starts on the half that holds channel A.
    m_geometry.setShownHalf(polar::channelAHalf(m_doc->picture().ascending()));
    rebuildImage();
    updateScrollBars();

    // Frame work waits for the event loop, after which frameOf can find the sub-window holding the
    // view.
    QTimer::singleShot(0, this, [this] {
        if (QMdiSubWindow* sub = frameOf(this)) {
            sub->installEventFilter(this);
            m_normalGeometry = sub->geometry();
            // When a placement has already been applied, the frame is neither resized nor scrolled
            // here.
            if (!m_placementApplied)
                fitFrame();
            // An ascending pass fills the picture space from the bottom; a
            // picture showing its own lines starts at its top (north).
            if (!m_placementApplied && m_doc->picture().ascending() &&
                m_geometry.shownRowCount() == m_geometry.pictureHeight())
                scrollToBottom();
        }
        // A window reopened zoomed in shows its half's channel at once.
        if (!m_receiving && m_geometry.showsHalf())
            calibrateShownHalf(false);
        retitle();
        if (!m_receiving)
            updateVisibleHistogram();
    });
}

// The pointers read through data() are null once their windows are gone, and deleting null does
// nothing.
CHalvexNOAAView::~CHalvexNOAAView() {
    delete m_curves.data();
    delete m_slice.data();
    // The colour table's dialogs read the document through this view's members.
    delete m_colours;
    // The export-colour lambda captured this view and must not outlive it.
    if (m_doc)
        m_doc->setExportColours({});
    delete m_info.data();
    delete m_transect.data();
}

// --- the picture image -------------------------------------------------------------

void CHalvexNOAAView::rebuildImage() {
    const polar::PolarPicture& p = m_doc->picture();
    // A change of satellite type, as after opening a file, changes the geometry and so the scroll
    // ranges; these are updated before the image is rebuilt.
    if (m_geometry.satelliteType() != p.satelliteType()) {
        m_geometry.setSatelliteType(p.satelliteType());
        updateScrollBars();
    }
    // A new image on every call; a row whose length is not the picture width, such as one not yet
    // received, is drawn as value 0.
    m_image = QImage(p.width(), p.height(), QImage::Format_Indexed8);
    m_image.setColorTable(m_colours->displayColours());
    for (int r = 0; r < p.height(); ++r) {
        const std::span<const std::uint8_t> row = p.row(r);
        std::uint8_t* line = m_image.scanLine(r);
        if (row.size() == static_cast<std::size_t>(p.width()))
            std::memcpy(line, row.data(), row.size());
        else
            std::memset(line, 0, static_cast<std::size_t>(p.width()));
    }
    fitShownRows();
    viewport()->update();
}

// Copies one picture row into m_image and redraws just its strip of the window.
void CHalvexNOAAView::updateRow(int row) {
    const polar::PolarPicture& p = m_doc->picture();
    // Does nothing for rows outside the image or when the image width no longer matches the
    // picture, that is, before rebuildImage has run.
    if (row < 0 || row >= m_image.height() || m_image.width() != p.width())
        return;
    const std::span<const std::uint8_t> source = p.row(row);
    if (source.size() != static_cast<std::size_t>(p.width()))
        return;
    std::memcpy(m_image.scanLine(row), source.data(), source.size());
    const QPoint origin = pictureOrigin();
    // zoomRow of the row and of the next one give its screen span.
    const int top = origin.y() + m_geometry.zoomRow(row);
    const int bottom = origin.y() + m_geometry.zoomRow(row + 1);
    // At reduced zoom a row may fall between screen lines; one line is redrawn.
    viewport()->update(QRect(origin.x(), top, m_geometry.zoomedWidth(), std::max(1, bottom - top)));
}

void CHalvexNOAAView::coloursChanged() {
    m_image.setColorTable(m_colours->displayColours());
    viewport()->update();
}

// Reception turns off multispectral and interpolated drawing, and fitShownRows then shows the
// whole picture space.
void CHalvexNOAAView::setReceiving(bool on) {
    m_receiving = on;
    m_colours->setLive(on);
    if (on) {
        setMultispectral(false);
        setInterpolation(false);
    }
    fitShownRows();
}

void CHalvexNOAAView::fitShownRows() {
    // While lines arrive the whole picture space is shown (an ascending pass
    // fills it from the bottom); a picture held shows its own lines only.
    const polar::PolarPicture& p = m_doc->picture();
    const bool whole = m_receiving || p.lineCount() <= 0;
    const int first = whole ? 0 : p.firstStoredRow();
    // A count of 0 stands for the whole height here: the unchanged check compares the whole case
    // against pictureHeight().
    const int count = whole ? 0 : p.lineCount();
    // Returns early when nothing changes, so the scroll position is not disturbed.
    if (m_geometry.firstShownRow() == first &&
        m_geometry.shownRowCount() == (whole ? m_geometry.pictureHeight() : count))
        return;
    // The row at the top of the window stays there.
    const int topRow =
        m_geometry.rowAt(scrollPosition().y() - m_geometry.topMargin(viewport()->height()));
    m_geometry.setShownRows(first, count);
    updateScrollBars();
    verticalScrollBar()->setValue(m_geometry.zoomRow(topRow));
    viewport()->update();
}

// The whole-line view shows the document title alone; a half adds " [RGB]" in multispectral mode,
// or else the half's channel suffix.
QString CHalvexNOAAView::frameTitle() const {
    QString title = m_doc->title();
    if (!m_geometry.showsHalf())
        return title;
    if (m_multispectral)
        return title + QStringLiteral(" [RGB]");
    return title + m_doc->halfChannelSuffix(m_geometry.shownHalf());
}

void CHalvexNOAAView::retitle() {
    if (QMdiSubWindow* sub = frameOf(this))
        sub->setWindowTitle(frameTitle());
}

// --- geometry and scrolling --------------------------------------------------------

QPoint CHalvexNOAAView::scrollPosition() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void CHalvexNOAAView::setScrollPosition(QPoint position) {
    horizontalScrollBar()->setValue(position.x());
    verticalScrollBar()->setValue(position.y());
}

void CHalvexNOAAView::scrollToBottom() {
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

// Where the picture's top-left corner falls in the viewport: the centring margins less the scroll
// offsets.
QPoint CHalvexNOAAView::pictureOrigin() const {
    const QSize vs = viewport()->size();
    return {m_geometry.leftMargin(vs.width()) - horizontalScrollBar()->value(),
            m_geometry.topMargin(vs.height()) - verticalScrollBar()->value()};
}

polar::PicturePoint CHalvexNOAAView::pictureAt(QPoint windowPoint) const {
    const QSize vs = viewport()->size();
    return m_geometry.windowToPicture(windowPoint.x(), windowPoint.y(), scrollPosition().x(),
                                      scrollPosition().y(), vs.width(), vs.height());
}

void CHalvexNOAAView::updateScrollBars() {
    imaging::fitScrollBars(*this, QSize(m_geometry.zoomedWidth(), m_geometry.zoomedHeight()),
                           kPageStep);
}

// Worked numbers: centre x 200, scroll 300, left margin 0 and zoomed width 1000 give fx 0.5. With
// the new zoomed width 2000 and a 400-wide viewport, the scroll x becomes 1000 - 200 = 800, so
// that point comes back to the middle of the view rather than staying under the cursor.
void CHalvexNOAAView::setZoom(int zoom, std::optional<QPoint> centreOn) {
    zoom = std::clamp(zoom, 0, polar::kPolarZoomSteps - 1);
    const QSize vs = viewport()->size();
    const QPoint centre = centreOn.value_or(QPoint(vs.width() / 2, vs.height() / 2));
    // The point under the centre as a fraction of the zoomed picture, so that
    // zooming in and out comes back to the same place.
    const double fx = (centre.x() + scrollPosition().x() - m_geometry.leftMargin(vs.width())) /
                      double(m_geometry.zoomedWidth());
    const double fy = (centre.y() + scrollPosition().y() - m_geometry.topMargin(vs.height())) /
                      double(m_geometry.zoomedHeight());
    // At zoom 0, multispectral mode and the temperature slice end before the geometry changes.
    if (zoom == 0 && m_multispectral)
        setMultispectral(false);
    if (zoom == 0)
        endTemperatureSlice(true);
    // Only leaving zoom 0 calibrates the shown half; steps between higher zooms do not.
    const bool fromWhole = m_geometry.zoom() == 0 && zoom > 0;
    m_geometry.setZoom(zoom);
    if (fromWhole)
        calibrateShownHalf(false);
    fitFrame();
    updateScrollBars();
    const QSize size = viewport()->size();
    setScrollPosition({static_cast<int>(fx * m_geometry.zoomedWidth()) - size.width() / 2,
                       static_cast<int>(fy * m_geometry.zoomedHeight()) - size.height() / 2});
    // A selected area is dropped, so the histogram that follows covers what is in view.
    m_area.reset();
    updateVisibleHistogram();
    retitle();
    viewport()->update();
}

// Does nothing at the highest zoom. From zoom 0 on a NOAA picture it first picks the half under
// the point.
void CHalvexNOAAView::zoomInTo(QPoint windowPoint) {
    if (zoom() >= polar::kPolarZoomSteps - 1)
        return;
    QPoint centre = windowPoint;
    if (zoom() == 0 && m_geometry.satelliteType() == polar::kNoaa) {
        // The half under the point is shown; the point keeps its place within it.
        const int x =
            windowPoint.x() + scrollPosition().x() - m_geometry.leftMargin(viewport()->width());
        const int halfWidth = m_geometry.zoomedWidth() / 2;
        // A point exactly at halfWidth still counts as the left half.
        const bool right = x >= halfWidth + 1;
        m_geometry.setShownHalf(right ? polar::kNoaaHalfWidth : 0);
        if (right)
            centre.rx() -= halfWidth;
        // The zoomed picture of one half is as wide as the whole line was: the
        // point's share of the half is scaled onto the whole width.
        centre.rx() =
            m_geometry.leftMargin(viewport()->width()) - scrollPosition().x() +
            (centre.x() + scrollPosition().x() - m_geometry.leftMargin(viewport()->width())) * 2;
    }
    setZoom(zoom() + 1, centre);
}

void CHalvexNOAAView::setShownHalf(int firstColumn) {
    m_geometry.setShownHalf(firstColumn);
    // The histogram is rebuilt only when setColoursOpen() reports true.
    if (m_colours->setColoursOpen())
        updateVisibleHistogram();
    retitle();
    viewport()->update();
}

void CHalvexNOAAView::swapHalf() {
    // Only one half in plain mode can be swapped.
    if (!m_geometry.showsHalf() || m_multispectral)
        return;
    endTemperatureSlice(true);
    const int before = m_geometry.shownHalf();
    m_geometry.swapHalf();
    calibrateShownHalf(true);
    // The selection moves by the difference between the halves' first columns (from 0 to
    // kNoaaHalfWidth it shifts by +kNoaaHalfWidth), so it covers the same place in the other half.
    if (m_area) {
        const int shift = m_geometry.shownHalf() - before;
        m_area->translate(shift, 0);
    }
    updateVisibleHistogram();
    retitle();
    viewport()->update();
}

void CHalvexNOAAView::fitFrame() {
    QMdiSubWindow* sub = frameOf(this);
    // A maximized or minimized frame, or one outside an MDI area, keeps its size.
    if (!sub || sub->isMaximized() || sub->isMinimized() || !sub->mdiArea())
        return;
    // The frame's own borders and title bar, added back on top of the size the picture needs.
    const QSize extras = sub->size() - size();
    const QSize area = sub->mdiArea()->viewport()->size();
    // While receiving, the frame is sized for the full zoomed height; otherwise heldHeight sizes
    // it for the lines the picture holds, with kMinFrameHeight as the least.
    const int held = m_receiving
                         ? m_geometry.zoomedHeight()
                         : m_geometry.heldHeight(m_doc->picture().lineCount(), kMinFrameHeight);
    // A picture taller than the window scrolls: leave room for its bar.
    const int bar = held < m_geometry.zoomedHeight() ? verticalScrollBar()->sizeHint().width() : 0;
    const QSize wanted =
        QSize(m_geometry.zoomedWidth() + bar, std::min(held, m_geometry.zoomedHeight())) + extras;
    // The width is capped by the MDI area less its spare room, and the height is kept between
    // kMinFrameHeight and the area's height less its spare room.
    sub->resize(
        std::min(wanted.width(), area.width() - kFrameSpareWidth),
        std::max(kMinFrameHeight, std::min(wanted.height(), area.height() - kFrameSpareHeight)));
}

void CHalvexNOAAView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// Painting places the picture from the scroll bar values itself, so a scroll only needs a repaint,
// not a pixel move.
void CHalvexNOAAView::scrollContentsBy(int, int) {
    viewport()->update();
}

// Frame moves and resizes are recorded in m_normalGeometry; returning the base result leaves the
// event to go on as usual.
bool CHalvexNOAAView::eventFilter(QObject* watched, QEvent* event) {
    imaging::frameChanged(this, watched, event, m_normalGeometry);
    return QAbstractScrollArea::eventFilter(watched, event);
}

QRect CHalvexNOAAView::normalFrameGeometry() const {
    return imaging::normalFrameGeometry(this, m_normalGeometry);
}

// --- drawing -----------------------------------------------------------------------

QRect CHalvexNOAAView::sourceSpan(const QRect& windowRect, const QRect& pictureRect) const {
    const int c0 = std::clamp(m_geometry.columnAt(windowRect.left() - pictureRect.left()), 0,
                              m_geometry.sourceColumns());
    const int c1 = std::clamp(m_geometry.columnAt(windowRect.right() + 1 - pictureRect.left()) + 1,
                              0, m_geometry.sourceColumns());
    const int firstRow = m_geometry.firstShownRow();
    const int endRow = firstRow + m_geometry.shownRowCount();
    const int r0 =
        std::clamp(m_geometry.rowAt(windowRect.top() - pictureRect.top()), firstRow, endRow);
    const int r1 = std::clamp(m_geometry.rowAt(windowRect.bottom() + 1 - pictureRect.top()) + 1,
                              firstRow, endRow);
    return QRect(c0, r0, c1 - c0, r1 - r0);
}

QImage CHalvexNOAAView::compositeImage(const QRect& source) const {
    const polar::PolarPicture& p = m_doc->picture();
    // bHalf is the other half: an aHalf of 0 gives kNoaaHalfWidth, and an aHalf of kNoaaHalfWidth
    // gives 0.
    const int aHalf = polar::channelAHalf(p.ascending());
    const int bHalf = polar::kNoaaHalfWidth - aHalf;
    QImage out(source.width(), source.height(), QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
        const std::span<const std::uint8_t> row = p.row(source.top() + y);
        for (int x = 0; x < source.width(); ++x) {
            const int i = source.left() + x;
            // Columns in source are offsets within a half, read at the same offset in the channel
            // A half and in the other half; missing rows give 0.
            const std::uint8_t a = row.empty() ? 0 : row[static_cast<std::size_t>(aHalf + i)];
            const std::uint8_t b = row.empty() ? 0 : row[static_cast<std::size_t>(bHalf + i)];
            line[x] = polar::compositeColour(m_bands, a, b);
        }
    }
    return out;
}

// Cubic convolution at window resolution over the visible part: down the rows
// first, then across.
QImage CHalvexNOAAView::interpolatedImage(const QRect& visible, const QRect& pictureRect) const {
    const polar::PolarPicture& p = m_doc->picture();
    const int height = m_geometry.pictureHeight();
    const int firstRow = m_geometry.firstShownRow();
    const int shownRows = m_geometry.shownRowCount();
    const double zh = m_geometry.zoomedHeight();
    const int first = m_geometry.sourceFirstColumn();
    const int columns = m_geometry.sourceColumns();
    // The number of source columns per window pixel, and x0, the source column at the left edge of
    // the visible part.
    const double step = 1.0 / (m_geometry.zoomedWidth() / double(columns));
    const double x0 = (visible.left() - pictureRect.left()) * step;
    // Rows outside the picture repeat its first or last row; an empty row gives zeros.
    const auto pixelRow = [&](int r, int half) {
        std::vector<std::uint8_t> out(static_cast<std::size_t>(columns), 0);
        const std::span<const std::uint8_t> row = p.row(std::clamp(r, 0, height - 1));
        if (!row.empty())
            std::copy_n(row.begin() + half, columns, out.begin());
        return out;
    };
    const int aHalf = polar::channelAHalf(p.ascending());
    // Multispectral mode reads both halves; otherwise both entries are the shown columns' first
    // column and only the first band is used.
    const int halves[2] = {m_multispectral ? aHalf : first,
                           m_multispectral ? polar::kNoaaHalfWidth - aHalf : first};
    const int bands = m_multispectral ? 2 : 1;
    QImage out(visible.width(), visible.height(),
               m_multispectral ? QImage::Format_RGB32 : QImage::Format_Indexed8);
    if (!m_multispectral)
        out.setColorTable(m_colours->displayColours());
    std::vector<std::uint8_t> vertical(static_cast<std::size_t>(columns));
    std::vector<std::uint8_t> across[2];
    for (int y = 0; y < visible.height(); ++y) {
        // Maps a window row to a fractional picture row. Example: zoomed height 1600, 800 shown
        // rows from row 0 and window row 5 give sy 2.5, so n is 2, t is 0.5 and rows 1 to 4 are
        // blended.
        const double sy = firstRow + (visible.top() + y - pictureRect.top()) * shownRows / zh;
        const int n = static_cast<int>(std::floor(sy));
        const double t = sy - n;
        for (int band = 0; band < bands; ++band) {
            const std::vector<std::uint8_t> rows[4] = {
                pixelRow(n - 1, halves[band]), pixelRow(n, halves[band]),
                pixelRow(n + 1, halves[band]), pixelRow(n + 2, halves[band])};
            for (int c = 0; c < columns; ++c) {
                const auto u = static_cast<std::size_t>(c);
                vertical[u] =
                    polar::cubicSample({rows[0][u], rows[1][u], rows[2][u], rows[3][u]}, t);
            }
            across[band].assign(static_cast<std::size_t>(visible.width()), 0);
            polar::cubicResampleRow(vertical, x0, step, across[band]);
        }
        if (m_multispectral) {
            auto* line = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
            for (int x = 0; x < visible.width(); ++x)
                line[x] = polar::compositeColour(m_bands, across[0][static_cast<std::size_t>(x)],
                                                 across[1][static_cast<std::size_t>(x)]);
        } else {
            std::memcpy(out.scanLine(y), across[0].data(),
                        static_cast<std::size_t>(visible.width()));
        }
    }
    return out;
}

void CHalvexNOAAView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), Qt::black);
    const QRect pictureRect(pictureOrigin(),
                            QSize(m_geometry.zoomedWidth(), m_geometry.zoomedHeight()));
    const QRect visible = pictureRect & viewport()->rect();
    if (!visible.isEmpty() && !m_image.isNull()) {
        // Interpolation applies only from zoom 3 up; lower zooms scale blocks of pixels.
        if (m_interpolation && zoom() >= 3) {
            painter.drawImage(visible.topLeft(), interpolatedImage(visible, pictureRect));
        } else {
            const QRect span = sourceSpan(visible, pictureRect);
            if (!span.isEmpty()) {
                const QRect target(
                    pictureRect.left() + m_geometry.zoomColumn(span.left()),
                    pictureRect.top() + m_geometry.zoomRow(span.top()),
                    m_geometry.zoomColumn(span.right() + 1) - m_geometry.zoomColumn(span.left()),
                    m_geometry.zoomRow(span.bottom() + 1) - m_geometry.zoomRow(span.top()));
                // The composite is built only while a half is shown; the whole-line view draws
                // m_image even in multispectral mode.
                if (m_multispectral && m_geometry.showsHalf()) {
                    const QImage composite = compositeImage(span);
                    platform::drawPicture(painter, composite, composite.rect(), target);
                } else {
                    // m_image holds whole lines, so the half-relative span is shifted to the shown
                    // half's first column.
                    platform::drawPicture(painter, m_image,
                                          span.translated(m_geometry.sourceFirstColumn(), 0),
                                          target);
                }
            }
        }
    }
    const QSize vs = viewport()->size();
    // A white frame marks the picture's edge whenever it is smaller than the viewport and margins
    // show.
    if (m_geometry.leftMargin(vs.width()) > 0 || m_geometry.topMargin(vs.height()) > 0) {
        painter.setPen(Qt::white);
        painter.drawRect(pictureRect.adjusted(-1, -1, 0, 0));
    }
    paintGrid(painter);
    // No rubber band is drawn during reception.
    if (m_dragging && !m_receiving)
        drawRubberBand(painter);
}

void CHalvexNOAAView::drawRubberBand(QPainter& painter) {
    imaging::drawRubberBand(painter, m_anchorWindow, m_dragEnd, m_mode == Mode::Transect);
}

// --- histograms of what is in view -----------------------------------------------------

void CHalvexNOAAView::updateVisibleHistogram() {
    if (!m_doc)
        return;
    // A selected area is already in picture columns and goes to the document unchanged.
    if (m_area) {
        m_doc->MakeAreaHistogram(m_area->left(), m_area->top(), m_area->right(), m_area->bottom());
        return;
    }
    const QRect pictureRect(pictureOrigin(),
                            QSize(m_geometry.zoomedWidth(), m_geometry.zoomedHeight()));
    const QRect visible = pictureRect & viewport()->rect();
    // With nothing of the picture in view, the whole-picture histogram is used.
    if (visible.isEmpty()) {
        m_doc->MakeHistogram();
        return;
    }
    const QRect span = sourceSpan(visible, pictureRect);
    const int first = m_geometry.sourceFirstColumn();
    // QRect's right() and bottom() are inclusive, matching the inclusive corners passed here.
    m_doc->MakeAreaHistogram(first + span.left(), span.top(), first + span.right(), span.bottom());
}

// Counts grey values of one half over the view, returning the counts and their total.
std::pair<imaging::Histogram, std::uint32_t> CHalvexNOAAView::halfHistogram(int half) const {
    const polar::PolarPicture& p = m_doc->picture();
    imaging::Histogram h{};
    std::uint32_t total = 0;
    const QRect pictureRect(pictureOrigin(),
                            QSize(m_geometry.zoomedWidth(), m_geometry.zoomedHeight()));
    QRect span = sourceSpan(pictureRect & viewport()->rect(), pictureRect);
    // With nothing in view, the full width of a half over all shown rows is counted.
    if (span.isEmpty())
        span =
            QRect(0, m_geometry.firstShownRow(), polar::kNoaaHalfWidth, m_geometry.shownRowCount());
    for (int r = span.top(); r <= span.bottom(); ++r) {
        const std::span<const std::uint8_t> row = p.row(r);
        // Rows outside the stored lines count for nothing, so the total can be smaller than the
        // span's area.
        if (row.empty() || r < p.firstStoredRow() || r >= p.firstStoredRow() + p.lineCount())
            continue;
        for (int c = span.left(); c <= span.right(); ++c) {
            ++h[row[static_cast<std::size_t>(half + c)]];
            ++total;
        }
    }
    return {h, total};
}

// --- mouse and keys ----------------------------------------------------------------

void CHalvexNOAAView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    // A press the grid takes starts no drag.
    if (gridPress(pos))
        return;
    m_dragging = true;
    m_anchorWindow = pos;
    m_dragEnd = pos;
    m_anchor = pictureAt(pos);
}

void CHalvexNOAAView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    updateGridReadout(pos);
    if ((event->buttons() & Qt::LeftButton) && gridDrag(pos))
        return;
    // A drag whose release was missed ends here, on the first move without the left button.
    if (m_dragging && !(event->buttons() & Qt::LeftButton)) {
        finishDrag(pos);
        return;
    }
    if (m_dragging) {
        m_dragEnd = pos;
        if (!m_receiving)
            viewport()->update();
    }
    updateInfo(pos);
}

void CHalvexNOAAView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_dragging)
        finishDrag(event->position().toPoint());
}

void CHalvexNOAAView::finishDrag(QPoint windowPoint) {
    m_dragging = false;
    viewport()->update();
    polar::PicturePoint end = pictureAt(windowPoint);
    // An end outside the picture falls back to the anchor, so a transect does nothing and an area
    // selection is cleared.
    if (!m_geometry.contains(end))
        end = m_anchor;
    if (m_mode == Mode::Transect) {
        if (end == m_anchor)
            return;
        const auto samples = imaging::transectSamples(
            imaging::Point{m_anchor.x, m_anchor.y}, imaging::Point{end.x, end.y},
            [this](int x, int y) { return m_doc->GetPixel(x, y); });
        // The transect box is created once and reused; its title keeps the document title it was
        // created with.
        if (!m_transect) {
            m_transect = new CTransectBox(this);
            m_transect->setWindowTitle(QStringLiteral("Transect : ") + m_doc->title());
        }
        m_transect->setSamples(samples);
        m_transect->show();
        return;
    }
    // A click without dragging selects the part in view, not the whole picture.
    if (std::abs(end.x - m_anchor.x) > 1 || std::abs(end.y - m_anchor.y) > 1)
        m_area = QRect(QPoint(std::min(end.x, m_anchor.x), std::min(end.y, m_anchor.y)),
                       QPoint(std::max(end.x, m_anchor.x), std::max(end.y, m_anchor.y)));
    else
        m_area.reset();
    updateVisibleHistogram();
}

void CHalvexNOAAView::updateInfo(QPoint windowPoint) {
    if (!m_info || !m_info->isVisible())
        return;
    const polar::PicturePoint p = pictureAt(windowPoint);
    // While dragging, the box shows the position, the size dragged so far and the pixel value.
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
    const int temperature = m_doc->temperatureAt(p.x, value);
    // imaging::kNoTemperature means no calibration; 0 is passed in its place along with the flag.
    const bool calibrated = temperature != imaging::kNoTemperature;
    const QStringList lines =
        imaging::InfoBox::pointLines(p.x, p.y, value, calibrated ? temperature : 0, calibrated,
                                     imaging::imagingSettings().tempsDegF);
    m_info->setLines(lines[0], lines[1], lines[2]);
}

void CHalvexNOAAView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* info = menu.addAction(QStringLiteral("Image &Info"));
    info->setCheckable(true);
    info->setChecked(m_info && m_info->isVisible());
    info->setEnabled(!m_receiving);
    QAction* zoomHere = menu.addAction(QStringLiteral("&Zoom in to cursor"));
    zoomHere->setEnabled(zoom() < polar::kPolarZoomSteps - 1);
    QAction* out = menu.addAction(QStringLiteral("Zoom &Out"));
    out->setEnabled(zoom() > 0);
    // The point is taken from the event before the menu opens, so "Zoom in to cursor" centres
    // where the menu was opened.
    const QPoint at = viewport()->mapFromGlobal(event->globalPos());
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == info)
        showInfo(!(m_info && m_info->isVisible()));
    else if (chosen == zoomHere)
        zoomInTo(at);
    else if (chosen == out)
        setZoom(zoom() - 1);
}

void CHalvexNOAAView::keyPressEvent(QKeyEvent* event) {
    // Keys that do not scroll the view go to the base class.
    if (!imaging::scrollForKey(*this, event->key()))
        QAbstractScrollArea::keyPressEvent(event);
}

void CHalvexNOAAView::showInfo(bool show) {
    if (!show) {
        if (m_info)
            m_info->hide();
        return;
    }
    // Created on first use; its title is refreshed each time it is shown.
    if (!m_info)
        m_info = new imaging::InfoBox(this);
    m_info->setWindowTitle(QStringLiteral("Info : ") + m_doc->title());
    m_info->show();
}

void CHalvexNOAAView::setInterpolation(bool on) {
    m_interpolation = on;
    viewport()->update();
}
