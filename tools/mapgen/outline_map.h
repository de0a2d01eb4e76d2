#pragma once
// The outline map MAPDATA.MAP that polar pictures are drawn over: a flat string
// of little-endian signed 16-bit values. The first value is a line type; then come
// points of three values each (latitude and longitude in minutes of arc, north and
// east positive, and a code). A code below 10 is the point's detail level and the
// line goes on; a code of 10 or more ends the line at this point and is the type
// of the next line. Coastlines and lake shores (types 1000-1999) are always drawn,
// national borders (2000-2999) on request. A point is drawn at "Low" detail when
// its level is 4 or more, at "Medium" from 3 and at "High" from 2; a line's first
// and last points are always drawn.
//
// Thread: value types.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace mapgen {

constexpr int kCoastlineType = 1001;
constexpr int kLakeShoreType = 1002;
constexpr int kLakeIslandType = 1003;
constexpr int kPondType = 1004;
constexpr int kBorderType = 2001;
// The code that ends the last line; no line follows it.
constexpr int kEndOfMapType = 9999;

constexpr int kLowestLevel = 2;
constexpr int kHighestLevel = 9;

struct OutlinePoint {
    std::int16_t latMinutes = 0;
    std::int16_t lonMinutes = 0;
    // Detail level 0..9 of an inner point; the first and last points of a line
    // are always drawn whatever they hold.
    int level = kHighestLevel;
};

struct OutlineLine {
    int type = kCoastlineType;
    std::vector<OutlinePoint> points; // at least two
};

// Lines of fewer than two points are left out.
std::vector<std::uint8_t> encodeOutlineMap(const std::vector<OutlineLine>& lines);

// Reads the map as the polar views do. The last point of each line is returned
// with level 10 or more (the code it carried). Empty when the data does not begin
// with a line type.
std::optional<std::vector<OutlineLine>> decodeOutlineMap(std::span<const std::uint8_t> bytes);

// Whether an inner point of this level is drawn at a detail setting (0 Low,
// 1 Medium, 2 High).
inline bool drawnAtDetail(int level, int detail) {
    return level >= 4 - detail;
}

inline bool alwaysDrawnType(int type) {
    return (type >= 1000 && type <= 1999) || (type >= 5000 && type <= 5999);
}

} // namespace mapgen
