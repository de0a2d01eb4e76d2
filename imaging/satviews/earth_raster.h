#pragma once
// The Earth the simulator paints: surface type on a fine global grid and a
// climatological surface temperature on a coarse one.
//
// File EARTH.RAS (little-endian; written by mapgen from the shoreline data):
//
//   offset  size  field
//   0       8     "KELEARTH"
//   8       2     version, 1
//   10      2     surface grid columns C (7200: 1/20 degree)
//   12      2     surface grid rows R (3600)
//   14      2     temperature grid columns c (720: 1/2 degree)
//   16      2     temperature grid rows r (360)
//   18      4     length n of the surface block
//   22      n     surface block, zlib (qCompress) of C * R two-bit codes, four to
//                 a byte, the first cell in the top bits: 0 sea, 1 land, 2 lake,
//                 3 land ice
//   22+n    4     length m of the temperature block
//   26+n    m     temperature block, zlib (qCompress) of c * r bytes of annual mean
//                 (kelvin = 180 + byte / 2) followed by c * r signed bytes of the
//                 seasonal half range (kelvin = byte / 4; positive when the warm
//                 season is the northern summer)
//
// Both grids run row by row from the north pole southwards and, within a row,
// from 180 W eastwards; a cell's value holds at its centre. The surface
// temperature on day d of the year is mean + halfRange * cos(2 pi (d - 200) /
// 365.25), interpolated bilinearly between cell centres; it ignores the day's
// cycle, which the renderer adds for the local time.
//
// Thread: a loaded raster is read-only and may be shared.

#include "geo_projection.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace satviews {

enum class Surface : std::uint8_t { Sea = 0, Land = 1, Lake = 2, Ice = 3 };

class EarthRaster {
public:
    EarthRaster(int surfaceColumns, int surfaceRows, int temperatureColumns, int temperatureRows);

    static std::optional<EarthRaster> load(const QString& path);
    static std::optional<EarthRaster> decode(std::span<const std::uint8_t> bytes);
    std::vector<std::uint8_t> encode() const;

    int surfaceColumns() const { return m_surfaceColumns; }
    int surfaceRows() const { return m_surfaceRows; }
    int temperatureColumns() const { return m_temperatureColumns; }
    int temperatureRows() const { return m_temperatureRows; }

    Surface surfaceAt(int column, int row) const;
    void setSurfaceAt(int column, int row, Surface surface);
    Surface surface(LatLon point) const;

    double meanTemperatureAt(int column, int row) const;
    double halfRangeAt(int column, int row) const;
    // Stored to the file's resolution (0.5 K and 0.25 K) and range.
    void setTemperatureAt(int column, int row, double meanK, double halfRangeK);
    double surfaceTemperatureK(LatLon point, int dayOfYear) const;

private:
    int m_surfaceColumns;
    int m_surfaceRows;
    int m_temperatureColumns;
    int m_temperatureRows;
    std::vector<std::uint8_t> m_surface;  // one code per cell
    std::vector<std::uint8_t> m_mean;     // kelvin = 180 + value / 2
    std::vector<std::int8_t> m_halfRange; // kelvin = value / 4
};

} // namespace satviews
