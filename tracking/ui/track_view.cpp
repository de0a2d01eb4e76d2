/*
 * CTrackView is a scroll area around a TrackCanvas, and the canvas paints by calling back into
 * drawTrack, which hands its painter to the Skorval track-window drawing. At construction the view
 * registers with the TrackingService for clock ticks, under m_clockId, and opens a Skorval window
 * slot; the destructor undoes both. onTick stores the new time and either repaints or, when
 * hidden, draws without a surface; in both cases it then reports viewDrawn. Document hints rebuild
 * the map or resize the canvas and fit the frame. Mouse clicks are scaled back to map pixels,
 * turned into a position and passed on to the service.
 */
#include "track_view.h"

#include "track_doc.h"
#include "tracking_commands.h"
#include "tracking_host.h"
#include "tracking_service.h"

#include "platform/ui/mdi_frame.h"
#include "skorval/include/skorval.h"

#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace tracking {

namespace {
constexpr int kPictureWidth = 634;
} // namespace

CTrackView::CTrackView(CTrackDoc* document, QWidget* parent)
    : QScrollArea(parent), m_doc(document) {
    // Closing the view does not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setBackgroundRole(QPalette::Base);
    m_canvas = new TrackCanvas(this);
    setWidget(m_canvas);
    setWidgetResizable(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    resizeCanvas();
    TrackingService& service = TrackingService::instance();
    m_time = service.clock().time();
    m_clockId = service.registerView(this);
    // The slot can be negative; the code below checks for that before reloading or closing.
    m_windowSlot = SkorvalInitializeWindow(displayFlags(false));
    connect(m_doc, &CTrackDoc::viewsUpdate, this, &CTrackView::followDocument);
}

CTrackView::~CTrackView() {
    TrackingService::instance().unregisterView(m_clockId);
    if (m_windowSlot >= 0)
        SkorvalCloseWindow(m_windowSlot);
}

bool CTrackView::frameMinimised() const {
    // A window inside the main window, or the main window itself when it holds
    // the view alone.
    const auto* frame = qobject_cast<const QMdiSubWindow*>(parentWidget());
    return (frame && frame->isMinimized()) || (window() && window()->isMinimized());
}

std::uint32_t CTrackView::displayFlags(bool printing) const {
    const TrackingHost& host = trackingHost();
    return tracking::displayFlags(m_doc->data(), host.alternateMap(), host.localTime(),
                                  frameMinimised(), printing);
}

void CTrackView::resizeCanvas() {
    // The width is the fixed map width; the height comes from Skorval for the current flags, so it
    // changes with the summary rows.
    m_canvas->setMinimumSize(kPictureWidth, SkorvalGetWindowHeight(displayFlags(false)));
    updateGeometry();
}

QSize CTrackView::sizeHint() const {
    const int frame = 2 * frameWidth();
    return m_canvas->minimumSize() + QSize(frame, frame);
}

void CTrackView::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    // The frame is fitted on the first show only.
    if (!m_fitted) {
        m_fitted = true;
        // A window placed meanwhile (by hand, or by a configuration) keeps the
        // place it was given.
        auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
        const QRect shown = frame ? frame->geometry() : QRect();
        // The zero-time single shot runs after the pending events. If the frame's geometry by then
        // differs from the one captured at show, for example because a configuration moved it, the
        // fit is skipped.
        QTimer::singleShot(0, this, [this, shown] {
            auto* now = qobject_cast<QMdiSubWindow*>(parentWidget());
            if (now && now->geometry() == shown)
                fitFrame();
        });
    }
}

void CTrackView::fitFrame() {
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!frame || frame->isMaximized() || frame->isMinimized())
        return;
    // Decorations are the frame's border and title bar: the frame's size minus the view's.
    const QSize decorations = frame->size() - size();
    QSize wanted = sizeHint() + decorations;
    // The window stays inside the main window's workspace: it is moved in from
    // the edge it would cross, and only where the workspace is too small is it
    // made smaller (the map then scrolls).
    if (frame->mdiArea()) {
        const QSize area = frame->mdiArea()->viewport()->size();
        // For example, wanting 640x500 in an 800x400 workspace gives 640x400, and x is then
        // clamped to the range 0 to 160.
        wanted = wanted.boundedTo(area);
        const QPoint at(std::clamp(frame->x(), 0, std::max(0, area.width() - wanted.width())),
                        std::clamp(frame->y(), 0, std::max(0, area.height() - wanted.height())));
        frame->move(at);
    }
    frame->resize(wanted);
}

double CTrackView::mapScale() const {
    // A window larger than the map (maximised, or made larger by hand) shows
    // the map enlarged to fill it, in its own proportions; a smaller one scrolls.
    const QSize natural = m_canvas->minimumSize();
    if (natural.isEmpty())
        return 1.0;
    // The smaller ratio keeps the map's proportions. For example, ratios of 2.0 across and 1.5
    // down give 1.5. The max with 1 means a smaller window scrolls instead of shrinking the map.
    const double scale = std::min(double(m_canvas->width()) / natural.width(),
                                  double(m_canvas->height()) / natural.height());
    return std::max(1.0, scale);
}

