#pragma once
// CHalvexAnimView: plays an animation sequence. It shows one frame at a time in
// the sequence's colours, steps through the ring at the sequence's frame delay
// with a pause on the newest frame, carries the controller bar ("Animation
// Controls") and the status bar ("Animation Status"), and, while receiving,
// registers its sequence with the geostationary reception so that finished
// pictures enter it.

#include "geo/anim_playback.h"

#include "imaging/boundary_map.h"
#include "imaging/colour_table.h"
#include "imaging/ui/temperature_dialogs.h"
#include "platform/ui/command_target.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <optional>

class CHalvexAnimDoc;
class QLabel;
class QMenu;
class QPainter;
class QPrinter;
class QProgressBar;
class QScrollArea;
class QToolBar;

namespace platform {
class MdiFrame;
}

namespace anim {
class FrameCanvas;
}

// User-interface thread only.
class CHalvexAnimView : public QWidget, public platform::CommandTarget {
    Q_OBJECT
public:
    static constexpr int kZoomSizes[] = {400, 800, 1600, 3200};

    explicit CHalvexAnimView(CHalvexAnimDoc* document, QWidget* parent = nullptr);
    ~CHalvexAnimView() override;

    CHalvexAnimDoc* document() const { return m_document; }
    const anim::Player& player() const { return m_player; }
    int zoom() const { return m_zoom; }
    int timerSlot() const { return m_timerSlot; }
    int receptionSlot() const { return m_receptionSlot; }
    QString statusText() const;
    const CColourTable& colours() const { return m_colours; }
    // The frame shown, bottom line first; null when none (no frames, or its
    // file is missing).
    const std::vector<std::uint8_t>* shownFrame();

    // The 800 x 800 frame area of the shown frame in the sequence's colours, with
    // the boundary lines over it when rendering off screen with boundaries
    // shown; null when there is no frame to show.
    QImage frameImage();
    bool boundariesShown() const { return m_showBoundaries; }
    // The whole frame area in a 193 mm square.
    void print(QPrinter& printer, bool preview);
    // "&Zoom in to cursor": one step in, centred on a point of the frame canvas.
    void zoomInTo(QPoint canvasPoint);

    // One timer notification covering `intervals` frame delays.
    void frameAdvance(int intervals);

    // Writes the sequence as an animated GIF; the number of frames written, or
    // -1 with error set.
    int exportAnimation(const QString& path, QString* error);

    bool onCommand(int id) override;
    bool onUpdateCommand(platform::CommandState& state) override;

    // A configuration's line for this window: "left top right bottom zoom
    // scrollx scrolly showstate 0", and reading it back.
    QString placementLine() const;
    bool applyPlacementLine(const QString& line);

    static QList<QMenu*> createMenus(platform::MdiFrame& frame, QWidget* menuParent);
    static QList<QAction*> fileItems(platform::MdiFrame& frame);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    // The key of the stepped temperature slice while it is shown.
    imaging::SteppedSliceDialog* sliceKey() const { return m_sliceKey; }

private:
    void loadPalette();
    // The stepped temperature slice over the loaded palette, and its key
    // (halvex_anim_view_slice.cpp).
    void applyTemperatureSteps();
    void toggleTemperatureSlice();
    void sliceSetup();
    void sliceOff();
    void settingsChanged(bool paletteChanged);
    void framesChanged();
    void setReceiving(bool on);
    void registerReception();
    void unregisterReception();
    // Keeps the frame point at the given fractions of the frame (default: the
    // one at the window centre) at the centre.
    void setZoom(int zoom, std::optional<QPointF> centre = std::nullopt);
    // The boundary origin follows the sequence's image name.
    void placeBoundaries();
    void drawBoundaries(QPainter& painter) const;
    void refresh();
    void storeWindowSettings();

    QPointer<CHalvexAnimDoc> m_document;
    anim::Player m_player;
    CColourTable m_colours;
    int m_zoom = 1;
    bool m_showBoundaries = true;
    std::optional<imaging::BoundaryProjection> m_boundaryOrigin;
    int m_timerSlot = -1;
    int m_receptionSlot = -1;
    bool m_sized = false;
    QToolBar* m_controls;
    QScrollArea* m_scroll;
    anim::FrameCanvas* m_canvas;
    QWidget* m_statusBar;
    QProgressBar* m_progress;
    QLabel* m_status;
    QPointer<imaging::SteppedSliceDialog> m_sliceKey;
};
