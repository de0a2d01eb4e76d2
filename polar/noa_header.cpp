/*
 * Converts between the 160-byte little-endian header and NoaHeader, and builds a header from a
 * picture's fields. parseNoaHeader and encodeNoaHeader walk the same field order, so each field
 * lands at the same offset on both sides.
 */
#include "noa_header.h"

#include "platform/byte_io.h"

#include <algorithm>

namespace polar {

NoaHeader parseNoaHeader(std::span<const std::uint8_t> bytes) {
    std::array<std::uint8_t, kNoaHeaderBytes> padded{};
    // Copying into a zeroed 160-byte buffer makes short input read as zeros and keeps the reader
    // inside its buffer.
    std::copy_n(bytes.begin(), std::min(bytes.size(), kNoaHeaderBytes), padded.begin());
    platform::ByteReader r(padded);
    NoaHeader h;
    h.satelliteType = r.readI16le();
    h.ascending = r.readI16le();
    h.date.year = r.readI16le();
    h.date.month = r.readI16le();
    h.date.day = r.readI16le();
    h.date.hour = r.readI16le();
    h.date.minute = r.readI16le();
    h.date.second = r.readI16le();
    h.epochYear = r.readI16le();
    h.elements.epochYear = h.epochYear;
    h.elements.epochDay = r.readF64le();
    h.elements.inclinationDeg = r.readF64le();
    h.elements.ascendingNodeDeg = r.readF64le();
    h.elements.eccentricity = r.readF64le();
    h.elements.argPerigeeDeg = r.readF64le();
    h.elements.meanAnomalyDeg = r.readF64le();
    h.elements.meanMotionRevPerDay = r.readF64le();
    h.elements.decayRevPerDay2 = r.readF64le();
    r.readI16le(); // offset 82, always 0
    // Taken straight from the buffer: after the eight doubles the reader sits at offset 84, so
    // this tag byte is also the low byte of the line width read next.
    h.tag84 = padded[84];
    h.lineWidth = r.readI16le();
    h.lineCount = r.readI16le();
    h.tag88 = padded[88];
    r.skip(2);
    h.gridX = r.readI16le();
    h.gridY = r.readI16le();
    return h;
}

std::array<std::uint8_t, kNoaHeaderBytes> encodeNoaHeader(const NoaHeader& h) {
    platform::ByteWriter w;
    w.writeI16le(h.satelliteType);
    w.writeI16le(h.ascending);
    w.writeI16le(static_cast<std::int16_t>(h.date.year));
    w.writeI16le(static_cast<std::int16_t>(h.date.month));
    w.writeI16le(static_cast<std::int16_t>(h.date.day));
    w.writeI16le(static_cast<std::int16_t>(h.date.hour));
    w.writeI16le(static_cast<std::int16_t>(h.date.minute));
    w.writeI16le(static_cast<std::int16_t>(h.date.second));
    w.writeI16le(h.epochYear);
    // A negative epoch year marks "no element set"; the 64 zero bytes keep every later field at
    // its offset.
    if (h.epochYear >= 0) {
        w.writeF64le(h.elements.epochDay);
        w.writeF64le(h.elements.inclinationDeg);
        w.writeF64le(h.elements.ascendingNodeDeg);
        w.writeF64le(h.elements.eccentricity);
        w.writeF64le(h.elements.argPerigeeDeg);
        w.writeF64le(h.elements.meanAnomalyDeg);
        w.writeF64le(h.elements.meanMotionRevPerDay);
        w.writeF64le(h.elements.decayRevPerDay2);
    } else {
        w.writeZeros(64);
    }
    w.writeI16le(0);
    w.writeI16le(h.lineWidth);
    w.writeI16le(h.lineCount);
    w.writeZeros(2);
    w.writeI16le(h.gridX);
    w.writeI16le(h.gridY);
    // 94 bytes are written by this point (18 + 64 + 12), so the padding fills the header out to
    // exactly 160.
    w.writeZeros(kNoaHeaderBytes - 94);
    std::array<std::uint8_t, kNoaHeaderBytes> out{};
    std::copy_n(w.bytes().begin(), kNoaHeaderBytes, out.begin());
    return out;
}

NoaHeader headerFromPicture(const PolarPicture& picture) {
    NoaHeader h;
    h.satelliteType = static_cast<std::int16_t>(picture.satelliteType());
    h.ascending = picture.ascending() ? 1 : 0;
    h.date = picture.date();
    if (picture.elementsPresent()) {
        h.elements = picture.elements();
        // Clamping at 0 stops a present element set from being written with a negative year, which
        // encodeNoaHeader would take as absent and write as zeros.
        h.epochYear = static_cast<std::int16_t>(std::max(0, picture.elements().epochYear));
    } else {
        // -1 makes encodeNoaHeader write zeros over offsets 18..81.
        h.epochYear = -1;
    }
    h.lineWidth = static_cast<std::int16_t>(picture.width());
    h.lineCount = static_cast<std::int16_t>(picture.lineCount());
    h.gridX = static_cast<std::int16_t>(picture.gridX());
    h.gridY = static_cast<std::int16_t>(picture.gridY());
    return h;
}

} // namespace polar
