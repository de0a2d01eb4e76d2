// The commands of a geostationary picture window, its menus, printing,
// snapshots and configuration lines.

#include "halvex_view.h"

#include "imaging/image_commands.h"
#include "imaging/ui/contents_snapshot.h"
#include "imaging/ui/info_box.h"
#include "imaging/ui/picture_printer.h"
#include "imaging/ui/picture_window.h"

#include "halvex_doc.h"
#include "platform/halvex_commands.h"
#include "platform/ui/mdi_frame.h"

#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>

namespace {

namespace hc = halvex::cmd;
namespace ic = imaging::cmd;
namespace pc = platform::cmd;

// Null when the parent is not an MDI child window.
QMdiSubWindow* frameOf(const QWidget* view) {
    return qobject_cast<QMdiSubWindow*>(view->parentWidget());
}

// Show states of a configuration line.
constexpr int kShowNormal = 1;
// Show states are stored as the last field of a placement line; a line without it is read as
// normal.
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;
// A left or top edge below this means the line gives no position.
constexpr int kNoPosition = -50;

} // namespace

// Any id not listed here goes to the colour object, whose result says whether it was handled.
bool CHalvexView::onCommand(int id) {
    switch (id) {
    case hc::kZoomIn:
        zoomIn();
        return true;
    case hc::kZoomOut:
        zoomOut();
        return true;
    case ic::kZoomToCursor:
        // The zoom centres on the current cursor position mapped into the viewport, even when the
        // command comes from a key or menu.
        setZoom(zoom() + 1, viewport()->mapFromGlobal(QCursor::pos()));
        return true;
    case ic::kThreeD:
        setThreeD(!m_threeD);
        return true;
    case ic::kImageInfo:
        showInfo(!(m_info && m_info->isVisible()));
        return true;
    case hc::kPointMode:
        setMode(Mode::PointArea);
        return true;
    case hc::kTransectMode:
        setMode(Mode::Transect);
        return true;
    case ic::kShowBoundaries:
        setBoundaries(!boundariesShown());
        return true;
    case hc::kSaveContents:
        saveContents();
        return true;
    case hc::kImageContrast:
        openCurves();
        return true;
    case ic::kTemperatureSlice:
        // The command counts as handled even when the slice is not available.
        if (temperatureSliceAvailable())
            temperatureSlice();
        return true;
    case pc::kFilePrint:
    case pc::kFilePrintPreview:
        // Print and Print Preview share one path, which calls print with the preview flag.
        imaging::runPrintCommand(
            this, m_doc->title(), id == pc::kFilePrintPreview,
            [this](QPrinter& printer, bool preview) { print(printer, preview); });
        return true;
    default:
        return m_colours->handleCommand(id);
    }
}

// Most picture commands are disabled while the picture is being received; the transect mode and
// the print commands stay enabled.
bool CHalvexView::onUpdateCommand(platform::CommandState& state) {
    const bool receiving = isReceiving();
    switch (state.id) {
    case hc::kZoomIn:
    case ic::kZoomToCursor:
        // The highest zoom index is kZoomSteps-1, and the lowest is 0 for Zoom Out.
        state.enabled = zoom() < imaging::kZoomSteps - 1;
        return true;
    case hc::kZoomOut:
        state.enabled = zoom() > 0;
        return true;
    case ic::kThreeD:
        state.enabled = !receiving;
        state.text = m_threeD ? QStringLiteral("3&D Off") : QStringLiteral("3&D Display");
        return true;
    case ic::kImageInfo:
        state.enabled = !receiving;
        state.checkable = true;
        state.checked = m_info && m_info->isVisible();
        return true;
    case hc::kPointMode:
        state.enabled = !receiving;
        state.checkable = true;
        state.checked = m_mode == Mode::PointArea;
        return true;
    case hc::kTransectMode:
        state.enabled = true;
        state.checkable = true;
        state.checked = m_mode == Mode::Transect;
        return true;
    case ic::kShowBoundaries:
        // The same test as setBoundaries: only pictures of satellite type 0 have boundaries.
        state.enabled = m_doc->satelliteType() == 0 && !receiving;
        state.checkable = true;
        state.checked = boundariesShown();
        return true;
    case hc::kSaveContents:
        state.enabled = !receiving;
        return true;
    case hc::kImageContrast:
        // Contrast and Set Colours are not open together.
        state.enabled = !receiving && !m_colours->setColoursOpen();
        return true;
    case ic::kTemperatureSlice:
        state.enabled = temperatureSliceAvailable();
        return true;
    case pc::kFilePrint:
    case pc::kFilePrintPreview:
        state.enabled = true;
        return true;
    default:
        return m_colours->updateCommand(state);
    }
}

// Only Save Contents belongs to the picture window itself.
QList<QAction*> CHalvexView::fileItems(platform::MdiFrame& frame) {
    // Save, Save As, Print and Print Preview are the frame's document commands.
    return {frame.commandAction(hc::kSaveContents, QStringLiteral("Save Co&ntents..."), {},
                                QStringLiteral("Save current window as a Bitmap file"))};
}

