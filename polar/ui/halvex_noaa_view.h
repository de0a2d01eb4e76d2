#pragma once
// CHalvexNOAAView, the window of a polar picture: five zoom steps with the size
// tables of each satellite type, the NOAA channel half shown above zoom 0 and its
// swap, the two-channel colour composite, cubic interpolation when enlarged, the
// colour table and Colour menu shared with the geostationary windows (driven by
// the histogram of the part of the picture in view), Info, Transect and the
// rubber band, printing, the export of the shown picture and the placement line
// of configurations. The same class shows a picture while it is received.

#include "half_temperature_ops.h"
#include "halvex_noaa_doc.h"

#include "polar/polar_view_geometry.h"

#include "imaging/colour_table.h"
#include "imaging/ui/curves_dialog.h"
#include "imaging/ui/grey_curve_target.h"
#include "imaging/ui/info_box.h"
#include "imaging/ui/temperature_dialogs.h"
#include "imaging/ui/transect_box.h"
#include "imaging/ui/view_colours.h"
#include "platform/ui/command_target.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointer>

#include <optional>
#include <vector>

class QLabel;
class QMenu;
class QPrinter;

namespace platform {
class MdiFrame;
}
namespace polar {
class NoaaGridOverlay;
}

namespace polar::cmd {
inline constexpr int kEditElements = 32837;
inline constexpr int kCalculateGrid = 32784;
inline constexpr int kInterpolation = 32960;
inline constexpr int kExport = 32961;
} // namespace polar::cmd

