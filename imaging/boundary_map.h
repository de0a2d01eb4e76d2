#pragma once
// Country boundaries over Meteosat pictures. METEOSAT.MAP is a list of line
// segments in the coordinates of the whole Meteosat disk, 8 bytes each:
//   offset 0  xa   signed 16-bit
//   offset 2  ya   signed 16-bit
//   offset 4  xb   signed 16-bit
//   offset 6  yb   signed 16-bit
// A picture sector's origin on the disk follows from its name; the disk
// coordinates shrink to the sector's scale and run the other way.

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace imaging {

struct MapSegment {
    int xa = 0;
    int ya = 0;
    int xb = 0;
    int yb = 0;
};

inline constexpr std::size_t kMaxBoundarySegments = 2800;

// Records up to the first one that is not whole, at most 2800 of them.
std::vector<MapSegment> decodeBoundaryMap(std::span<const std::uint8_t> bytes);
// METEOSAT.MAP from the current directory, else the station directory; empty
// when there is none.
std::vector<MapSegment> loadBoundaryMap(const QString& name = QStringLiteral("METEOSAT.MAP"));

// The program's boundary table, read once at start-up by the application.
const std::vector<MapSegment>& boundarySegments();
void setBoundarySegments(std::vector<MapSegment> segments);

// How a picture's name places it on the disk.
struct BoundaryProjection {
    enum class Scale { Full, Sector, Closeup } scale = Scale::Sector;
    int originX = 0;
    int originY = 0;
};
// Nothing when the picture has no boundaries (an unknown or non-Meteosat sector).
std::optional<BoundaryProjection> boundaryProjection(const std::string& pictureName);

struct PictureSegment {
    int x0, y0, x1, y1;
};
// The segments that touch the picture (an end inside 0..799 in both axes), in
// picture coordinates.
std::vector<PictureSegment> projectBoundaries(const std::vector<MapSegment>& segments,
                                              const BoundaryProjection& projection);

} // namespace imaging
