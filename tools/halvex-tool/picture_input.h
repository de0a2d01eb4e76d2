#pragma once
// The one rule by which every halvex-tool command takes a picture file: it must
// be one the suite could have written. The programs open whatever a file holds
// (the formats carry no signature), but a batch job given the wrong file, or a
// broken one, must hear so instead of printing a picture made of noise.
//
// A .DAT is 672124 bytes (pixels and trailer), 672000 (pixels only) or 512000
// (the oldest form), and its trailer names a geostationary type (0 to 2). A
// .NOA names a polar type (3 to 5) and a real first-line time in its header,
// and holds whole lines: in the current form as many as its header announces,
// in the older form whole 1200-byte records.

#include "geo/geo_picture.h"
#include "polar/noa_file.h"

#include <QString>

class CColourTable;

namespace tool {

// False with the reason in error when the file cannot be read or is no picture.
bool readDatPicture(const QString& path, geodoc::GeoPicture& picture, QString* error);
bool readNoaPicture(const QString& path, polar::PolarPicture& picture, polar::NoaReadResult* result,
                    QString* error);

// A palette named on the command line: a missing or unreadable file is said to
// be so, a file that is there but holds no palette is called no palette file.
bool loadPaletteOption(const QString& path, CColourTable& table, QString* error);

} // namespace tool
