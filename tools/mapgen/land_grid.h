#pragma once
// The fine land grid every raster product is sampled from: whole arc minutes,
// rows from the north, columns from 180 W, one code a cell (0 ocean, 1 land,
// 2 lake).
//
// Thread: read-only after construction.

#include <cstdint>
#include <vector>

namespace mapgen {

enum : std::uint8_t { kOcean = 0, kLand = 1, kLake = 2 };

class LandGrid {
public:
    LandGrid(std::vector<std::uint8_t> cells, int minutesPerCell);

    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    double cellsPerDegree() const { return 60.0 / m_minutesPerCell; }

    std::uint8_t at(int column, int row) const;
    std::uint8_t sample(double latDeg, double lonEastDeg) const;
    bool isLand(double latDeg, double lonEastDeg) const {
        return sample(latDeg, lonEastDeg) == kLand;
    }

    // Share of each code in a latitude/longitude box (longitudes may wrap).
    struct Shares {
        double land = 0.0;
        double lake = 0.0;
        double ocean = 0.0;
    };
    Shares shares(double north, double south, double west, double east) const;

private:
    std::vector<std::uint8_t> m_cells;
    int m_minutesPerCell;
    int m_columns;
    int m_rows;
};

} // namespace mapgen
