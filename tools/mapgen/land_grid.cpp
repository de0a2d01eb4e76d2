/*
 * Wraps a grid of ocean, land and lake codes and answers lookups by cell, by latitude and
 * longitude, and as shares over a box. Every lookup goes through at(), which wraps columns round
 * the globe and clamps rows at the poles.
 */
#include "land_grid.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace mapgen {

LandGrid::LandGrid(std::vector<std::uint8_t> cells, int minutesPerCell)
    : m_cells(std::move(cells)), m_minutesPerCell(minutesPerCell),
      m_columns(360 * 60 / minutesPerCell), m_rows(180 * 60 / minutesPerCell) {
    // A cell vector of the wrong size is cut or padded with ocean; at 1 minute a cell the grid is
    // 21600 by 10800.
    m_cells.resize(static_cast<std::size_t>(m_columns) * m_rows, kOcean);
}

std::uint8_t LandGrid::at(int column, int row) const {
    // The double modulo maps negative columns into range: column -1 becomes 21599 on a 1-minute
    // grid.
    column = ((column % m_columns) + m_columns) % m_columns;
    row = std::clamp(row, 0, m_rows - 1);
    return m_cells[static_cast<std::size_t>(row) * m_columns + column];
}

std::uint8_t LandGrid::sample(double latDeg, double lonEastDeg) const {
    const double k = cellsPerDegree();
    return at(static_cast<int>(std::floor((lonEastDeg + 180.0) * k)),
              static_cast<int>(std::floor((90.0 - latDeg) * k)));
}

LandGrid::Shares LandGrid::shares(double north, double south, double west, double east) const {
    const double k = cellsPerDegree();
    const int r0 = static_cast<int>(std::floor((90.0 - north) * k));
    // The max keeps at least one row when north and south fall in the same cell.
    const int r1 = std::max(r0, static_cast<int>(std::ceil((90.0 - south) * k)) - 1);
    const int c0 = static_cast<int>(std::floor((west + 180.0) * k));
    int c1 = static_cast<int>(std::ceil((east + 180.0) * k)) - 1;
    // A box across the date line gives east before west: west 170, east -170 at 60 cells a degree
    // give columns 21000 to 599, and 599 becomes 22199, which at() wraps.
    if (c1 < c0)
        c1 += m_columns;
    Shares s;
    double total = 0.0;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            switch (at(c, r)) {
            case kLand:
                s.land += 1.0;
                break;
            case kLake:
                s.lake += 1.0;
                break;
            default:
                s.ocean += 1.0;
            }
            total += 1.0;
        }
    }
    if (total > 0.0) {
        s.land /= total;
        s.lake /= total;
        s.ocean /= total;
    }
    return s;
}

} // namespace mapgen
