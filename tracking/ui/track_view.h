#pragma once
// The view of a tracking window: the orbit library draws the world map with the
// satellites, their tracks and footprints and the summary table below it, at
// the tracking clock's time. The view registers with the clock, redraws at each
// tick, rebuilds its map when told, and turns clicks on the map into positions
// for the user-location dialogs.
//
// Owned by the user-interface thread.

#include "platform/ui/command_target.h"

#include <QScrollArea>

#include <cstdint>

class QPagedPaintDevice;

namespace platform {
class MdiFrame;
}

namespace tracking {

class CTrackDoc;
class TrackCanvas;

class CTrackView : public QScrollArea, public platform::CommandTarget {
    Q_OBJECT
public:
    explicit CTrackView(CTrackDoc* document, QWidget* parent = nullptr);
    ~CTrackView() override;

    CTrackDoc* document() const { return m_doc; }
    int windowSlot() const { return m_windowSlot; }
    int clockId() const { return m_clockId; }
    std::int64_t clockTime() const { return m_time; }
    TrackCanvas* canvas() const { return m_canvas; }
    // The flags handed to the library, for the screen or a printer.
    std::uint32_t displayFlags(bool printing) const;

    // Clock notices.
    void onTick(bool rebuild, std::int64_t time);
    void onElementsChanged();

    // The canvas's drawing and clicks (in canvas coordinates).
    void drawTrack(QPainter& painter, const QRect& area);
    void mapClick(QPoint at, bool doubleClick);
    void print(QPagedPaintDevice& device);

    bool onCommand(int id) override;
    bool onUpdateCommand(platform::CommandState& state) override;
    QSize sizeHint() const override;

    // The view's line in a window configuration (without its line end), and
    // reading it back.
    QString placementLine() const;
    bool applyPlacementLine(const QString& line);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void followDocument(int hint);
    void resizeCanvas();
    bool frameMinimised() const;
    // Sizes the child frame to show the whole picture.
    void fitFrame();
    // How much the map is enlarged to fill a window larger than it (1 or more).
    double mapScale() const;

    CTrackDoc* m_doc = nullptr;
    TrackCanvas* m_canvas = nullptr;
    int m_windowSlot = -1;
    int m_clockId = -1;
    std::int64_t m_time = 0;
    bool m_fitted = false;
};

// The drawing area inside the view's scroll area.
class TrackCanvas : public QWidget {
    Q_OBJECT
public:
    explicit TrackCanvas(CTrackView* view);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CTrackView* m_view;
};

} // namespace tracking
