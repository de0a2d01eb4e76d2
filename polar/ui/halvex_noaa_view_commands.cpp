// The commands of a polar picture window, its menus, sections,
// printing, the export and configuration lines.

#include "halvex_noaa_view.h"
#include "noaa_grid_overlay.h"

#include "polar/polar_section.h"

#include "imaging/colour_algorithms.h"
#include "imaging/image_commands.h"
#include "imaging/imaging_settings.h"
#include "imaging/palette_file.h"
#include "imaging/ui/contents_snapshot.h"
#include "imaging/ui/info_box.h"
#include "imaging/ui/picture_window.h"
#include "platform/bmp_writer.h"
#include "platform/file_io.h"
#include "platform/halvex_commands.h"
#include "platform/ui/framework_messages.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/message_box.h"
#include "platform/ui/named_file_dialog.h"
#include "platform/ui/picture_drawing.h"

#include <QFileInfo>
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
namespace polc = polar::cmd;

// Returns the MDI child frame holding the view, or null when the view's parent is not a
// QMdiSubWindow, so every caller must check before using it.
QMdiSubWindow* frameOf(const QWidget* view) {
    return qobject_cast<QMdiSubWindow*>(view->parentWidget());
}

// Show states written as the tenth field of a placement line and read back by applyPlacementLine.
constexpr int kShowNormal = 1;
constexpr int kShowMinimized = 2;
constexpr int kShowMaximized = 3;
// applyPlacementLine places the frame only when both left and top are at least this value; lower
// values leave the frame, scroll position, half and composite as they are.
constexpr int kNoPosition = -50;

// Printed sizes in hundredths of a millimetre.
constexpr int kPrintWideWidth = 19300;
// Height of a zoom-0 NOAA print, shorter than the default tall height that the other cases use.
constexpr int kPrintNoaaHeight = 18560;
// Width of a zoom-0 print of a non-NOAA picture, narrower than the default wide width.
constexpr int kPrintNarrowWidth = 16000;
constexpr int kPrintTallHeight = 26650;
// Rows printed when zoomed in, whatever the window height.
constexpr int kPrintedRows = 1440;

} // namespace

// --- sections ---------------------------------------------------------------------------------

bool CHalvexNOAAView::saveSection(const QString& path, QString* error) {
    // The section's top row is the first shown row plus the offset that polar::sectionTopRow
    // derives from the vertical scroll position, the shown rows and the zoomed height.
    const polar::PolarPicture& p = m_doc->picture();
    const int top = m_geometry.firstShownRow() + polar::sectionTopRow(scrollPosition().y(),
                                                                      m_geometry.shownRowCount(),
                                                                      m_geometry.zoomedHeight());
    // In multispectral mode no single half is on screen, so the half put aside when the composite
    // was turned on picks the section's columns.
    const int first = polar::sectionFirstColumn(
        p.satelliteType(), p.ascending(), m_multispectral ? m_savedHalf : m_geometry.shownHalf());
    // The suffix decides the format, in any letter case: ".bmp" writes a bitmap, and every other
    // name gets the .NSC section format.
    if (QFileInfo(path).suffix().compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0) {
        // An 8-bit bitmap of the section size, coloured with the window's current table, with its
        // rows cut bottom-up as BMP stores them.
        platform::Bmp8Layout layout;
        layout.width = polar::kSectionWidth;
        layout.height = polar::kSectionHeight;
        return platform::writeFileAtomically(
            path,
            platform::encodeBmp8(layout, m_colours->table().bmpColours(),
                                 polar::cutSectionBottomUp(p, top, first)),
            error);
    }
    return polar::writeSectionFile(path, polar::cutSection(p, top, first), error);
}

void CHalvexNOAAView::saveSectionCommand() {
    // The overwrite prompt is on, so an existing file is replaced only after the user agrees.
    platform::CNamedFileDialog dialog(
        platform::CNamedFileDialog::Mode::Save, QStringLiteral("Save Section"),
        QStringLiteral("NSC"),
        QStringLiteral("Polar Section (*.NSC)|*.NSC|Windows Bitmap (*.BMP)|*.BMP||"));
    dialog.setConfirmOverwrite(true);
    if (!dialog.exec(this))
        return;
    QString error;
    // On failure the framework's "failed to save" message shows the path and the error text from
    // saveSection.
    if (!saveSection(dialog.path(), &error)) {
        platform::showMessage(
            this, platform::frameworkMessages(), platform::fwmsg::kFailedToSave,
            {QMessageBox::Warning, QMessageBox::Ok, QMessageBox::NoButton, {dialog.path(), error}});
        return;
    }
    // Only .NSC sections go into the recent-file list; bitmaps are written but not listed.
    if (QFileInfo(dialog.path()).suffix().compare(QLatin1String("nsc"), Qt::CaseInsensitive) == 0)
        if (platform::MdiFrame* frame = platform::MdiFrame::instance())
            frame->addRecentFile(dialog.path());
}

