/*
 * Holds the grid frame and table of one picture and turns them into line runs and labels in
 * picture coordinates. These are cached per half (column 0 or 1040) and keyed by the options they
 * depend on. setGrid drops the caches only when its inputs differ, and clear and setOutlineMap
 * drop them as well. setGrid must come before paint, because until then ready() is false and paint
 * draws nothing. paint strokes the cached runs through the caller's transform, clips each half to
 * its drawing range and its held rows, and places the labels, skipping any label that would
 * overlap an earlier one.
 */
#include "grid_painter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>

namespace polar {

void GridOverlay::setGrid(const GridFrame& frame, const GridTable& table, int satelliteType,
                          bool ascending, int gridX, int gridY, int labelRow) {
    const ScanGeometry* scan = scanGeometryOf(satelliteType);
    // The picture height is updated before the sameness check, so it changes even when everything
    // else is kept.
    m_pictureRows = geometryOf(satelliteType).height;
    // Sameness is judged from the frame's P0, Cx.x and Tn together with the scan and the settings;
    // when all of them match, nothing is replaced or recomputed.
    const bool same = m_frame.calculated && frame.calculated && scan == m_scan &&
                      ascending == m_ascending && gridX == m_gridX && gridY == m_gridY &&
                      labelRow == m_labelRow && frame.P0.x == m_frame.P0.x &&
                      frame.P0.y == m_frame.P0.y && frame.P0.z == m_frame.P0.z &&
                      frame.Cx.x == m_frame.Cx.x && frame.Tn == m_frame.Tn;
    if (same)
        return;
    m_frame = frame;
    m_table = table;
    m_scan = scan;
    m_ascending = ascending;
    m_gridX = gridX;
    m_gridY = gridY;
    m_labelRow = labelRow;
    // Clearing the keys makes the next gridLines or outlineLines call recompute for each half; the
    // outline lines already read stay, because they depend only on the map, the detail and the
    // boundaries.
    for (int k = 0; k < 2; ++k) {
        m_gridKey[k].reset();
        m_outlineRunKey[k].reset();
    }
}

void GridOverlay::clear() {
    // An empty frame and a null scan make ready() false, so paint draws nothing until setGrid is
    // called again.
    m_frame = GridFrame{};
    m_scan = nullptr;
    for (int k = 0; k < 2; ++k) {
        m_gridKey[k].reset();
        m_outlineRunKey[k].reset();
    }
}

OverlayRequest GridOverlay::request(int half) const {
    OverlayRequest r;
    r.scan = m_scan;
    r.ascending = m_ascending;
    r.half = half;
    r.gridX = m_gridX;
    r.gridY = m_gridY;
    return r;
}

const GridOverlay::Lines& GridOverlay::gridLines(int half, bool oneDegree) {
    // Any positive half uses slot 1; zero and below use slot 0.
    const int k = half > 0 ? 1 : 0;
    // An empty key never equals a bool, so the first call after a reset always computes.
    if (m_gridKey[k] != oneDegree) {
        const OverlayRequest rq = request(half);
        m_grid[k].grid = oneDegree ? oneDegreeRuns(m_frame, rq) : gridRuns(m_table, rq);
        // The labels name the 5-degree lines in both cases.
        m_grid[k].labels = gridLabels(m_table, rq, m_labelRow);
        m_gridKey[k] = oneDegree;
    }
    return m_grid[k];
}

const std::vector<PictureRun>& GridOverlay::outlineLines(int half, int detail, bool boundaries) {
    const int k = half > 0 ? 1 : 0;
    const std::pair key{detail, boundaries};
    // The outlines are read from the map again only when detail or boundaries change; with no map
    // the list is empty. This also invalidates the runs of both halves, which are then projected
    // per half on demand.
    if (m_outlineKey != key) {
        m_outlineLines =
            m_map ? readOutlines(*m_map, detail, boundaries) : std::vector<OutlineLine>{};
        m_outlineKey = key;
        m_outlineRunKey[0].reset();
        m_outlineRunKey[1].reset();
    }
    if (m_outlineRunKey[k] != key) {
        m_outlines[k] = outlineRuns(m_frame, m_outlineLines, request(half));
        m_outlineRunKey[k] = key;
    }
    return m_outlines[k];
}

namespace {

void strokeRuns(QPainter& painter, const std::vector<PictureRun>& runs, const QTransform& t) {
    for (const PictureRun& run : runs) {
        QPolygonF poly;
        poly.reserve(static_cast<qsizetype>(run.size()));
        for (const PictureXY& p : run)
            poly << t.map(QPointF(p.x + 0.5, p.row + 0.5));
        painter.drawPolyline(poly);
    }
}

} // namespace

void GridOverlay::paint(QPainter& painter, const QTransform& t, const GridOverlayOptions& o,
                        const std::vector<int>& halves) {
    if (!ready())
        return;
    // A scale of zero or below counts as 1.
    const double k = o.scale > 0.0 ? o.scale : 1.0;
    auto penOf = [k](const QColor& colour) {
        // Cosmetic pens keep their width in device units under any transform: at scale 3 a pen is
        // 3 wide, and it is never thinner than 1.
        QPen pen(colour, std::max(1.0, k));
        pen.setCosmetic(true);
        return pen;
    };
    for (int half : halves) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        const auto [first, last] = drawRange(*m_scan, m_ascending);
        // When held rows are set (last >= first), only those rows are clipped in, so rows 100 to
        // 299 give a clip 200 rows high starting at row 100; the default last of -1 falls back to
        // all m_pictureRows rows from row 0.
        const int topRow = m_lastHeldRow >= m_firstHeldRow ? m_firstHeldRow : 0;
        const int rows =
            m_lastHeldRow >= m_firstHeldRow ? m_lastHeldRow - m_firstHeldRow + 1 : m_pictureRows;
        const QRectF range(half + first, topRow, last - first + 1, rows);
        // The half shifts the scan's drawing columns, and intersecting the clip keeps any clip the
        // caller already set.
        painter.setClipRect(t.mapRect(range), Qt::IntersectClip);
        if (o.outlines) {
            painter.setPen(penOf(o.outlineColour));
            strokeRuns(painter, outlineLines(half, o.detailLevel, o.boundaries), t);
        }
        if (o.grid) {
            const QPen pen = penOf(o.gridColour);
            painter.setPen(pen);
            const Lines& lines = gridLines(half, o.oneDegree);
            strokeRuns(painter, lines.grid, t);
            if (o.labels) {
                QFont font = painter.font();
                font.setPixelSize(std::max(1, static_cast<int>(9 * k)));
                painter.setFont(font);
                const QFontMetricsF metrics(font, painter.device());
                const double h = 9 * k;
                // Labels closer than their own width would print over each
                // other: the first of such a pair is kept, the next left out.
                std::vector<QRectF> placed;
                for (const GridLabel& label : lines.labels) {
                    const QPointF at = t.map(QPointF(label.at.x + 0.5, label.at.row + 0.5));
                    // A box is at least 25 scaled units wide; otherwise it is the text width plus
                    // 4 units of margin.
                    const double w =
                        std::max(25 * k, metrics.horizontalAdvance(label.text) + 4 * k);
                    // Parallels end at the right edge, meridians sit on the bottom.
                    const QRectF box = label.parallel ? QRectF(at.x() - w, at.y() - h / 2, w, h)
                                                      : QRectF(at.x() - w / 2, at.y() - h, w, h);
                    if (std::any_of(placed.begin(), placed.end(),
                                    [&box](const QRectF& other) { return other.intersects(box); }))
                        continue;
                    placed.push_back(box);
                    painter.fillRect(box, Qt::white);
                    painter.setPen(Qt::black);
                    painter.drawText(box, Qt::AlignCenter, label.text);
                    // The grid pen is set back after the label text has been drawn in black.
                    painter.setPen(pen);
                }
            }
        }
        if (o.marker) {
            const auto p = projectPoint(m_frame, o.marker->latitudeDeg, o.marker->westLongitudeDeg,
                                        m_gridX, m_gridY);
            // The marker is drawn only when projectPoint yields a point for the ground location.
            if (p) {
                const PictureXY xy = toPicture(*m_scan, m_ascending, half, *p);
                const QPointF c = t.map(QPointF(xy.x + 0.5, xy.row + 0.5));
                painter.setPen(penOf(o.markerColour));
                // The two strokes, from (-6,-6) to (7,7) and from (-6,6) to (7,-7), scaled by k,
                // cross at the marker's pixel centre.
                painter.drawLine(c + QPointF(-6, -6) * k, c + QPointF(7, 7) * k);
                painter.drawLine(c + QPointF(-6, 6) * k, c + QPointF(7, -7) * k);
            }
        }
        // Restoring undoes this half's clip, pen and font before the next half is painted.
        painter.restore();
    }
}

} // namespace polar
