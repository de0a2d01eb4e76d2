#pragma once
// NoaHeader, the 160-byte header of a .NOA polar picture file. Little-endian and
// packed (the doubles are not aligned):
//
//   offset  width  field
//   0       s16    satellite type (3 NOAA, 4 Meteor, 5 Okean)
//   2       s16    ascending flag (1 ascending, 0 descending)
//   4       s16    year of the first line (four digits), UTC
//   6..14   s16    month 1..12, day, hour, minute, second (UTC)
//   16      s16    epoch year of the attached element set; -1 when none
//   18      f64    epoch day
//   26      f64    inclination, degrees
//   34      f64    right ascension of the ascending node, degrees
//   42      f64    eccentricity
//   50      f64    argument of perigee, degrees
//   58      f64    mean anomaly, degrees
//   66      f64    mean motion, revolutions per day
//   74      f64    decay rate, revolutions per day squared
//   82      s16    0
//   84      s16    line width in bytes (2080, 2400, 1200)
//   86      s16    line count
//   88      2      reserved, zero
//   90      s16    grid x offset (pixels)
//   92      s16    grid y offset (lines)
//   94      66     reserved, zero
//
// Without an element set, offsets 18..81 are written as zero and the grid
// offsets are not read back. Files of the older format tag their grid offsets
// with "*" at offset 84 and "A" at offset 88.

#include "polar_picture.h"

#include <array>
#include <cstdint>
#include <span>

namespace polar {

constexpr std::size_t kNoaHeaderBytes = 160;

struct NoaHeader {
    std::int16_t satelliteType = kNoaa;
    std::int16_t ascending = 0;
    PolarDate date;
    std::int16_t epochYear = -1;
    PolarElements elements; // its epoch year is the field above
    std::int16_t lineWidth = 0;
    std::int16_t lineCount = 0;
    std::int16_t gridX = 0;
    std::int16_t gridY = 0;
    // The two bytes of the older format's grid tag (offsets 84 and 88).
    std::uint8_t tag84 = 0;
    std::uint8_t tag88 = 0;
};

// Reads the 160 bytes; missing bytes (a short file) read as zero.
NoaHeader parseNoaHeader(std::span<const std::uint8_t> bytes);
std::array<std::uint8_t, kNoaHeaderBytes> encodeNoaHeader(const NoaHeader& header);

// Header to record: the picture's fields as a header.
NoaHeader headerFromPicture(const PolarPicture& picture);

} // namespace polar
