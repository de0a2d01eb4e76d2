/*
 * Writes and reads the MAPDATA.MAP value string. Encoding folds each line's type into the last
 * point of the line before it, and decoding undoes this by reading points until it meets a code of
 * 10 or more.
 */
#include "outline_map.h"

#include "platform/byte_io.h"

namespace mapgen {

std::vector<std::uint8_t> encodeOutlineMap(const std::vector<OutlineLine>& lines) {
    std::vector<const OutlineLine*> kept;
    for (const auto& line : lines) {
        if (line.points.size() >= 2)
            kept.push_back(&line);
    }
    platform::ByteWriter w;
    if (kept.empty())
        return {};
    w.writeI16le(static_cast<std::int16_t>(kept.front()->type));
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const auto& points = kept[i]->points;
        // Example: lines of types 1001 (three points) and 2001 (two points) give 1001, two triples
        // with levels, a triple ending in 2001, a triple with a level and a triple ending in 9999.
        // That makes 16 values, or 32 bytes.
        const int nextType = i + 1 < kept.size() ? kept[i + 1]->type : kEndOfMapType;
        for (std::size_t p = 0; p < points.size(); ++p) {
            w.writeI16le(points[p].latMinutes);
            w.writeI16le(points[p].lonMinutes);
            const bool last = p + 1 == points.size();
            w.writeI16le(static_cast<std::int16_t>(last ? nextType : points[p].level));
        }
    }
    return w.take();
}

std::optional<std::vector<OutlineLine>> decodeOutlineMap(std::span<const std::uint8_t> bytes) {
    platform::ByteReader r(bytes);
    int code = r.readI16le();
    // Data with no values, as when nothing was encoded, or with a first value below 10 gives no
    // map.
    if (!r.ok() || code < 10)
        return std::nullopt;
    std::vector<OutlineLine> lines;
    // Each read needs six bytes, one whole triple, so an incomplete trailing triple is ignored.
    while (r.remaining() >= 6) {
        OutlineLine line;
        line.type = code;
        // Points that still carry a type before the line starts are passed over.
        OutlinePoint point;
        do {
            point.latMinutes = r.readI16le();
            point.lonMinutes = r.readI16le();
            point.level = r.readI16le();
        } while (r.ok() && point.level >= 10 && r.remaining() >= 6);
        if (!r.ok() || point.level >= 10)
            break;
        line.points.push_back(point);
        while (r.remaining() >= 6) {
            point.latMinutes = r.readI16le();
            point.lonMinutes = r.readI16le();
            point.level = r.readI16le();
            line.points.push_back(point);
            if (point.level >= 10)
                break;
        }
        // A line cut off by the end of the data ends on a level below 10, and that stops decoding.
        code = line.points.back().level;
        lines.push_back(std::move(line));
        if (code < 10)
            break;
    }
    return lines;
}

} // namespace mapgen
