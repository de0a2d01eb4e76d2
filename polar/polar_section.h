#pragma once
// Polar sections: a fixed 1040 x 800 cut of a polar picture, kept in a .NSC file
// (800 rows of 1040 bytes, the top row first, nothing else) and shown and
// processed like a geostationary picture.

#include "polar_picture.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace polar {

inline constexpr int kSectionWidth = 1040;
inline constexpr int kSectionHeight = 800;
inline constexpr std::size_t kSectionBytes =
    static_cast<std::size_t>(kSectionWidth) * kSectionHeight;

// The first picture column of the cut: the NOAA half shown, the middle of a
// Meteor or Okean line (the start of the line of an ascending one, which is
// held turned round).
int sectionFirstColumn(int satelliteType, bool ascending, int shownHalf);
// The picture row at the top of a window scrolled to scrollY over a picture of
// pictureHeight rows shown displayHeight high.
int sectionTopRow(int scrollY, int pictureHeight, int displayHeight);

// Rows topRow .. topRow + 799, the top first, of 1040 columns from firstColumn;
// rows past the picture are zero.
std::vector<std::uint8_t> cutSection(const PolarPicture& picture, int topRow, int firstColumn);
// The same cut as a bitmap holds it: bottom row first, ending at the picture's
// last row when fewer than 800 rows lie below the top row.
std::vector<std::uint8_t> cutSectionBottomUp(const PolarPicture& picture, int topRow,
                                             int firstColumn);

bool writeSectionFile(const QString& path, const std::vector<std::uint8_t>& rowsTopFirst,
                      QString* error = nullptr);
// 832000 bytes, the top row first; none (error set) for a file of any other
// length, which is no section.
std::optional<std::vector<std::uint8_t>> readSectionFile(const QString& path,
                                                         QString* error = nullptr);

} // namespace polar
