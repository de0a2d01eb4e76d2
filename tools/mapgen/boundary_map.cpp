/*
 * Encodes and decodes the METEOSAT.MAP record stream and places its points on pictures.
 * boundaryFrameForPicture turns a picture name into a frame (whole disc, a sector with an origin,
 * or a European sector with an origin), and placeBoundaryPoint converts map coordinates to pixels
 * for that frame with the integer arithmetic the views use.
 */
#include "boundary_map.h"

#include "platform/byte_io.h"

namespace mapgen {

std::vector<std::uint8_t> encodeBoundaryMap(const std::vector<BoundarySegment>& segments) {
    platform::ByteWriter w;
    for (const auto& s : segments) {
        w.writeI16le(s.xa);
        w.writeI16le(s.ya);
        w.writeI16le(s.xb);
        w.writeI16le(s.yb);
    }
    return w.take();
}

std::vector<BoundarySegment> decodeBoundaryMap(std::span<const std::uint8_t> bytes) {
    std::vector<BoundarySegment> segments;
    platform::ByteReader r(bytes);
    // A trailing partial record of under 8 bytes is ignored, as are records past the 2800 limit.
    while (r.remaining() >= 8 && segments.size() < kMaxBoundarySegments) {
        BoundarySegment s;
        s.xa = r.readI16le();
        s.ya = r.readI16le();
        s.xb = r.readI16le();
        s.yb = r.readI16le();
        segments.push_back(s);
    }
    return segments;
}

std::optional<BoundaryFrame> boundaryFrameForPicture(std::string_view name) {
    // Only the text before the first space names the picture.
    name = name.substr(0, name.find(' '));
    if (name == "C02")
        return BoundaryFrame{BoundaryFrame::Scale::Europe, 1700, 130};
    if (name == "C03")
        return BoundaryFrame{BoundaryFrame::Scale::Europe, 2500, 130};
    // The size check comes before name[1] is read below; an empty name returns here first.
    if (name == "CTH" || name.empty() || name[0] == 'L' || name[0] == 'G' || name.size() < 2)
        return std::nullopt;
    const char second = name[1];
    if (second == 'T')
        return BoundaryFrame{BoundaryFrame::Scale::Disc, 0, 0};
    if (second < '1' || second > '9')
        return std::nullopt;
    // Digits 1 to 9 lay out a 3 by 3 grid row by row: a second character '5' gives k = 4 and
    // origin (850, 850), '7' gives (50, 1650).
    const int k = second - '1';
    return BoundaryFrame{BoundaryFrame::Scale::Sector, 50 + 800 * (k % 3), 50 + 800 * (k / 3)};
}

BoundaryPixel placeBoundaryPoint(const BoundaryFrame& frame, int mapX, int mapY) {
    switch (frame.scale) {
    case BoundaryFrame::Scale::Europe:
        // Twice the sector scale (4830 against 2415 per 12800 map units); e.g. map point (0, 0) in
        // a C02 picture lands at (2500 - 1700, 2506 - 130) = (800, 2376).
        return {2500 - (4830 * mapX) / 12800 - frame.originX,
                2506 - (4830 * mapY) / 12800 - frame.originY};
    case BoundaryFrame::Scale::Disc:
        return {400 - (805 * mapX) / 12800, 401 - (805 * mapY) / 12800};
    case BoundaryFrame::Scale::Sector:
        break;
    }
    return {1250 - (2415 * mapX) / 12800 - frame.originX,
            1253 - (2415 * mapY) / 12800 - frame.originY};
}

} // namespace mapgen
