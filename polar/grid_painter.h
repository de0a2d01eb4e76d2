#pragma once
// Paints the geographic overlay of a gridded polar picture: the 5-degree (or
// 1-degree) grid with its labels, the coast and border outlines and the marker
// at the user's location. The lines are worked out in picture coordinates once
// and kept until what they depend on changes, so a repaint only strokes them.
// Used by the polar view and by halvex-tool's grid command.
//
// Owned by one thread (the user-interface thread, or a batch tool's).

#include "polar_grid.h"

#include <QColor>
#include <QTransform>

#include <optional>
#include <vector>

class QPainter;

namespace polar {

struct GridOverlayOptions {
    bool grid = true;
    bool oneDegree = false; // instead of the 5-degree table
    bool outlines = false;
    int detailLevel = 0;
    bool boundaries = true;
    std::optional<GroundPoint> marker;
    QColor gridColour{255, 85, 85};
    QColor outlineColour{255, 85, 85};
    QColor markerColour{255, 85, 85};
    bool labels = true;
    // Device units per screen pixel: pens, label boxes and the marker grow by it
    // on a printer, whose dots are far finer than a screen's.
    double scale = 1.0;
};

class GridOverlay {
public:
    // The picture the overlay lies on: frame and table from calculateGrid, the
    // satellite type, direction, grid offsets and rows held (for the labels).
    void setGrid(const GridFrame& frame, const GridTable& table, int satelliteType, bool ascending,
                 int gridX, int gridY, int labelRow);
    void clear();
    // The rows that hold lines; nothing is drawn over the empty rest of the
    // picture space. Without a call, every row.
    void setHeldRows(int firstRow, int lastRow) {
        m_firstHeldRow = firstRow;
        m_lastHeldRow = lastRow;
    }
    bool ready() const { return m_frame.calculated && m_scan; }
    // The decoded outline map; shared by the overlays of one program.
    void setOutlineMap(const QByteArray* map) {
        m_map = map;
        m_outlineKey.reset();
    }

    // Paints the halves (0 and, for a whole NOAA line, 1040) through a transform
    // from picture coordinates to the device, each clipped to its drawing range
    // and the picture's rows within any clip the painter already has.
    void paint(QPainter& painter, const QTransform& pictureToDevice,
               const GridOverlayOptions& options, const std::vector<int>& halves);

private:
    struct Lines {
        std::vector<PictureRun> grid;
        std::vector<GridLabel> labels;
    };
    const Lines& gridLines(int half, bool oneDegree);
    const std::vector<PictureRun>& outlineLines(int half, int detail, bool boundaries);
    OverlayRequest request(int half) const;

    GridFrame m_frame;
    GridTable m_table;
    const ScanGeometry* m_scan = nullptr;
    bool m_ascending = false;
    int m_gridX = 0, m_gridY = 0, m_labelRow = 0;
    int m_pictureRows = 2400;
    int m_firstHeldRow = 0;
    int m_lastHeldRow = -1;
    const QByteArray* m_map = nullptr;
    // Cached per half (index 0 for column 0, 1 for 1040).
    std::optional<bool> m_gridKey[2];
    Lines m_grid[2];
    std::optional<std::pair<int, bool>> m_outlineKey;
    std::vector<OutlineLine> m_outlineLines;
    std::optional<std::pair<int, bool>> m_outlineRunKey[2];
    std::vector<PictureRun> m_outlines[2];
};

} // namespace polar
