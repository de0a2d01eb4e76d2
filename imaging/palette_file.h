#pragma once
// The .PLT palette file: exactly 1024 bytes, no header, 256 records of
//   offset 0  red
//   offset 1  green
//   offset 2  blue
//   offset 3  transition flag (the flag's low byte)
// record i describing entry i.

#include "colour_table.h"

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace imaging {

inline constexpr std::size_t kPaletteFileBytes = 1024;

// Fills the entries from a palette file's bytes. Fewer than 1024 bytes are not
// a palette: the table is left as it was and false returned. Bytes after the
// first 1024 carry nothing and are ignored. The colour-on flag is not touched.
bool decodePalette(std::span<const std::uint8_t> bytes, CColourTable& table);
std::vector<std::uint8_t> encodePalette(const CColourTable& table);

// Opens the name as given, else the same name in the station directory.
// False, with the table untouched, when neither opens or the file is too short.
bool loadPaletteFile(const QString& name, CColourTable& table);
bool savePaletteFile(const QString& path, const CColourTable& table);

// The palette named after a picture file: its path up to the first '.' of the
// file name (the whole path when there is none) with ".PLT". A picture without a
// path uses its title.
QString defaultPalettePath(const QString& documentPath, const QString& documentTitle = {});

} // namespace imaging