// --- commands ------------------------------------------------------------------------------

bool CHalvexNOAAView::onCommand(int id) {
    // The grid overlay and the temperature commands are asked first, so they take any id they
    // handle before the switch below sees it.
    if (m_gridOverlay->onCommand(id) || temperatureCommand(id))
        return true;
    // Read before the switch so Auto Set knows whether a single NOAA half (or another picture
    // shown whole) is on screen.
    const bool halfColours = m_geometry.showsHalf();
    switch (id) {
    case hc::kZoomIn:
        setZoom(zoom() + 1);
        return true;
    case hc::kZoomOut:
        setZoom(zoom() - 1);
        return true;
    case ic::kZoomToCursor:
        zoomInTo(viewport()->mapFromGlobal(QCursor::pos()));
        return true;
    case hc::kSwapVisibleInfrared:
        // With one half shown the view swaps it in place; the else branch covers zoom 0 on a NOAA
        // picture, where both halves are side by side.
        if (m_geometry.showsHalf()) {
            swapHalf();
        } else if (m_geometry.satelliteType() == polar::kNoaa) {
            // Both halves are in view side by side: the other half than the one
            // last shown alone is brought up on its own.
            m_geometry.swapHalf();
            setZoom(1);
        }
        return true;
    case hc::kMultispectral:
        setMultispectral(!m_multispectral);
        return true;
    case polc::kInterpolation:
        setInterpolation(!m_interpolation);
        return true;
    case ic::kImageInfo:
        // Toggles on visibility rather than on existence, so a closed or hidden box is shown
        // again.
        showInfo(!(m_info && m_info->isVisible()));
        return true;
    case hc::kPointMode:
        setMode(Mode::PointArea);
        return true;
    case hc::kTransectMode:
        setMode(Mode::Transect);
        return true;
    case hc::kSaveContents:
        imaging::saveSnapshot(contentsImage(), this);
        return true;
    case polc::kExport:
        exportCommand();
        return true;
    case hc::kImageContrast:
        openCurves();
        return true;
    case hc::kSaveSection:
        saveSectionCommand();
        return true;
    case ic::kLoadPalette:
        // Palette load, save and default only use contrast files for the composite; otherwise they
        // break out to the shared colour handler.
        if (m_multispectral) {
            loadContrastCommand();
            return true;
        }
        break;
    case ic::kSavePalette:
        if (m_multispectral) {
            saveContrastCommand();
            return true;
        }
        break;
    case ic::kLoadDefaultPalette:
        // A missing or unreadable default contrast file leaves the composite's contrast unchanged
        // and shows no message.
        if (m_multispectral) {
            // The composite's own contrast file, silently when there is none.
            if (const auto settings = imaging::readContrastFile(defaultContrastPath()))
                setContrastSettings(*settings);
            return true;
        }
        break;
    case ic::kAutoSet:
        // The histogram of the part in view is refreshed first, so Auto Set, Equalize and Auto
        // Limits work on what is currently visible, including when they fall through to the shared
        // colour handler.
        updateVisibleHistogram();
        if (halfColours) {
            // The land/sea colouring of the half in view, never a stored palette.
            const auto [counts, total] = halfHistogram(m_geometry.shownHalf());
            (void)total;
            imaging::autoColour(m_colours->table(), counts);
            // Applies the recoloured table to the window.
            m_colours->apply(true);
            return true;
        }
        break;
    case ic::kEqualize:
        updateVisibleHistogram();
        if (m_multispectral) {
            bandEqualize();
            return true;
        }
        break;
    case hc::kAutoLimits:
        updateVisibleHistogram();
        if (m_multispectral) {
            bandAutoLimits();
            return true;
        }
        break;
    case pc::kFilePrint:
    case pc::kFilePrintPreview:
        // Print and Print Preview share one path; the preview flag comes from which command
        // arrived.
        imaging::runPrintCommand(
            this, m_doc->title(), id == pc::kFilePrintPreview,
            [this](QPrinter& printer, bool preview) { print(printer, preview); });
        return true;
    default:
        break;
    }
    // Every command not finished above, including the palette cases outside multispectral mode,
    // goes to the colour handler shared with the geostationary windows.
    return m_colours->handleCommand(id);
}

