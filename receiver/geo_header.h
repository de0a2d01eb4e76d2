#pragma once
// Decoders of the two digital header lines that precede each WEFAX picture. The
// header carries 39 characters, eight bits each sent most significant first as
// black or white cells, which give the picture code, the date and the time.
// Meteosat and GOES 8+ send ASCII; GMS sends EBCDIC at a different bit rate.

#include <cstdint>
#include <span>
#include <string>

namespace receiver {

constexpr int kHeaderChars = 39;

struct GeoHeader {
    std::string name;  // at most 11 characters
    std::string title; // at most 39 characters
    // GOES only: picture lines to discard after the header.
    int linesToSkip = 0;
    // GOES only: the picture is sent in the Meteosat layout (bottom-up, right to
    // left) after the header's lines have been skipped.
    bool meteosatLayout = false;
    // GOES only: a code of the Meteosat naming scheme; the picture is a Meteosat
    // picture relayed by GOES and is read as Meteosat at once, skipping nothing.
    bool switchToMeteosat = false;
};

// The header buffer is 2400 samples; shorter buffers read as black beyond their
// end.
GeoHeader decodeMeteosatHeader(std::span<const std::uint8_t> header);
GeoHeader decodeGoesHeader(std::span<const std::uint8_t> header);
GeoHeader decodeGmsHeader(std::span<const std::uint8_t> header);
// The old GOES form has no digital header.
GeoHeader oldGoesHeader();

// " DD-MM-YY HHMM" from the header's date (characters 11 to 16, in reverse pair
// order) and time (17 to 20).
std::string geoDateText(const std::string& text);

// Header characters as names may use them: 7-bit, upper case, letters and digits
// kept, everything else a space.
char cleanHeaderChar(int code);

} // namespace receiver
