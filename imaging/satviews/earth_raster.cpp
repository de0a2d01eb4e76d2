/*
 * Holds the surface-type and temperature grids of EARTH.RAS in memory and converts them to and
 * from the file. decode checks the header, then unpacks the length-prefixed surface block and then
 * the temperature block, in that order. It returns nothing at the first failure, never a partial
 * raster. Grid readers clamp out-of-range cells to the nearest edge, while setters ignore them.
 * surfaceTemperatureK combines the two temperature planes with a seasonal cosine and interpolates
 * between cell centres.
 */
#include "earth_raster.h"

#include "platform/byte_io.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace satviews {

namespace {

// The literal has a terminating null. Only its first 8 bytes are written and compared.
constexpr char kMagic[] = "KELEARTH";
constexpr std::uint16_t kVersion = 1;
// Caps each header dimension so a malformed header cannot ask for an unbounded allocation.
constexpr int kMaxDimension = 20000;
// The seasonal factor is +1 on this day and about -1 half a year away, near day 17.
constexpr int kWarmestDay = 200;

// Out-of-range values clamp to the edge cells. For example, 360 with 20 cells per unit gives 7200,
// which becomes 7199 on a 7200-cell grid.
int cellIndex(double value, double cellsPerUnit, int count) {
    return std::clamp(static_cast<int>(std::floor(value * cellsPerUnit)), 0, count - 1);
}

// Returns an empty array when the length is unreadable or exceeds the remaining bytes, or when
// qUncompress fails. Every grid has at least one cell, so the caller's size check then rejects it.
QByteArray unpackBlock(platform::ByteReader& reader) {
    const std::uint32_t size = reader.readU32le();
    if (!reader.ok() || size > reader.remaining())
        return {};
    QByteArray packed(static_cast<qsizetype>(size), '\0');
    reader.readBytes(
        std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(packed.data()), packed.size()));
    return qUncompress(packed);
}

// Level 9 is the strongest zlib setting. qCompress output carries the length header that
// qUncompress expects in unpackBlock.
void packBlock(platform::ByteWriter& writer, const QByteArray& raw) {
    const QByteArray packed = qCompress(raw, 9);
    writer.writeU32le(static_cast<std::uint32_t>(packed.size()));
    writer.writeBytes(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(packed.constData()), packed.size()));
}

} // namespace

// Every cell starts at zero: Sea, a mean of 180 K and no seasonal range.
EarthRaster::EarthRaster(int surfaceColumns, int surfaceRows, int temperatureColumns,
                         int temperatureRows)
    : m_surfaceColumns(surfaceColumns), m_surfaceRows(surfaceRows),
      m_temperatureColumns(temperatureColumns), m_temperatureRows(temperatureRows),
      m_surface(static_cast<std::size_t>(surfaceColumns) * surfaceRows, 0),
      m_mean(static_cast<std::size_t>(temperatureColumns) * temperatureRows, 0),
      m_halfRange(static_cast<std::size_t>(temperatureColumns) * temperatureRows, 0) {}

// An unreadable file gives nullopt, just as malformed contents do.
std::optional<EarthRaster> EarthRaster::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    return decode(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size()));
}

std::optional<EarthRaster> EarthRaster::decode(std::span<const std::uint8_t> bytes) {
    platform::ByteReader reader(bytes);
    std::uint8_t magic[8] = {};
    if (!reader.readBytes(magic) || std::memcmp(magic, kMagic, 8) != 0)
        return std::nullopt;
    const int version = reader.readU16le();
    const int sc = reader.readU16le();
    const int sr = reader.readU16le();
    const int tc = reader.readU16le();
    const int tr = reader.readU16le();
    // The reader's state is checked once after all five fields, so a truncated header fails here.
    if (!reader.ok() || version != kVersion || sc < 1 || sr < 1 || tc < 1 || tr < 1 ||
        sc > kMaxDimension || sr > kMaxDimension || tc > kMaxDimension || tr > kMaxDimension)
        return std::nullopt;

    EarthRaster raster(sc, sr, tc, tr);
    const QByteArray surface = unpackBlock(reader);
    const std::size_t cells = raster.m_surface.size();
    // Four codes per byte, rounded up: 7200 x 3600 cells need 6,480,000 bytes, and 5 cells would
    // need 2.
    if (static_cast<std::size_t>(surface.size()) != (cells + 3) / 4)
        return std::nullopt;
    for (std::size_t i = 0; i < cells; ++i) {
        const auto byte = static_cast<std::uint8_t>(surface[static_cast<qsizetype>(i / 4)]);
        // Cell i%4 == 0 takes bits 7-6 and cell i%4 == 3 takes bits 1-0.
        raster.m_surface[i] = (byte >> (6 - 2 * (i % 4))) & 3;
    }
    const QByteArray temperature = unpackBlock(reader);
    const std::size_t tcells = raster.m_mean.size();
    // The block holds two planes of tcells bytes each: the means first, then the half ranges.
    if (static_cast<std::size_t>(temperature.size()) != 2 * tcells)
        return std::nullopt;
    for (std::size_t i = 0; i < tcells; ++i) {
        raster.m_mean[i] = static_cast<std::uint8_t>(temperature[static_cast<qsizetype>(i)]);
        // Cast through int8 so bytes 128..255 read as negative half ranges.
        raster.m_halfRange[i] =
            static_cast<std::int8_t>(temperature[static_cast<qsizetype>(tcells + i)]);
    }
    return raster;
}