bool CHalvexNOAAView::onUpdateCommand(platform::CommandState& state) {
    // Same priority as onCommand: grid and temperature states win over the cases below.
    if (m_gridOverlay->onUpdateCommand(state) || temperatureUpdate(state))
        return true;
    const bool noaaHalf = m_geometry.showsHalf();
    switch (state.id) {
    case hc::kZoomIn:
    case ic::kZoomToCursor:
        // kPolarZoomSteps - 1 is the last zoom index, so Zoom In and Zoom to Cursor grey out at
        // the largest step.
        state.enabled = zoom() < polar::kPolarZoomSteps - 1;
        return true;
    case hc::kZoomOut:
        state.enabled = zoom() > 0;
        return true;
    case hc::kSwapVisibleInfrared:
        // Swap is off for the composite, and otherwise needs either one half shown or a NOAA
        // picture showing both halves.
        state.enabled =
            !m_multispectral && (noaaHalf || m_geometry.satelliteType() == polar::kNoaa);
        return true;
    case hc::kMultispectral:
        // The composite needs a single NOAA half, a finished picture and no open Set Colours
        // dialog.
        state.enabled = noaaHalf && !m_receiving && !m_colours->setColoursOpen();
        state.checkable = true;
        state.checked = m_multispectral;
        return true;
    case polc::kInterpolation:
        state.enabled = !m_receiving;
        state.checkable = true;
        state.checked = m_interpolation;
        return true;
    case ic::kImageInfo:
        state.enabled = !m_receiving;
        state.checkable = true;
        state.checked = m_info && m_info->isVisible();
        return true;
    case hc::kPointMode:
        state.enabled = !m_receiving;
        state.checkable = true;
        state.checked = m_mode == Mode::PointArea;
        return true;
    case hc::kTransectMode:
        // Transect stays available during reception, unlike Point mode, Info and the image
        // exports.
        state.enabled = true;
        state.checkable = true;
        state.checked = m_mode == Mode::Transect;
        return true;
    case hc::kSaveContents:
    case polc::kExport:
        state.enabled = !m_receiving;
        return true;
    case hc::kImageContrast:
        state.enabled = !m_receiving && !m_colours->setColoursOpen();
        return true;
    case hc::kSaveSection:
        // A section is cut from the window top, which is offered only above zoom 0.
        state.enabled = zoom() > 0;
        return true;
    case ic::kSetColours:
        // Set Colours is greyed out for the composite and during reception; otherwise the shared
        // colour handler decides.
        if (m_multispectral || m_receiving) {
            state.enabled = false;
            return true;
        }
        break;
    case pc::kFilePrint:
    case pc::kFilePrintPreview:
        state.enabled = true;
        return true;
    default:
        break;
    }
    // States not set here come from the shared colour handler, the same fallback as onCommand.
    return m_colours->updateCommand(state);
}

QList<QAction*> CHalvexNOAAView::fileItems(platform::MdiFrame& frame) {
    // The File menu entries this window adds: Export of the whole picture and Save Contents of the
    // window as shown.
    return {frame.commandAction(polc::kExport, QStringLiteral("&Export..."), {},
                                QStringLiteral("Save image file with grid and outlines if drawn")),
            frame.commandAction(hc::kSaveContents, QStringLiteral("Save Co&ntents..."), {},
                                QStringLiteral("Save current window as a Bitmap file"))};
}

