#pragma once
// The window of a geostationary picture: four zoom steps, the Info box that
// follows the mouse, point/area and transect selection, 3D relief, country
// boundaries over Meteosat pictures, snapshots, printing, and the colour table
// with its Colour menu.

#include "imaging/boundary_map.h"
#include "imaging/ui/curves_dialog.h"
#include "imaging/ui/grey_curve_target.h"
#include "imaging/ui/info_box.h"
#include "imaging/ui/temperature_dialogs.h"
#include "imaging/ui/transect_box.h"
#include "imaging/ui/view_colours.h"
#include "imaging/view_geometry.h"

#include "halvex_doc.h"
#include "platform/ui/command_target.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointer>

#include <optional>

class QMenu;
class QPrinter;

namespace platform {
class MdiFrame;
}

// Owned by its child frame on the user-interface thread.
class CHalvexView : public QAbstractScrollArea, public platform::CommandTarget {
    Q_OBJECT
public:
    explicit CHalvexView(CHalvexDoc* document, QWidget* parent = nullptr);
    ~CHalvexView() override;

    CHalvexDoc* document() const { return m_doc; }
    imaging::ViewColours& colours() { return *m_colours; }
    const imaging::ViewGeometry& geometry() const { return m_geometry; }

    // --- zoom and position ----------------------------------------------------
    int zoom() const { return m_geometry.zoom(); }
    // Keeps the picture point at the window centre (or at the given window
    // point) in the centre, and fits the child window to the picture.
    void setZoom(int zoom, std::optional<QPoint> centreOn = std::nullopt);
    void zoomIn() { setZoom(zoom() + 1); }
    void zoomOut() { setZoom(zoom() - 1); }
    QPoint scrollPosition() const;
    void setScrollPosition(QPoint position);
    // The picture point under a point of the window (viewport coordinates).
    imaging::Point pictureAt(QPoint windowPoint) const;
    // Where the picture's top-left corner is drawn in the window.
    QPoint pictureOrigin() const;

    // --- modes and displays ---------------------------------------------------
    enum class Mode { PointArea, Transect };
    Mode mode() const { return m_mode; }
    void setMode(Mode mode) { m_mode = mode; }
    // The live view of a picture still being received.
    bool isReceiving() const;
    bool threeD() const { return m_threeD; }
    void setThreeD(bool on);
    bool boundariesShown() const { return m_boundaries.has_value(); }
    // Switches boundaries on (when the picture's name places it on the disk) or
    // off; the result is whether they are now shown.
    bool setBoundaries(bool on);
    void showInfo(bool show);
    imaging::InfoBox* infoBox() const { return m_info; }
    CTransectBox* transectBox() const { return m_transect; }

    // One picture line (from the top) changed during a reception.
    void updateLine(int lineFromTop);

    // "Save Co&ntents...": the window as it is now shown, and the command.
    QImage contentsImage();
    void saveContents();
    // "Co&ntrast...": the Curves dialog of this window (one at a time).
    void openCurves();
    imaging::CurvesDialog* curvesDialog() const { return m_curves; }
    // Printing and preview of the whole picture.
    void print(QPrinter& printer, bool preview);
    QImage pictureImage() const { return m_image; }

    // --- configurations -------------------------------------------------------
    // "left top right bottom zoom scrollx scrolly autosave showstate".
    QString placementLine(int autosaveFlag) const;
    // The lines a configuration file keeps for this window: the picture's path,
    // then its placement.
    QString configurationText(int autosaveFlag) const;
    // Applies a placement line read back from a configuration.
    bool applyPlacementLine(const QString& line);

    // --- temperatures (halvex_view_temperatures.cpp) ---------------------------------
    // "Temperature &Slice": on a calibrated picture not being received, while
    // neither Set Colours nor Curves is open.
    bool temperatureSliceAvailable() const;
    // Builds the slice palette and shows the Slice window.
    void temperatureSlice();
    imaging::SliceWindow* sliceWindow() const { return m_slice; }
    // The calibration dialog for a pixel value; OK changes the program's
    // calibration points. True when they were changed.
    bool openCalibration(int value);

    bool onCommand(int id) override;
    bool onUpdateCommand(platform::CommandState& state) override;

    // The menus of the "Image" document type: the File items that belong to a
    // picture window, and the "&Window", "&Colour" and "&Process" menus.
    // Actions come from the frame's command actions.
    static QList<QAction*> fileItems(platform::MdiFrame& frame);
    static QList<QMenu*> createMenus(platform::MdiFrame& frame, QWidget* menuParent);

signals:
    // A double click on a calibrated picture: the stored value under the mouse
    // (doubled when the picture carries a mask), for the calibration dialog.
    void calibrationRequested(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildImage();
    void coloursChanged();
    void updateScrollBars();
    void fitFrame();
    void drawFlat(QPainter& painter, const QRect& pictureRect);
    void drawRelief(QPainter& painter, const QRect& pictureRect);
    void drawBoundaries(QPainter& painter, const QRect& pictureRect);
    void drawRubberBand(QPainter& painter);
    void updateInfo(QPoint windowPoint);
    void finishDrag(QPoint windowPoint);
    void liveChanged(bool live);
    QRect normalFrameGeometry() const;

    QPointer<CHalvexDoc> m_doc;
    imaging::ViewGeometry m_geometry;
    imaging::ViewColours* m_colours;
    QImage m_image;
    Mode m_mode = Mode::PointArea;
    bool m_threeD = false;
    std::optional<imaging::BoundaryProjection> m_boundaries;
    QPointer<imaging::InfoBox> m_info;
    QPointer<CTransectBox> m_transect;
    std::unique_ptr<imaging::GreyCurveTarget> m_curveTarget;
    QPointer<imaging::CurvesDialog> m_curves;
    QPointer<imaging::SliceWindow> m_slice;
    // A drag with the left button: the anchor in picture and window points.
    bool m_dragging = false;
    imaging::Point m_anchor;
    QPoint m_anchorWindow;
    QPoint m_dragEnd;
    QPoint m_contextPoint;
    QRect m_normalGeometry;
    bool m_placementApplied = false;
};
