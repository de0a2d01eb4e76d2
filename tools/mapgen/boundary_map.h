#pragma once
// The boundary map METEOSAT.MAP drawn over Meteosat pictures: 8-byte records of
// four little-endian signed 16-bit map coordinates (xa, ya, xb, yb), one line
// segment each, read up to a table of 2800. Map coordinates are the scan angles
// of satviews (x west, y north, 6400 at the limb); a picture places them with the
// integer arithmetic below, which the views use.
//
// Thread: value types.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace mapgen {

constexpr int kMaxBoundarySegments = 2800;

struct BoundarySegment {
    std::int16_t xa = 0;
    std::int16_t ya = 0;
    std::int16_t xb = 0;
    std::int16_t yb = 0;
};

std::vector<std::uint8_t> encodeBoundaryMap(const std::vector<BoundarySegment>& segments);
// Whole records only, at most 2800.
std::vector<BoundarySegment> decodeBoundaryMap(std::span<const std::uint8_t> bytes);

// How a picture name places the map: the whole disc, a 2500-pixel sector with an
// origin, or a 5000-pixel European sector with an origin.
struct BoundaryFrame {
    enum class Scale { Disc, Sector, Europe } scale = Scale::Sector;
    int originX = 0;
    int originY = 0;
};

// Empty when the name shows no boundaries (CTH, L and G names, unknown codes).
std::optional<BoundaryFrame> boundaryFrameForPicture(std::string_view name);

struct BoundaryPixel {
    int x = 0;
    int y = 0;
};

// Picture position of a map point, integer divisions truncating towards zero.
BoundaryPixel placeBoundaryPoint(const BoundaryFrame& frame, int mapX, int mapY);

} // namespace mapgen
