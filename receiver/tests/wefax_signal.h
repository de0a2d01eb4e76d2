#pragma once
// Test signals for the geostationary decoder, built straight from the WEFAX
// layout the decoder expects: start tone, white phasing ending in a black edge,
// two header lines, picture lines, stop tone.

#include "receiver/geo_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wefax {

using Samples = std::vector<std::uint8_t>;
// A picture as it is seen: row 0 is the top, 840 pixels a row.
using Picture = std::vector<std::uint8_t>;

Samples tone(int samples, double hz);
Samples flat(int samples, std::uint8_t value);
void append(Samples& to, const Samples& from);

// Start tone (3 s), white phasing long enough for the type's first skip, the
// black edge and the second skip: everything before the header.
Samples preamble(receiver::GeoSatellite type, bool goes8);

// Header lines (2400 samples) for each family. text is the 39 header characters.
Samples meteosatHeader(const std::string& text);
// Raw codes, so that the GOES marker (255) can be sent.
Samples goesHeader(const std::vector<int>& codes, double bitSpacing = 1.42);
Samples gmsHeader(const std::string& ebcdicAsciiText);
std::vector<int> codesOf(const std::string& text);

// One picture line of 1200 samples carrying row pixels (840) as broadcast:
// left to right, or right to left for Meteosat.
Samples lineOf(const std::uint8_t* rowPixels, bool rightToLeft);
// All 800 lines of a picture in broadcast order (Meteosat bottom-up).
Samples pictureLines(const Picture& picture, bool meteosatLayout, int lines = 800);
Samples stopToneLine();

// A smooth test chart with detail in both directions.
Picture testChart(int seed);
// The decoder's buffer (rows bottom-up) turned into a picture (rows top-down).
Picture fromBuffer(const std::uint8_t* buffer);
double psnr(const Picture& a, const Picture& b, int columnMargin = 2);

} // namespace wefax
