#pragma once
// The .DAT file of a geostationary picture, and the older forms it grew from.
//
// Current form, 672124 bytes, little-endian:
//   offset      size    field
//   0           672000  pixels: 800 lines of 840 bytes, top line of the picture first
//   672000      80      name, NUL-terminated (at most 79 characters)
//   672080      2       overlay flag, signed 16-bit (1: land mask burnt in)
//   672082      2       satellite type, signed 16-bit (0 Meteosat, 1 GOES, 2 GMS)
//   672084      40      title, NUL-terminated (at most 39 characters)
//
// Older forms are told apart by the file's length alone:
//   512000  800 lines of 640 bytes, top first, no trailer (the oldest receivers
//           sampled 640 points a line, of which the first 600 carry picture)
//   672000  the pixel area alone
// Any other length is read as far as it goes: lines the file does not reach are
// zero, a trailer that is cut short keeps what it holds.

#include "geo_picture.h"

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace geodoc {

inline constexpr std::size_t kDatFileBytes = 672124;
inline constexpr std::size_t kDatPixelBytes = kPictureBytes;
inline constexpr std::size_t kDatOldestBytes = 512000;
inline constexpr std::size_t kDatTrailerOffset = kDatPixelBytes;

enum class DatForm {
    Current,    // more than 672000 bytes: pixels and trailer
    PixelsOnly, // exactly 672000 bytes
    Oldest,     // exactly 512000 bytes, 640-byte lines
    Short,      // any other length up to 672000: the pixels the file holds
};

// Fills picture from the bytes of a file. Lines the bytes do not reach become
// zero. Forms without a trailer give the name "XXXX", overlay flag 0 and
// satellite type 0 and leave the title as it was.
DatForm decodeDat(std::span<const std::uint8_t> bytes, GeoPicture& picture);

// The current form, 672124 bytes.
std::vector<std::uint8_t> encodeDat(const GeoPicture& picture);

// Reads a .DAT file of any length. False only when the file cannot be read at
// all (error says why); form, when given, tells which form it was.
bool readDatFile(const QString& path, GeoPicture& picture, DatForm* form = nullptr,
                 QString* error = nullptr);

// Writes the current form. The file is replaced only once it has been written
// whole, so a failed write never leaves a half picture behind.
bool writeDatFile(const QString& path, const GeoPicture& picture, QString* error = nullptr);

} // namespace geodoc