QList<QMenu*> CHalvexView::createMenus(platform::MdiFrame& frame, QWidget* menuParent) {
    // Every menu item is the frame's command action for an id, so its enabled, checked and text
    // state comes from onUpdateCommand.
    auto action = [&frame](int id, const QString& text, const QString& tip,
                           const QList<QKeySequence>& keys = {}) {
        return frame.commandAction(id, text, keys, tip);
    };
    auto* window = new QMenu(QStringLiteral("&Window"), menuParent);
    window->addAction(action(hc::kZoomIn, QStringLiteral("Zoom &In"),
                             QStringLiteral("Zoom in to this image "), {QKeySequence(Qt::Key_F9)}));
    window->addAction(action(hc::kZoomOut, QStringLiteral("Zoom &Out"),
                             QStringLiteral("Zoom out from the image"),
                             {QKeySequence(Qt::Key_F10)}));
    window->addSeparator();
    window->addAction(action(ic::kThreeD, QStringLiteral("3&D Display"),
                             QStringLiteral("Display a 3D projection of the current image")));
    QAction* info = action(ic::kImageInfo, QStringLiteral("&Image Info"),
                           QStringLiteral("Show or Hide Image Information Box"));
    info->setCheckable(true);
    window->addAction(info);
    window->addSeparator();
    QAction* point = action(hc::kPointMode, QStringLiteral("&Point"),
                            QStringLiteral("Select point / area mode"));
    QAction* transect = action(hc::kTransectMode, QStringLiteral("&Transect"),
                               QStringLiteral("Select transect mode"));
    point->setCheckable(true);
    transect->setCheckable(true);
    window->addAction(point);
    window->addAction(transect);
    window->addSeparator();
    QAction* boundaries = action(ic::kShowBoundaries, QStringLiteral("Show &Boundaries"),
                                 QStringLiteral("Draw country / political boundaries"));
    boundaries->setCheckable(true);
    window->addAction(boundaries);
    window->addAction(action(ic::kTemperatureSlice, QStringLiteral("Temperature &Slice"),
                             QStringLiteral("Show Temperature variations using bright colours")));
    window->addAction(action(hc::kSetLevel, QStringLiteral("Set &Level..."),
                             QStringLiteral("Show Level Indicator for input level setting")));

    auto* colour = new QMenu(QStringLiteral("&Colour"), menuParent);
    colour->addAction(action(ic::kLoadPalette, QStringLiteral("&Load Palette..."),
                             QStringLiteral("Load a palette file")));
    colour->addAction(action(ic::kLoadDefaultPalette, QStringLiteral("Load &Default"),
                             QStringLiteral("Load the palette saved with this image")));
    colour->addAction(action(ic::kSavePalette, QStringLiteral("&Save Palette..."),
                             QStringLiteral("Save the current palette")));
    colour->addSeparator();
    QAction* colourOn =
        action(ic::kColourOn, QStringLiteral("Colour &On"), QStringLiteral("Colour on / off"));
    colourOn->setCheckable(true);
    colour->addAction(colourOn);
    colour->addAction(action(ic::kSetColours, QStringLiteral("Set &Colours..."),
                             QStringLiteral("Set the colour of each level")));
    colour->addAction(
        action(ic::kAutoSet, QStringLiteral("&Auto Set"),
               QStringLiteral("Set colours automatically (Good visible images only)")));
    colour->addAction(action(ic::kEqualize, QStringLiteral("&Equalize"),
                             QStringLiteral("Calculate equalized Greyscale Palette")));
    colour->addAction(action(hc::kAutoLimits, QStringLiteral("A&uto Limits"),
                             QStringLiteral("Set grey limits from the histogram")));
    colour->addAction(action(hc::kImageContrast, QStringLiteral("Co&ntrast..."),
                             QStringLiteral("Set image contrast")));

    auto* process = new QMenu(QStringLiteral("&Process"), menuParent);
    process->addAction(
        action(ic::kSmooth, QStringLiteral("Smooth"), QStringLiteral("Smoothing filter")));
    process->addAction(action(ic::kEdgeEnhance, QStringLiteral("Edge Enhance"),
                              QStringLiteral("Edge Enhancement (Sharpening) filter")));
    process->addAction(action(ic::kMedianFilter, QStringLiteral("Median Filter"),
                              QStringLiteral("Median (Noise/Outline removal) filter")));
    process->addAction(action(hc::kInvert, QStringLiteral("In&vert Image"),
                              QStringLiteral("Invert the current Image"),
                              {QKeySequence(Qt::Key_F5)}));
    process->addSeparator();
    process->addAction(action(hc::kAddOverlay, QStringLiteral("Add &Overlay..."),
                              QStringLiteral("Add land / sea overlay to image")));
    process->addAction(action(hc::kRemoveOverlay, QStringLiteral("&Remove Overlay"),
                              QStringLiteral("Remove land / sea overlay")));

    const QList<QMenu*> menus{window, colour, process};
    // The frame watches each menu so that its items are updated through the command states.
    for (QMenu* m : menus)
        frame.watchMenu(m);
    return menus;
}