QList<QMenu*> CHalvexNOAAView::createMenus(platform::MdiFrame& frame, QWidget* menuParent) {
    // Wraps commandAction with the tip before the keys, so most entries can leave out the shortcut
    // list.
    auto action = [&frame](int id, const QString& text, const QString& tip,
                           const QList<QKeySequence>& keys = {}) {
        return frame.commandAction(id, text, keys, tip);
    };
    // Marks an action checkable and returns it, so it can wrap an action in place.
    auto checkable = [](QAction* a) {
        a->setCheckable(true);
        return a;
    };
    auto* window = new QMenu(QStringLiteral("&Window"), menuParent);
    window->addAction(action(hc::kZoomIn, QStringLiteral("Zoom &In"),
                             QStringLiteral("Zoom in to this image "), {QKeySequence(Qt::Key_F9)}));
    window->addAction(action(hc::kZoomOut, QStringLiteral("Zoom &Out"),
                             QStringLiteral("Zoom out from the image"),
                             {QKeySequence(Qt::Key_F10)}));
    window->addAction(action(hc::kSwapVisibleInfrared, QStringLiteral("Swa&p Section"),
                             QStringLiteral("Show the other half (VIS/IR) of a NOAA image; with "
                                            "both halves in view, zoom in on the other one"),
                             {QKeySequence(Qt::Key_F6)}));
    window->addAction(checkable(action(hc::kMultispectral, QStringLiteral("&Multispectral"), {})));
    window->addAction(checkable(action(
        polc::kInterpolation, QStringLiteral("Inte&rpolation"),
        QStringLiteral("Enable or disable cubic interpolation for smoother image display"))));
    window->addSeparator();
    window->addAction(checkable(action(ic::kImageInfo, QStringLiteral("&Image Info"),
                                       QStringLiteral("Show or Hide Image Information Box"))));
    window->addSeparator();
    window->addAction(checkable(action(hc::kPointMode, QStringLiteral("&Point"),
                                       QStringLiteral("Select point / area mode"))));
    window->addAction(checkable(action(hc::kTransectMode, QStringLiteral("&Transect"),
                                       QStringLiteral("Select transect mode"))));
    window->addSeparator();
    window->addAction(action(polc::kCalculateGrid, QStringLiteral("&Calculate Grid"),
                             QStringLiteral("Calculate the grid and outlines from the elements")));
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
    colour->addAction(checkable(
        action(ic::kColourOn, QStringLiteral("Colour &On"), QStringLiteral("Colour on / off"))));
    colour->addAction(action(ic::kSetColours, QStringLiteral("Set &Colours..."),
                             QStringLiteral("Set the colour of each level")));
    colour->addAction(
        action(ic::kAutoSet, QStringLiteral("&Auto Set"),
               QStringLiteral("Set colours automatically (Good visible images only)")));
    colour->addAction(action(ic::kEqualize, QStringLiteral("&Equalize"),
                             QStringLiteral("Calculate equalized Greyscale Palette")));
    colour->addAction(action(hc::kAutoLimits, QStringLiteral("A&uto Limits"),
                             QStringLiteral("Set grey limits from the histogram")));
    colour->addAction(action(hc::kImageContrast, QStringLiteral("Set Co&ntrast..."),
                             QStringLiteral("Set image contrast")));

    auto* process = new QMenu(QStringLiteral("&Process"), menuParent);
    process->addAction(action(hc::kInvert, QStringLiteral("In&vert Image"),
                              QStringLiteral("Invert the current Image"),
                              {QKeySequence(Qt::Key_F5)}));
    process->addSeparator();
    process->addAction(action(polar::cmd::kLoadElements, QStringLiteral("&Load Elements"),
                              QStringLiteral("Attach elements from the element database")));
    process->addAction(action(polar::cmd::kSaveElements, QStringLiteral("&Save Elements"),
                              QStringLiteral("Save the attached elements in the image file")));
    process->addAction(action(polc::kEditElements, QStringLiteral("&Edit Elements"),
                              QStringLiteral("Edit the attached elements")));
    process->addSeparator();
    process->addAction(action(hc::kSaveSection, QStringLiteral("Sav&e Section..."),
                              QStringLiteral("Save the top of the window as a section")));

    // The Grid menu comes from the overlay class, which also handles its commands first in
    // onCommand.
    QMenu* grid = polar::NoaaGridOverlay::createMenu(frame, menuParent);

    // Menus appear in this order, and each is handed to the frame's watchMenu before being
    // returned.
    const QList<QMenu*> menus{window, grid, colour, process};
    for (QMenu* m : menus)
        frame.watchMenu(m);
    return menus;
}

// --- images, printing ---------------------------------------------------------------------

QImage CHalvexNOAAView::contentsImage() {
    // Paints the viewport at once, then grabs its pixels, so the image is the window exactly as
    // shown, overlays included.
    viewport()->repaint();
    return viewport()->grab().toImage();
}

