// The three maps of a Meteosat sector must agree, or outlines drawn over a
// picture would sit beside its coasts: the D2 land mask, the boundary segments
// placed as the views place them, and the outline map projected through the same
// view.

#include "boundary_map.h"
#include "data_files.h"
#include "orl_mask.h"
#include "outline_map.h"
#include "sat_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>

using namespace mapgen;

namespace {

// The tests below treat columns from 800 up to kW as lying outside the Earth picture, and clear
// them from every raster built from lines.
constexpr int kW = kMaskWidth;
constexpr int kH = kMaskHeight;
// A distance of up to two pixels still counts as agreeing, so lines drawn one or two pixels apart
// from the coast pass.
constexpr int kTolerancePixels = 2;

using Raster = std::vector<bool>;

// Points off the raster are dropped, so a line can be drawn with one or both ends outside it.
void plot(Raster& r, int x, int y) {
    if (x >= 0 && x < kW && y >= 0 && y < kH)
        r[static_cast<std::size_t>(y) * kW + x] = true;
}

// Integer Bresenham line. The loop stops at the far end, or after 4 * (kW + kH) steps, whichever
// comes first.
void drawLine(Raster& r, int x0, int y0, int x1, int y1) {
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (int steps = 0; steps < 4 * (kW + kH); ++steps) {
        plot(r, x0, y0);
        if (x0 == x1 && y0 == y1)
            break;
        // Comparing twice the error with dy and with dx chooses an x step, a y step or both (a
        // diagonal step).
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// Chessboard distance of every pixel to the nearest set pixel.
std::vector<int> distanceTo(const Raster& r) {
    // Breadth-first search starting from every set pixel at once. Each move to any of the eight
    // neighbours costs one, so a pixel two columns and one row away from the nearest set pixel
    // gets 2. If no pixel is set, every distance stays at the int maximum.
    std::vector<int> d(r.size(), std::numeric_limits<int>::max());
    std::deque<std::size_t> queue;
    for (std::size_t i = 0; i < r.size(); ++i) {
        if (r[i]) {
            d[i] = 0;
            queue.push_back(i);
        }
    }
    while (!queue.empty()) {
        const std::size_t i = queue.front();
        queue.pop_front();
        const int x = static_cast<int>(i % kW);
        const int y = static_cast<int>(i / kW);
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx;
                const int ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= kW || ny >= kH)
                    continue;
                const std::size_t n = static_cast<std::size_t>(ny) * kW + nx;
                // Only pixels already reached are queued, so d[i] is finite here and adding 1
                // cannot overflow.
                if (d[n] > d[i] + 1) {
                    d[n] = d[i] + 1;
                    queue.push_back(n);
                }
            }
        }
    }
    return d;
}

// Share of the set pixels of a that lie within the tolerance of a set pixel of b.
double shareNear(const Raster& a, const Raster& b) {
    // The distances depend only on b, so they are computed once and then looked up for each set
    // pixel of a.
    const auto d = distanceTo(b);
    int total = 0;
    int near = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!a[i])
            continue;
        ++total;
        near += d[i] <= kTolerancePixels ? 1 : 0;
    }
    // An empty a gives 0, which fails the share checks instead of passing them.
    return total ? static_cast<double>(near) / total : 0.0;
}

int count(const Raster& r) {
    return static_cast<int>(std::count(r.begin(), r.end(), true));
}

