#pragma once
// The two world maps of the tracking windows: 634 x 484 pixels in the standard
// 16-colour palette, rows 0-359 a plate carree world (0 degrees at column 317 on
// the normal map, column 47 on the alternate one; two rows a degree from 90 N),
// rows 360-483 white for the summary table. Sea and lakes are navy; the land is
// a political map in teal, green, olive and purple with no two neighbouring
// countries alike, and the ice of Antarctica and Greenland silver.
//
// Written as 4-bit bitmaps (TRACKMAP.BMP, TRACKALT.BMP).
//
// Thread: mapgen's main thread.

#include "gmt_reader.h"
#include "land_grid.h"

#include <array>
#include <cstdint>
#include <vector>

namespace mapgen {

constexpr int kTrackMapWidth = 634;
constexpr int kTrackMapHeight = 484;
constexpr int kTrackWorldHeight = 360;

// The 16 colours in their usual order: black, the dark primaries (maroon, green,
// olive, navy, purple, teal), silver, grey, the bright primaries and white.
struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};
extern const std::array<Rgb, 16> kStandardColours;
enum StandardColour : std::uint8_t {
    kBlack = 0,
    kMaroon = 1,
    kGreen = 2,
    kOlive = 3,
    kNavy = 4,
    kPurple = 5,
    kTeal = 6,
    kSilver = 7,
    kGrey = 8,
    kWhite = 15
};

// One colour index per pixel, rows from the top.
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

IndexedPicture buildTrackingMap(const LandGrid& land, const std::vector<GeoLine>& borders);
// The alternate map: the same world turned so that 0 degrees is at column 47.
IndexedPicture alternateTrackingMap(const IndexedPicture& normal);

std::vector<std::uint8_t> encodeBmp4(const IndexedPicture& picture);

} // namespace mapgen