std::vector<std::uint8_t> EarthRaster::encode() const {
    platform::ByteWriter writer;
    writer.writeBytes(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(kMagic), 8));
    writer.writeU16le(kVersion);
    writer.writeU16le(static_cast<std::uint16_t>(m_surfaceColumns));
    writer.writeU16le(static_cast<std::uint16_t>(m_surfaceRows));
    writer.writeU16le(static_cast<std::uint16_t>(m_temperatureColumns));
    writer.writeU16le(static_cast<std::uint16_t>(m_temperatureRows));

    // Zero-initialised, because each code is OR-ed into its byte.
    QByteArray surface(static_cast<qsizetype>((m_surface.size() + 3) / 4), '\0');
    for (std::size_t i = 0; i < m_surface.size(); ++i) {
        auto& byte = surface[static_cast<qsizetype>(i / 4)];
        // Masking with 3 keeps a stray code from spilling into a neighbour's bits.
        byte = static_cast<char>(static_cast<std::uint8_t>(byte) |
                                 ((m_surface[i] & 3) << (6 - 2 * (i % 4))));
    }
    packBlock(writer, surface);

    QByteArray temperature(static_cast<qsizetype>(2 * m_mean.size()), '\0');
    for (std::size_t i = 0; i < m_mean.size(); ++i) {
        temperature[static_cast<qsizetype>(i)] = static_cast<char>(m_mean[i]);
        temperature[static_cast<qsizetype>(m_mean.size() + i)] = static_cast<char>(m_halfRange[i]);
    }
    packBlock(writer, temperature);
    return writer.take();
}

Surface EarthRaster::surfaceAt(int column, int row) const {
    column = std::clamp(column, 0, m_surfaceColumns - 1);
    row = std::clamp(row, 0, m_surfaceRows - 1);
    return static_cast<Surface>(
        m_surface[static_cast<std::size_t>(row) * m_surfaceColumns + column]);
}

void EarthRaster::setSurfaceAt(int column, int row, Surface surface) {
    if (column < 0 || row < 0 || column >= m_surfaceColumns || row >= m_surfaceRows)
        return;
    m_surface[static_cast<std::size_t>(row) * m_surfaceColumns + column] =
        static_cast<std::uint8_t>(surface);
}

// Shifting by 180 makes column 0 start at 180 W. fmod keeps the sign, hence the fix for negatives.
// Latitude 90 gives row 0; latitude -90 gives R, which clamps to R - 1.
Surface EarthRaster::surface(LatLon point) const {
    double lon = std::fmod(point.lonEastDeg + 180.0, 360.0);
    if (lon < 0.0)
        lon += 360.0;
    const int column = cellIndex(lon, m_surfaceColumns / 360.0, m_surfaceColumns);
    const int row = cellIndex(90.0 - point.latDeg, m_surfaceRows / 180.0, m_surfaceRows);
    return surfaceAt(column, row);
}

double EarthRaster::meanTemperatureAt(int column, int row) const {
    column = std::clamp(column, 0, m_temperatureColumns - 1);
    row = std::clamp(row, 0, m_temperatureRows - 1);
    // Byte 0 is 180 K and byte 255 is 307.5 K.
    return 180.0 + m_mean[static_cast<std::size_t>(row) * m_temperatureColumns + column] / 2.0;
}

double EarthRaster::halfRangeAt(int column, int row) const {
    column = std::clamp(column, 0, m_temperatureColumns - 1);
    row = std::clamp(row, 0, m_temperatureRows - 1);
    // Signed bytes span -32 K to +31.75 K.
    return m_halfRange[static_cast<std::size_t>(row) * m_temperatureColumns + column] / 4.0;
}

void EarthRaster::setTemperatureAt(int column, int row, double meanK, double halfRangeK) {
    if (column < 0 || row < 0 || column >= m_temperatureColumns || row >= m_temperatureRows)
        return;
    const std::size_t i = static_cast<std::size_t>(row) * m_temperatureColumns + column;
    // For example, 288.3 K gives round(216.6) = 217, which reads back as 288.5 K. Values below 180
    // K or above 307.5 K are pinned to the ends.
    m_mean[i] = static_cast<std::uint8_t>(std::clamp(std::lround((meanK - 180.0) * 2.0), 0L, 255L));
    m_halfRange[i] =
        static_cast<std::int8_t>(std::clamp(std::lround(halfRangeK * 4.0), -128L, 127L));
}

double EarthRaster::surfaceTemperatureK(LatLon point, int dayOfYear) const {
    // Bilinear between cell centres; longitude wraps, latitude holds at the edge
    // rows.
    const double x = (point.lonEastDeg + 180.0) * m_temperatureColumns / 360.0 - 0.5;
    const double y = (90.0 - point.latDeg) * m_temperatureRows / 180.0 - 0.5;
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const double fx = x - x0;
    const double fy = y - y0;
    const double season = std::cos(2.0 * std::numbers::pi * (dayOfYear - kWarmestDay) / 365.25);
    const auto at = [&](int cx, int cy) {
        // Only the column wraps, so x0 = -1 becomes the last column; rows beyond the edge are
        // clamped by meanTemperatureAt.
        cx = ((cx % m_temperatureColumns) + m_temperatureColumns) % m_temperatureColumns;
        return meanTemperatureAt(cx, cy) + halfRangeAt(cx, cy) * season;
    };
    // Weights the four surrounding centres by the fractional distances fx and fy.
    return (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x0 + 1, y0)) +
           fy * ((1 - fx) * at(x0, y0 + 1) + fx * at(x0 + 1, y0 + 1));
}

} // namespace satviews