class MapAgreement : public ::testing::Test {
protected:
    // Builds four rasters of the D2 picture in a fixed order: the coast of the land mask, the
    // outline coasts, all outlines, and the placed boundary segments. A failed ASSERT here skips
    // the test body.
    void SetUp() override {
        const auto view = satviews::projectionForPicture(satviews::GeoFamily::Meteosat, "D2");
        ASSERT_TRUE(view);
        const auto runs = test::readData(QStringLiteral("D2X.ORL"));
        ASSERT_FALSE(runs.empty());
        const auto mask = OrlMask::decode(runs).mask;

        // Coast pixels of the mask: land beside sea, on the Earth's disc.
        m_maskCoast.assign(kW * kH, false);
        // The first and last rows and columns are skipped, so all four neighbours read below stay
        // inside the mask.
        for (int y = 1; y + 1 < kH; ++y) {
            for (int x = 1; x + 1 < 800; ++x) {
                if (!mask.at(x, y))
                    continue;
                const bool shore = !mask.at(x + 1, y) || !mask.at(x - 1, y) || !mask.at(x, y + 1) ||
                                   !mask.at(x, y - 1);
                // A pixel counts as coast only if all four neighbours map back to the Earth. This
                // drops land at the edge of the disc, where the pixel beside it is space and not
                // sea.
                if (shore && view->fromPicture({x + 1.0, y + 0.0}) &&
                    view->fromPicture({x - 1.0, y + 0.0}) &&
                    view->fromPicture({x + 0.0, y - 1.0}) && view->fromPicture({x + 0.0, y + 1.0}))
                    plot(m_maskCoast, x, y);
            }
        }

        // The outline map, every detail, projected through the view.
        const auto outlines = decodeOutlineMap(test::readData(QStringLiteral("MAPDATA.MAP")));
        ASSERT_TRUE(outlines);
        m_outlineCoast.assign(kW * kH, false);
        m_outlineAll.assign(kW * kH, false);
        for (const auto& line : *outlines) {
            std::optional<satviews::PicturePoint> previous;
            for (const auto& p : line.points) {
                // The outline map stores positions in minutes; the view takes degrees.
                const auto here = view->toPicture({p.latMinutes / 60.0, p.lonMinutes / 60.0});
                // A jump of 400 or more columns between two points is taken as a wrap across the
                // picture and is not drawn.
                if (here && previous && std::abs(here->column - previous->column) < 400) {
                    const int x0 = static_cast<int>(std::lround(previous->column));
                    const int y0 = static_cast<int>(std::lround(previous->row));
                    const int x1 = static_cast<int>(std::lround(here->column));
                    const int y1 = static_cast<int>(std::lround(here->row));
                    // A segment is skipped only when its bounding box misses the Earth columns or
                    // the rows altogether; drawLine clips the rest.
                    if (std::max(x0, x1) >= 0 && std::min(x0, x1) < 800 && std::max(y0, y1) >= 0 &&
                        std::min(y0, y1) < kH) {
                        drawLine(m_outlineAll, x0, y0, x1, y1);
                        // Only types that alwaysDrawnType accepts go into the coast raster; every
                        // type goes into m_outlineAll.
                        if (alwaysDrawnType(line.type))
                            drawLine(m_outlineCoast, x0, y0, x1, y1);
                    }
                }
                // This is stored even when the point is off the view, so the next point starts a
                // new piece of line rather than joining across the gap.
                previous = here;
            }
        }
        // Keep to the Earth columns.
        for (int y = 0; y < kH; ++y)
            for (int x = 800; x < kW; ++x)
                m_outlineCoast[y * kW + x] = m_outlineAll[y * kW + x] = false;

        // The boundary segments placed as the D2 view places them.
        const auto segments = decodeBoundaryMap(test::readData(QStringLiteral("METEOSAT.MAP")));
        ASSERT_FALSE(segments.empty());
        const auto frame = boundaryFrameForPicture("D2");
        m_boundary.assign(kW * kH, false);
        for (const auto& s : segments) {
            const auto a = placeBoundaryPoint(*frame, s.xa, s.ya);
            const auto b = placeBoundaryPoint(*frame, s.xb, s.yb);
            // A segment is drawn when at least one end lies in the Earth columns; pixels beyond
            // 800 are cleared afterwards.
            const bool inside = (a.x >= 0 && a.x < 800 && a.y >= 0 && a.y < kH) ||
                                (b.x >= 0 && b.x < 800 && b.y >= 0 && b.y < kH);
            if (inside)
                drawLine(m_boundary, a.x, a.y, b.x, b.y);
        }
        for (int y = 0; y < kH; ++y)
            for (int x = 800; x < kW; ++x)
                m_boundary[y * kW + x] = false;
    }

    // Every raster has kW * kH pixels in rows, with index y * kW + x.
    Raster m_maskCoast;
    Raster m_outlineCoast;
    Raster m_outlineAll;
    Raster m_boundary;
};

TEST_F(MapAgreement, OutlineCoastsLieOnTheMaskCoast) {
    // The floors of 5000 pixels stop a nearly empty raster from passing the share checks
    // trivially.
    ASSERT_GT(count(m_maskCoast), 5000);
    ASSERT_GT(count(m_outlineCoast), 5000);
    // The share is checked both ways: outlines far from any mask coast lower the first value, and
    // mask coasts with no outline nearby lower the second.
    const double outlineOnMask = shareNear(m_outlineCoast, m_maskCoast);
    const double maskOnOutline = shareNear(m_maskCoast, m_outlineCoast);
    // The shares are recorded in the test report as well as printed, so they can be read even when
    // the test passes.
    RecordProperty("outline_on_mask", std::to_string(outlineOnMask));
    RecordProperty("mask_on_outline", std::to_string(maskOnOutline));
    std::printf("outline coast near mask coast %.4f, mask coast near outline %.4f\n", outlineOnMask,
                maskOnOutline);
    EXPECT_GT(outlineOnMask, 0.95);
    EXPECT_GT(maskOnOutline, 0.95);
}

TEST_F(MapAgreement, BoundarySegmentsFollowTheOutlineMapAndTheMask) {
    ASSERT_GT(count(m_boundary), 5000);
    // The boundary is compared with all outlines, borders included; outlineOnBoundary is only
    // printed, not checked.
    const double boundaryOnOutline = shareNear(m_boundary, m_outlineAll);
    const double maskOnBoundary = shareNear(m_maskCoast, m_boundary);
    const double outlineOnBoundary = shareNear(m_outlineCoast, m_boundary);
    std::printf("boundary near outline %.4f, mask coast near boundary %.4f, outline coast near "
                "boundary %.4f\n",
                boundaryOnOutline, maskOnBoundary, outlineOnBoundary);
    EXPECT_GT(boundaryOnOutline, 0.97);
    // The boundary map leaves out islands and lakes a sector cannot show.
    EXPECT_GT(maskOnBoundary, 0.75);
}

} // namespace
