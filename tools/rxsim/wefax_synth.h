#pragma once
// WEFAX pictures of the geostationary satellites as the receiver interface hears
// them: 1200 samples per line, four lines a second.
//
//   start tone   300 Hz, 3 s (the decoder needs three 640-sample windows of it)
//   phasing      white lines with a black pulse of 60 samples that starts three
//                samples before each line boundary, so a decoder that waits for
//                two black samples and takes one more stands exactly on a line
//                start
//   header       two lines; the first carries 39 characters of eight bits, the
//                second a grey wedge
//   gap lines    grey wedges that the decoders skip (old GOES 2, New GOES 2 or 74)
//   picture      up to 800 lines; Meteosat (and New GOES pictures in the Meteosat
//                layout) sends the bottom line first and each line right to left
//   stop tone    450 Hz, 5 s, then 10 s of black
//
// The phasing length is what each family's decoder counts on: it skips a fixed
// number of samples after the first white block and then looks for the next
// black pulse, so Meteosat and New GOES have 20 phasing lines, GMS 22 and old
// GOES 78.

#include "picture_source.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace synth {

enum class WefaxFamily { Meteosat, Goes, NewGoes, Gms };

struct CivilTime {
    int year = 2024;
    int month = 5;
    int day = 1;
    int hour = 12;
    int minute = 0;
};

struct WefaxPicture {
    WefaxFamily family = WefaxFamily::Meteosat;
    // Meteosat: the four-character picture code ("C03", "D2", "ADMN", "TEST").
    // New GOES: the code field, a sector ("NH01", "FD", "US02") or a code of the
    // Meteosat naming scheme ("D4"), which makes the picture go out in the
    // Meteosat layout. GMS: the code field from character 23 ("A", "MAN", "T1").
    std::string code = "C03";
    CivilTime time;
    // Null gives the test chart.
    std::shared_ptr<const PictureSource> picture;
    // Lines actually sent; GOES pictures may stop early with the stop tone.
    int lines = 800;
    // New GOES only: character 5 (I = GOES 8, J = GOES 9, K = GOES 10), character
    // 8 (V visible, I infrared, W water vapour), the marker (characters 21 and 22
    // all ones: 74 lines follow the header and the picture uses the Meteosat
    // layout) and the header's bit spacing in samples per half bit.
    char goesSatellite = 'I';
    char goesChannel = 'I';
    bool goesMarker = false;
    double goesBitSpacing = 1.42;
};

constexpr int kWefaxLineSamples = 1200;
constexpr int kWefaxPictureLines = 800;
constexpr int kWefaxPictureWidth = 840;
constexpr int kWefaxHeaderChars = 39;

// Where each part of a picture's signal lies, in samples from its first sample.
struct WefaxLayout {
    std::size_t startToneSamples = 0;
    int phasingLines = 0;
    std::size_t headerStart = 0;  // first sample of the two header lines
    int gapLines = 0;             // lines between header and picture
    std::size_t pictureStart = 0; // first sample of picture line 0
    int pictureLines = 0;
    bool meteosatOrder = false; // bottom line first, each line right to left
    std::size_t stopToneStart = 0;
    std::size_t totalSamples = 0;
};

WefaxLayout wefaxLayout(const WefaxPicture& picture);

// The 39 character codes of the header as sent: ASCII for Meteosat and GOES,
// EBCDIC for GMS (0xFF in characters 21 and 22 for the New GOES marker).
std::array<std::uint8_t, kWefaxHeaderChars> wefaxHeaderCodes(const WefaxPicture& picture);

// The whole signal of one picture, from the first sample of the start tone to the
// end of the black after the stop tone.
std::vector<std::uint8_t> synthesizeWefax(const WefaxPicture& picture);

// Broadcast line k of a picture (k = 0 is the first picture line sent), as the
// 1200 samples of that line; used by synthesizeWefax and by tests that want to
// compare decoded lines.
void renderWefaxPictureLine(const WefaxPicture& picture, int k, std::span<std::uint8_t> line);

const char* wefaxFamilyName(WefaxFamily family);

} // namespace synth