// --- contrast ---------------------------------------------------------------------------

void CHalvexView::openCurves() {
    // One Curves dialog per view: a second request only raises the open one.
    if (m_curves) {
        m_curves->raise();
        return;
    }
    if (!m_curveTarget)
        m_curveTarget = std::make_unique<imaging::GreyCurveTarget>(*m_colours, *m_doc);
    m_curves = new imaging::CurvesDialog(*m_curveTarget, m_doc->title(), this);
    m_colours->setCurvesDialogOpen(true);
    // The flag is cleared when the dialog is destroyed, which frees Set Colours again.
    connect(m_curves, &QObject::destroyed, this, [this] { m_colours->setCurvesDialogOpen(false); });
    connect(m_doc, &CHalvexDoc::histogramChanged, m_curves,
            &imaging::CurvesDialog::refreshHistogram);
    m_curves->show();
}

// --- snapshots and printing ----------------------------------------------------------

QImage CHalvexView::contentsImage() {
    // The viewport is painted at once, so the grabbed image shows the present zoom, colours and
    // overlays.
    viewport()->repaint();
    return viewport()->grab().toImage();
}

void CHalvexView::saveContents() {
    imaging::saveSnapshot(contentsImage(), this);
}

void CHalvexView::print(QPrinter& printer, bool preview) {
    QPainter painter(&printer);
    // Nothing is printed when the painter could not start on the printer.
    if (!painter.isActive())
        return;
    // The printed copy takes the current display colours, and the print area is worked out from
    // the picture width and the printer resolution.
    QImage picture = m_image;
    picture.setColorTable(m_colours->displayColours());
    imaging::drawPrintedPicture(painter, picture,
                                imaging::printArea(picture.width(), printer.resolution()), preview);
}

// --- configurations -------------------------------------------------------------------

QString CHalvexView::placementLine(int autosaveFlag) const {
    // The frame's normal geometry is written, so a minimized or maximized window keeps its
    // restored size. Right and bottom are left plus width and top plus height: a frame at (10,20)
    // of 300 by 200, zoom 2, unscrolled, autosave 1 and normal gives "10 20 310 220 2 0 0 1 1".
    const QRect g = normalFrameGeometry();
    int show = kShowNormal;
    if (QMdiSubWindow* sub = frameOf(this)) {
        if (sub->isMinimized())
            show = kShowMinimized;
        else if (sub->isMaximized())
            show = kShowMaximized;
    }
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9\n")
        .arg(g.left())
        .arg(g.top())
        .arg(g.left() + g.width())
        .arg(g.top() + g.height())
        .arg(zoom())
        .arg(scrollPosition().x())
        .arg(scrollPosition().y())
        .arg(autosaveFlag)
        .arg(show);
}

QString CHalvexView::configurationText(int autosaveFlag) const {
    return m_doc->path() + QLatin1Char('\n') + placementLine(autosaveFlag);
}

bool CHalvexView::applyPlacementLine(const QString& line) {
    const QStringList fields = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // At least seven fields are needed; a missing autosave field reads as 0 and a missing show
    // state as normal.
    if (fields.size() < 7)
        return false;
    std::array<int, 9> v{0, 0, 0, 0, 0, 0, 0, 0, kShowNormal};
    // Fields after the ninth are ignored, and any field that is not an integer rejects the whole
    // line.
    for (qsizetype i = 0; i < fields.size() && i < 9; ++i) {
        bool ok = false;
        v[static_cast<std::size_t>(i)] = fields[i].toInt(&ok);
        if (!ok)
            return false;
    }
    const auto [left, top, right, bottom, zoomIndex, scrollX, scrollY, autosave, show] = v;
    (void)autosave; // only the reception window's line uses it
    // Set before the frame is touched, so the deferred fit in the constructor keeps the size from
    // the configuration.
    m_placementApplied = true;
    QMdiSubWindow* sub = frameOf(this);
    const bool positioned = left >= kNoPosition && top >= kNoPosition;
    // The frame is moved only when it exists and the rectangle has a positive width and height.
    if (positioned && sub && right > left && bottom > top)
        sub->setGeometry(left, top, right - left, bottom - top);
    // The zoom is set directly rather than through setZoom, so the frame is not refitted; the
    // scroll bars are refitted before the scroll position so that the range holds the stored
    // values.
    m_geometry.setZoom(zoomIndex);
    updateScrollBars();
    setScrollPosition({scrollX, scrollY});
    // Only a line that gives no position applies its minimized or maximized show state.
    if (!positioned && sub) {
        if (show == kShowMinimized)
            sub->showMinimized();
        else if (show == kShowMaximized)
            sub->showMaximized();
    }
    viewport()->update();
    return true;
}