// Owned by its child frame on the user-interface thread.
class CHalvexNOAAView : public QAbstractScrollArea,
                        public platform::CommandTarget,
                        public imaging::CurveTarget {
    Q_OBJECT
public:
    explicit CHalvexNOAAView(CHalvexNOAADoc* document, QWidget* parent = nullptr);
    ~CHalvexNOAAView() override;

    CHalvexNOAADoc* document() const { return m_doc; }
    imaging::ViewColours& colours() { return *m_colours; }
    const polar::PolarViewGeometry& geometry() const { return m_geometry; }

    // --- zoom, half and position -------------------------------------------------
    int zoom() const { return m_geometry.zoom(); }
    // Keeps the picture point at the window centre (or at the given window point)
    // in the centre.
    void setZoom(int zoom, std::optional<QPoint> centreOn = std::nullopt);
    // "Zoom in to cursor": at zoom 0 on a NOAA picture the half under the point
    // becomes the shown half first.
    void zoomInTo(QPoint windowPoint);
    int shownHalf() const { return m_geometry.shownHalf(); }
    void setShownHalf(int firstColumn);
    // "Swap Section": the other half, with a selected area moving along.
    void swapHalf();
    QPoint scrollPosition() const;
    void setScrollPosition(QPoint position);
    polar::PicturePoint pictureAt(QPoint windowPoint) const;
    QPoint pictureOrigin() const;
    // The selected area (picture points), when one was dragged.
    std::optional<QRect> selectedArea() const { return m_area; }

    // --- displays ------------------------------------------------------------------
    bool multispectral() const { return m_multispectral; }
    void setMultispectral(bool on, bool automaticContrast = true);
    const polar::BandTables& bandTables() const { return m_bands; }
    void setBandTables(const polar::BandTables& tables);
    bool interpolation() const { return m_interpolation; }
    void setInterpolation(bool on);
    enum class Mode { PointArea, Transect };
    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }
    void showInfo(bool show);
    imaging::InfoBox* infoBox() const { return m_info; }

    // --- reception -------------------------------------------------------------------
    // The live view of a picture being received offers less.
    bool isReceiving() const { return m_receiving; }
    void setReceiving(bool on);
    // A stored row changed during reception.
    void updateRow(int row);
    // The frame title: the document title and the half's channel or " [RGB]".
    QString frameTitle() const;
    void retitle();
    // Fits the child window to the zoomed width and the rows held.
    void fitFrame();
    void scrollToBottom();

    // --- images, printing, configurations ------------------------------------------------
    // The window as it is shown.
    QImage contentsImage();
    // The whole picture as exported: NOAA 1040 columns (the shown half, or the
    // composite), Meteor squeezed to 1200, Okean 1200; one row per line held.
    QImage exportImage() const;
    void print(QPrinter& printer, bool preview);
    // "l t r b zoom sx sy autosave automatic show half multispectral".
    QString placementLine(int autosaveFlag, int automaticFlag) const;
    QString configurationText() const;
    bool applyPlacementLine(const QString& line);

    // --- contrast ------------------------------------------------------------------------
    // "Set Co&ntrast...": one grey band, or the composite's red, green and blue.
    void openCurves();
    imaging::CurvesDialog* curvesDialog() const { return m_curves; }
    int curveBands() const override;
    imaging::CurveParameters bandCurve(int band) const override;
    void applyCurve(int band, const imaging::CurveParameters& curve,
                    const imaging::TransferTable& table) override;
    std::vector<imaging::GreyLimits> automaticBandLimits() override;
    imaging::Histogram bandHistogram(int band) const override;
    // "Save Section": the 1040 x 800 cut at the top of the window as a .NSC file,
    // or as a bitmap in the window's colours. False when nothing was written.
    bool saveSection(const QString& path, QString* error = nullptr);

    // The composite's contrast as its file keeps it, and back.
    imaging::ContrastSettings contrastSettings() const;
    void setContrastSettings(const imaging::ContrastSettings& settings);
    // The contrast file beside the picture (name up to its first '.', ".PCF").
    QString defaultContrastPath() const;

    // --- geolocation (halvex_noaa_view_grid.cpp) -------------------------------------
    polar::NoaaGridOverlay& gridOverlay() { return *m_gridOverlay; }
    // The transform from picture coordinates to the viewport.
    QTransform pictureToWindow() const;
    // The latitude and longitude under the pointer, as the view shows it.
    QString positionReadout() const;

    // --- temperatures (halvex_noaa_view_temperatures.cpp) -------------------------------
    // Asks the document to read the shown NOAA half's telemetry: when forced, or
    // when the half has not been calibrated yet.
    void calibrateShownHalf(bool always);
    // "Temperature &Slice": a calibrated NOAA half in view, not multispectral,
    // neither Set Colours nor Curves open.
    bool temperatureSliceAvailable() const;
    void temperatureSlice();
    // Hides an active Slice window and, when asked, returns the colours to grey.
    void endTemperatureSlice(bool resetColours);
    bool sliceActive() const;
    imaging::SliceWindow* sliceWindow() const { return m_slice; }

    // The part of the picture in view (or the dragged area) becomes the
    // document's area histogram.
    void updateVisibleHistogram();

    bool onCommand(int id) override;
    bool onUpdateCommand(platform::CommandState& state) override;

    static QList<QAction*> fileItems(platform::MdiFrame& frame);
    static QList<QMenu*> createMenus(platform::MdiFrame& frame, QWidget* menuParent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildImage();
    // Shows the picture's own lines, or the whole picture space while receiving.
    void fitShownRows();
    void coloursChanged();
    void updateScrollBars();
    // The source columns [c0, c1) (counted from the first shown column) and rows
    // [r0, r1) that cover a window rectangle.
    QRect sourceSpan(const QRect& windowRect, const QRect& pictureRect) const;
    QImage compositeImage(const QRect& source) const;
    QImage interpolatedImage(const QRect& visible, const QRect& pictureRect) const;
    void drawRubberBand(QPainter& painter);
    void finishDrag(QPoint windowPoint);
    void updateInfo(QPoint windowPoint);
    void bandAutoLimits();
    void bandEqualize();
    std::pair<imaging::Histogram, std::uint32_t> halfHistogram(int half) const;
    void exportCommand();
    void loadContrastCommand();
    void saveSectionCommand();
    void saveContrastCommand();
    QRect normalFrameGeometry() const;
    void createGridOverlay();
    void paintGrid(QPainter& painter);
    // The picture as exported, without the overlay.
    QImage exportedPicture() const;
    // The overlay over a printed or exported part of the picture: source in
    // picture coordinates, target in device units.
    void paintGridOver(QPainter& painter, const QRect& source, const QRectF& target,
                       const std::vector<int>& halves, double scale) const;
    void paintGridOnPrint(QPainter& painter, const QRect& source, const QRect& area,
                          int dotsPerInch) const;
    // Adjust Grid takes presses and drags while open; true when it took one.
    bool gridPress(QPoint windowPoint);
    bool gridDrag(QPoint windowPoint);
    void updateGridReadout(QPoint windowPoint);
    // Slice commands and the colour commands that end a slice; true when the
    // command was handled here.
    bool temperatureCommand(int id);
    bool temperatureUpdate(platform::CommandState& state);

    QPointer<CHalvexNOAADoc> m_doc;
    polar::PolarViewGeometry m_geometry;
    HalfTemperatureOps m_halfOps;
    imaging::ViewColours* m_colours;
    QImage m_image;
    bool m_receiving = false;
    bool m_multispectral = false;
    bool m_interpolation = false;
    polar::BandTables m_bands = polar::BandTables::identity();
    // What multispectral mode put aside.
    int m_savedHalf = 0;
    CColourTable m_savedTable;
    Mode m_mode = Mode::PointArea;
    std::optional<QRect> m_area;
    QPointer<imaging::InfoBox> m_info;
    QPointer<CTransectBox> m_transect;
    std::unique_ptr<imaging::GreyCurveTarget> m_greyCurve;
    QPointer<imaging::CurvesDialog> m_curves;
    std::array<imaging::CurveParameters, 3> m_bandCurves{};
    bool m_bandContrastSet = false;
    bool m_dragging = false;
    polar::PicturePoint m_anchor;
    QPoint m_anchorWindow;
    QPoint m_dragEnd;
    QRect m_normalGeometry;
    bool m_placementApplied = false;
    polar::NoaaGridOverlay* m_gridOverlay = nullptr;
    QPointer<QLabel> m_readout;
    QPointer<imaging::SliceWindow> m_slice;
};