QImage CHalvexNOAAView::exportedPicture() const {
    const polar::PolarPicture& p = m_doc->picture();
    // At least one row, so a picture with no lines still gives a non-empty copy rectangle.
    const int rows = std::max(1, p.lineCount());
    const int first = p.firstStoredRow();
    const QVector<QRgb> colours = m_colours->displayColours();
    // NOAA exports are one half wide, 1040 columns: the composite over the first 1040 columns
    // counted from the first shown column, or the shown half, whose first column is the x offset
    // into the stored image.
    if (p.satelliteType() == polar::kNoaa) {
        if (m_multispectral)
            return compositeImage(QRect(0, first, polar::kNoaaHalfWidth, rows));
        return m_image.copy(QRect(m_geometry.shownHalf(), first, polar::kNoaaHalfWidth, rows))
            .convertToFormat(QImage::Format_RGB32, colours);
    }
    // Other satellites export every stored column of the held rows, coloured with the display
    // colours.
    QImage part = m_image.copy(QRect(0, first, p.width(), rows));
    part.setColorTable(colours);
    // Meteor's 2400-pixel lines are squeezed to half; Okean's are kept.
    if (p.width() != 1200)
        part = part.scaled(1200, rows, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return part.convertToFormat(QImage::Format_RGB32);
}

void CHalvexNOAAView::exportCommand() {
    imaging::saveSnapshot(exportImage(), this);
}

void CHalvexNOAAView::print(QPrinter& printer, bool preview) {
    QPainter painter(&printer);
    // Nothing is drawn when the printer could not be opened for painting.
    if (!painter.isActive())
        return;
    const polar::PolarPicture& p = m_doc->picture();
    const bool noaa = p.satelliteType() == polar::kNoaa;
    int width = kPrintWideWidth;
    int height = kPrintTallHeight;
    QRect source;
    // At zoom 0 the whole picture is printed: a NOAA picture at the wide width and shorter height,
    // any other at the narrow width and tall height.
    if (zoom() == 0) {
        if (noaa)
            height = kPrintNoaaHeight;
        else
            width = kPrintNarrowWidth;
        source = QRect(0, 0, p.width(), p.height());
    } else {
        // 1440 rows from the top of the window (for NOAA from 720 rows higher
        // up) when the picture holds more, else from its first row.
        int top = p.firstStoredRow();
        // When more than 1440 lines are held, the printed rows start at the window's top row,
        // moved 720 rows up for NOAA, then clamped so 1440 rows fit; for example a NOAA window top
        // at row 2000 prints rows 1280 to 2719.
        if (p.lineCount() > kPrintedRows) {
            top = m_geometry.rowAt(scrollPosition().y());
            if (noaa)
                top -= kPrintedRows / 2;
            top = std::clamp(top, 0, p.height() - kPrintedRows);
        }
        source =
            QRect(m_geometry.sourceFirstColumn(), top, m_geometry.sourceColumns(), kPrintedRows);
    }
    // resolution() is dots per inch and an inch is 2540 hundredths of a millimetre; at 600 dpi the
    // wide width 19300 becomes 4559 dots.
    const double dotsPerMm100 = printer.resolution() / 2540.0;
    const QRect area(0, 0, static_cast<int>(width * dotsPerMm100),
                     static_cast<int>(height * dotsPerMm100));
    QImage picture;
    // The composite is printed only when zoomed in; at zoom 0 the stored picture is printed
    // through the display colours.
    if (m_multispectral && zoom() > 0)
        picture = compositeImage(QRect(0, source.top(), polar::kNoaaHalfWidth, source.height()));
    else {
        picture = m_image.copy(source);
        picture.setColorTable(m_colours->displayColours());
    }
    // Preview draws the whole picture into the area in one call.
    if (preview) {
        platform::drawPicture(painter, picture, picture.rect(), area);
    } else {
        // A printer gets one stretched line at a time, each a unit taller than
        // its share so no gaps show.
        for (int r = 0; r < picture.height(); ++r) {
            // Row r covers area.height() * r / rows up to the next row's start; with 1440 rows
            // into 4384 dots, row 0 spans 0 to 3 and is drawn 4 dots tall, overlapping the next
            // row by one dot.
            const int top = area.top() + r * area.height() / picture.height();
            const int bottom = area.top() + (r + 1) * area.height() / picture.height();
            platform::drawPicture(painter, picture, QRect(0, r, picture.width(), 1),
                                  QRect(area.left(), top, area.width(), bottom - top + 1));
        }
    }
    // The overlay goes on last, over the printed picture, mapped from the same source rectangle
    // into the area at the printer's resolution.
    paintGridOnPrint(painter, source, area, printer.resolution());
}

// --- configurations -------------------------------------------------------------------------

QString CHalvexNOAAView::placementLine(int autosaveFlag, int automaticFlag) const {
    // Uses the normal, unmaximised geometry, so a minimized or maximized frame still records the
    // size it returns to.
    const QRect g = normalFrameGeometry();
    int show = kShowNormal;
    // Without a child frame the state stays normal.
    if (QMdiSubWindow* sub = frameOf(this)) {
        if (sub->isMinimized())
            show = kShowMinimized;
        else if (sub->isMaximized())
            show = kShowMaximized;
    }
    // Right and bottom are written as left plus width and top plus height, the form
    // applyPlacementLine turns back into a width and height.
    return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12\n")
        .arg(g.left())
        .arg(g.top())
        .arg(g.left() + g.width())
        .arg(g.top() + g.height())
        .arg(zoom())
        .arg(scrollPosition().x())
        .arg(scrollPosition().y())
        .arg(autosaveFlag)
        .arg(automaticFlag)
        .arg(show)
        .arg(m_multispectral ? m_savedHalf : m_geometry.shownHalf())
        .arg(m_multispectral ? 1 : 0);
}

QString CHalvexNOAAView::configurationText() const {
    // The document path on its own line, then the placement line with both flags zero.
    return m_doc->path() + QLatin1Char('\n') + placementLine(0, 0);
}

bool CHalvexNOAAView::applyPlacementLine(const QString& line) {
    // Runs of blanks collapse, so any spacing between fields is accepted.
    const QStringList fields = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The first seven fields, frame edges, zoom and scroll position, are required; a shorter line
    // is rejected and changes nothing.
    if (fields.size() < 7)
        return false;
    // Defaults for missing trailing fields: normal show state, and -1 for half and composite so
    // neither is applied.
    std::array<int, 12> v{0, 0, 0, 0, 0, 0, 0, 0, 0, kShowNormal, -1, -1};
    for (qsizetype i = 0; i < fields.size() && i < 12; ++i) {
        bool ok = false;
        v[static_cast<std::size_t>(i)] = fields[i].toInt(&ok);
        // A single non-numeric field rejects the whole line before any state has changed; fields
        // beyond the twelfth are ignored.
        if (!ok)
            return false;
    }
    const auto [left, top, right, bottom, zoomIndex, scrollX, scrollY, autosave, automatic, show,
                half, multispectral] = v;
    (void)autosave;
    (void)automatic; // only the reception window's line uses them
    // Marked applied as soon as the line parses, even when the frame is not positioned below.
    m_placementApplied = true;
    // A negative zoom keeps the current one; a value past the last step is capped at the largest.
    if (zoomIndex >= 0)
        m_geometry.setZoom(std::min(zoomIndex, polar::kPolarZoomSteps - 1));
    QMdiSubWindow* sub = frameOf(this);
    // Frame position, show state, scroll position, half and composite are applied only when both
    // left and top are at least kNoPosition.
    if (left >= kNoPosition && top >= kNoPosition) {
        // A proper rectangle sets position and size; an empty or inverted one only moves the
        // frame.
        if (sub && right > left && bottom > top)
            sub->setGeometry(left, top, right - left, bottom - top);
        else if (sub)
            sub->move(left, top);
        if (sub && show == kShowMinimized)
            sub->showMinimized();
        else if (sub && show == kShowMaximized)
            sub->showMaximized();
        // Scroll ranges are refit to the new zoom and frame size before the stored scroll position
        // is applied to them.
        updateScrollBars();
        if (scrollX >= 0 && scrollY >= 0)
            setScrollPosition({scrollX, scrollY});
        // A negative half leaves the shown half as it is.
        if (half >= 0)
            m_geometry.setShownHalf(half);
        if (multispectral > 0) {
            // The composite is restored without automatic contrast, and the half it put aside is
            // then set to 0.
            setMultispectral(true, false);
            m_savedHalf = 0;
        }
    }
    // Refit again, since the frame, half or composite may have changed the sizes, then retitle and
    // repaint.
    updateScrollBars();
    retitle();
    viewport()->update();
    return true;
}
