/*
 * Reads the boundary map as fixed little-endian records, keeps one process-wide copy of it and
 * turns it into picture coordinates. loadBoundaryMap finds and opens the file and hands its bytes
 * to decodeBoundaryMap. The application stores the result with setBoundarySegments and reads it
 * back with boundarySegments. For drawing, boundaryProjection picks a scale and origin from the
 * picture's name, and projectBoundaries maps each segment's ends with integer arithmetic and keeps
 * those with an end on the 800 by 800 picture.
 */
#include "boundary_map.h"

#include "platform/byte_io.h"
#include "platform/file_io.h"
#include "platform/station_dir.h"

#include <QFile>

namespace imaging {

namespace {

constexpr std::size_t kRecordBytes = 8;
constexpr int kPictureExtent = 800;

// Function-local static built on first use; setBoundarySegments replaces it wholesale.
std::vector<MapSegment>& table() {
    static std::vector<MapSegment> segments;
    return segments;
}

} // namespace

std::vector<MapSegment> decodeBoundaryMap(std::span<const std::uint8_t> bytes) {
    std::vector<MapSegment> out;
    platform::ByteReader r(bytes);
    // A trailing record of fewer than 8 bytes is dropped, as are records past the cap.
    while (out.size() < kMaxBoundarySegments && r.remaining() >= kRecordBytes) {
        MapSegment s;
        s.xa = r.readI16le();
        s.ya = r.readI16le();
        s.xb = r.readI16le();
        s.yb = r.readI16le();
        out.push_back(s);
    }
    return out;
}

std::vector<MapSegment> loadBoundaryMap(const QString& name) {
    const QString path = platform::StationDir::findFile(name);
    if (path.isEmpty())
        return {};
    // Read at start-up: a named pipe in the map's place must not hold it.
    QFile file;
    if (!platform::openRegularFile(path, file))
        return {};
    // Reads at most the cap's worth, 2800 × 8 = 22400 bytes, so a larger file yields no more than
    // a full table.
    const QByteArray data = file.read(static_cast<qint64>(kMaxBoundarySegments * kRecordBytes));
    return decodeBoundaryMap(std::span(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                       static_cast<std::size_t>(data.size())));
}

const std::vector<MapSegment>& boundarySegments() {
    return table();
}

void setBoundarySegments(std::vector<MapSegment> segments) {
    // Keeps the same cap as decoding when a caller passes a longer list.
    if (segments.size() > kMaxBoundarySegments)
        segments.resize(kMaxBoundarySegments);
    table() = std::move(segments);
}

std::optional<BoundaryProjection> boundaryProjection(const std::string& pictureName) {
    // Only the part of the name before the first space is examined; an empty name yields nullopt
    // because at() returns '\0' past the end.
    const std::string s = pictureName.substr(0, pictureName.find(' '));
    auto at = [&s](std::size_t i) { return i < s.size() ? s[i] : '\0'; };
    using Scale = BoundaryProjection::Scale;
    // rfind at position 0 is a starts-with test.
    if (s.rfind("C02", 0) == 0)
        return BoundaryProjection{Scale::Closeup, 1700, 130};
    if (s.rfind("C03", 0) == 0)
        return BoundaryProjection{Scale::Closeup, 2500, 130};
    if (s.rfind("CTH", 0) == 0 || at(0) == 'L' || at(0) == 'G')
        return std::nullopt;
    // The nine sectors of the disk, three by three, 800 map units apart.
    const char c1 = at(1);
    if (c1 >= '1' && c1 <= '9') {
        // Sector digits count row by row: '5' gives k = 4, column 1, row 1, so the origin is (850,
        // 850).
        const int k = c1 - '1';
        return BoundaryProjection{Scale::Sector, 50 + 800 * (k % 3), 50 + 800 * (k / 3)};
    }
    if (c1 == 'T')
        return BoundaryProjection{Scale::Full, 0, 0};
    return std::nullopt;
}

std::vector<PictureSegment> projectBoundaries(const std::vector<MapSegment>& segments,
                                              const BoundaryProjection& p) {
    // Division truncates toward zero, so projected points are whole units.
    auto project = [&p](int mx, int my) {
        switch (p.scale) {
        case BoundaryProjection::Scale::Closeup:
            return std::pair{2500 - (4830 * mx) / 12800 - p.originX,
                             2506 - (4830 * my) / 12800 - p.originY};
        case BoundaryProjection::Scale::Full:
            return std::pair{400 - (805 * mx) / 12800, 401 - (805 * my) / 12800};
        case BoundaryProjection::Scale::Sector:
            // Leaves the switch for the sector formula below, which is also the result for any
            // scale not listed.
            break;
        }
        return std::pair{1250 - (2415 * mx) / 12800 - p.originX,
                         1253 - (2415 * my) / 12800 - p.originY};
    };
    auto inside = [](int x, int y) {
        return x >= 0 && x < kPictureExtent && y >= 0 && y < kPictureExtent;
    };
    std::vector<PictureSegment> out;
    for (const MapSegment& s : segments) {
        const auto [x0, y0] = project(s.xa, s.ya);
        const auto [x1, y1] = project(s.xb, s.yb);
        // Segments with one end on the picture are kept whole; the other end may lie outside
        // 0..799 and is not clipped.
        if (inside(x0, y0) || inside(x1, y1))
            out.push_back({x0, y0, x1, y1});
    }
    return out;
}

} // namespace imaging