void CTrackView::onTick(bool rebuild, std::int64_t time) {
    m_time = time;
    // The map is rebuilt only when a window slot was opened.
    if (rebuild && m_windowSlot >= 0)
        SkorvalReloadMap(m_windowSlot, displayFlags(false));
    if (m_canvas->isVisible() && !frameMinimised()) {
        // repaint draws at once, so the drawing is finished before viewDrawn is reported below.
        m_canvas->repaint();
    } else {
        // Hidden, the bodies still move and the tracks still grow.
        SkorvalDrawTrackWindow(m_windowSlot, displayFlags(false), nullptr, m_time,
                               m_doc->satelliteSlots().data(), nullptr);
    }
    // Reported after drawing in both branches, visible or hidden.
    TrackingService::instance().viewDrawn(m_clockId);
}

void CTrackView::onElementsChanged() {
    // Names gone from the database are removed first; the map is then rebuilt at the current time.
    m_doc->revalidateNames();
    onTick(true, m_time);
}

void CTrackView::followDocument(int hint) {
    // Only kRebuildMap reloads the map and only kResize refits; every hint ends in a repaint
    // request.
    if (hint == CTrackDoc::kRebuildMap && m_windowSlot >= 0)
        SkorvalReloadMap(m_windowSlot, displayFlags(false));
    if (hint == CTrackDoc::kResize) {
        resizeCanvas();
        fitFrame();
    }
    m_canvas->update();
}

void CTrackView::drawTrack(QPainter& painter, const QRect& area) {
    SkorvalSurface surface{};
    surface.painter = &painter;
    const double scale = mapScale();
    painter.scale(scale, scale);
    // The damaged area is divided by the scale into map coordinates. For example, at scale 2 the
    // area 0,0 1268x800 becomes 0,0 634x400; right and bottom are passed one past the last pixel.
    const QRect scaled =
        QRectF(QPointF(area.topLeft()) / scale, QSizeF(area.size()) / scale).toAlignedRect();
    const SkorvalRect rect{scaled.left(), scaled.top(), scaled.right() + 1, scaled.bottom() + 1};
    SkorvalDrawTrackWindow(m_windowSlot, displayFlags(false), &surface, m_time,
                           m_doc->satelliteSlots().data(), &rect);
    // Runs after each draw.
    TrackingService::instance().askForLocationIfUnset();
}

void CTrackView::mapClick(QPoint at, bool doubleClick) {
    const double scale = mapScale();
    // The click and the canvas size are divided by the same scale, so mapPixelAt works in unscaled
    // map pixels. A click outside the map gives no pixel and is ignored.
    const auto pixel = mapPixelAt(int(at.x() / scale), int(at.y() / scale),
                                  int(m_canvas->width() / scale), int(m_canvas->height() / scale));
    if (!pixel)
        return;
    TrackingService::instance().mapClicked(mapPosition(*pixel, trackingHost().alternateMap()),
                                           doubleClick);
}

void CTrackView::print(QPagedPaintDevice& device) {
    QPainter painter(&device);
    if (!painter.isActive())
        return;
    SkorvalSurface surface{};
    surface.painter = &painter;
    const QRect page = painter.viewport();
    // The whole page viewport is drawn, with the printing flags.
    const SkorvalRect rect{0, 0, page.width(), page.height()};
    SkorvalDrawTrackWindow(m_windowSlot, displayFlags(true), &surface, m_time,
                           m_doc->satelliteSlots().data(), &rect);
}

bool CTrackView::onCommand(int id) {
    switch (id) {
    case platform::cmd::kFilePrint: {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(m_doc->title());
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() == QDialog::Accepted)
            print(printer);
        return true;
    }
    case platform::cmd::kFilePrintPreview: {
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(m_doc->title());
        QPrintPreviewDialog preview(&printer, this);
        connect(&preview, &QPrintPreviewDialog::paintRequested, this,
                [this](QPrinter* p) { print(*p); });
        preview.exec();
        return true;
    }
    // The Invert id is answered as slip, so F5 toggles slip in a tracking window.
    case halvex::cmd::kInvert:
        // F5 in a tracking window.
        return TrackingService::instance().onCommand(cmd::kSlip);
    default:
        return false;
    }
}

bool CTrackView::onUpdateCommand(platform::CommandState& state) {
    switch (state.id) {
    case platform::cmd::kFilePrint:
    case platform::cmd::kFilePrintPreview:
        state.enabled = true;
        return true;
    case halvex::cmd::kInvert: {
        // The service is asked for slip's state, and only its enabled flag is copied to Invert.
        platform::CommandState slip;
        slip.id = cmd::kSlip;
        TrackingService::instance().onUpdateCommand(slip);
        state.enabled = slip.enabled;
        return true;
    }
    default:
        return false;
    }
}

void CTrackView::contextMenuEvent(QContextMenuEvent* event) {
    // The menu carries the automatic-reception options, which only a program
    // with polar reception offers.
    platform::MdiFrame* frame = platform::MdiFrame::instance();
    // Without the Auto Schedule action in the frame, no context menu is shown.
    if (!frame || !frame->findCommandAction(cmd::kAutoScheduleOptions))
        return;
    QMenu menu(this);
    menu.addAction(frame->menuItem(cmd::kAutoScheduleOptions));
    frame->updateMenu(&menu);
    menu.exec(event->globalPos());
}

TrackCanvas::TrackCanvas(CTrackView* view) : QWidget(view), m_view(view) {
    // Declared opaque because paintEvent fills the whole rectangle before drawing.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TrackCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    m_view->drawTrack(painter, rect());
}

void TrackCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_view->mapClick(event->position().toPoint(), false);
    // The event is passed on to the base class after the click is handled.
    QWidget::mousePressEvent(event);
}

void TrackCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_view->mapClick(event->position().toPoint(), true);
    QWidget::mouseDoubleClickEvent(event);
}

} // namespace tracking
