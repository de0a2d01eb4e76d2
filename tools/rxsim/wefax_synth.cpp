#include "wefax_synth.h"

#include "sample_stream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace synth {

namespace {

constexpr double kStartToneHz = 300.0;
constexpr double kStopToneHz = 450.0;
constexpr std::size_t kStartToneSamples = 3 * kSampleRate;
constexpr std::size_t kStopToneSamples = 5 * kSampleRate;
constexpr std::size_t kTailSamples = 10 * kSampleRate;
constexpr int kPulseLead = 3;     // black samples at the end of each phasing line
constexpr int kPulseLength = 60;  // 5 % of a line
constexpr int kHeaderMargin = 60; // black at the start of the first header line
constexpr int kHeaderWhiteRun = 60;
constexpr int kHeaderBits = kWefaxHeaderChars * 8;

bool isMeteosatSchemeCode(const std::string& code) {
    return code.size() >= 2 && (code[0] == 'C' || code[0] == 'D' || code[0] == 'E') &&
           code[1] >= '0' && code[1] <= '9';
}

std::string padded(const std::string& text, std::size_t width) {
    std::string out = text.substr(0, width);
    out.resize(width, ' ');
    return out;
}

std::string twoDigits(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", ((v % 100) + 100) % 100);
    return buf;
}

// YYMMDD and HHMM: the decoders show the date fields in reverse order.
std::string dateField(const CivilTime& t) {
    return twoDigits(t.year) + twoDigits(t.month) + twoDigits(t.day);
}

std::string timeField(const CivilTime& t) {
    return twoDigits(t.hour) + twoDigits(t.minute);
}

std::uint8_t toEbcdic(char c) {
    if (c >= 'A' && c <= 'I')
        return static_cast<std::uint8_t>(0xC1 + (c - 'A'));
    if (c >= 'J' && c <= 'R')
        return static_cast<std::uint8_t>(0xD1 + (c - 'J'));
    if (c >= 'S' && c <= 'Z')
        return static_cast<std::uint8_t>(0xE2 + (c - 'S'));
    if (c >= '0' && c <= '9')
        return static_cast<std::uint8_t>(0xF0 + (c - '0'));
    if (c == '-')
        return 0x60;
    if (c == ' ')
        return 0x40;
    return 0x6F; // '?'
}

// Header bit cells: cellWidth samples per bit, most significant bit first. Each
// cell is drawn a quarter cell early, because every decoder reads a bit twice, at
// its start and half a cell later; centring the cell on those two reads keeps the
// cubic interpolation of both inside one bit.
void renderHeaderBits(std::span<std::uint8_t> line, int start, double cellWidth,
                      const std::array<std::uint8_t, kWefaxHeaderChars>& codes) {
    const double shift = cellWidth / 4.0;
    for (std::size_t s = static_cast<std::size_t>(start); s < line.size(); ++s) {
        const auto cell =
            static_cast<int>(std::floor((static_cast<double>(s) - start + shift) / cellWidth));
        if (cell >= kHeaderBits)
            break;
        const int bit = (codes[static_cast<std::size_t>(cell / 8)] >> (7 - cell % 8)) & 1;
        line[s] = bit ? kWhite : kBlack;
    }
}

void renderWedgeLine(std::span<std::uint8_t> line) {
    for (std::size_t s = 0; s < line.size(); ++s)
        line[s] = static_cast<std::uint8_t>((s * 8 / line.size()) * 255 / 7);
}

void renderPhasingLine(std::span<std::uint8_t> line) {
    std::fill(line.begin(), line.end(), kWhite);
    std::fill(line.begin(), line.begin() + (kPulseLength - kPulseLead), kBlack);
    std::fill(line.end() - kPulseLead, line.end(), kBlack);
}

void renderHeaderLine(const WefaxPicture& picture, std::span<std::uint8_t> line) {
    std::fill(line.begin(), line.end(), std::uint8_t{128});
    std::fill(line.begin(), line.begin() + kHeaderMargin, kBlack);
    const auto codes = wefaxHeaderCodes(picture);
    switch (picture.family) {
    case WefaxFamily::Meteosat:
        // The decoder's base is the first sample after the white run; the first
        // bit (the top bit of an ASCII character) is black.
        std::fill(line.begin() + kHeaderMargin, line.begin() + kHeaderMargin + kHeaderWhiteRun,
                  kWhite);
        renderHeaderBits(line, kHeaderMargin + kHeaderWhiteRun, 20.0 / 7.0, codes);
        break;
    case WefaxFamily::Goes:
    case WefaxFamily::NewGoes: {
        // The GOES decoder's base is one sample after the end of the white run:
        // one black guard sample, then the bits.
        const int runEnd = kHeaderMargin + kHeaderWhiteRun;
        std::fill(line.begin() + kHeaderMargin, line.begin() + runEnd, kWhite);
        line[static_cast<std::size_t>(runEnd)] = kBlack;
        const double spacing = std::clamp(picture.goesBitSpacing, 1.3, 1.5);
        renderHeaderBits(line, runEnd + 1, 2.0 * spacing, codes);
        break;
    }
    case WefaxFamily::Gms:
        // The GMS decoder starts at the first bright sample: the first character
        // is a letter, whose EBCDIC code has its top bit set.
        renderHeaderBits(line, kHeaderMargin, 8.0 / 3.0, codes);
        break;
    }
}

} // namespace

const char* wefaxFamilyName(WefaxFamily family) {
    switch (family) {
    case WefaxFamily::Meteosat:
        return "meteosat";
    case WefaxFamily::Goes:
        return "goes";
    case WefaxFamily::NewGoes:
        return "newgoes";
    case WefaxFamily::Gms:
        return "gms";
    }
    return "meteosat";
}

WefaxLayout wefaxLayout(const WefaxPicture& picture) {
    WefaxLayout l;
    l.startToneSamples = kStartToneSamples;
    l.pictureLines = std::clamp(picture.lines, 0, kWefaxPictureLines);
    switch (picture.family) {
    case WefaxFamily::Meteosat:
        l.phasingLines = 20;
        l.meteosatOrder = true;
        break;
    case WefaxFamily::Goes:
        l.phasingLines = 78;
        l.gapLines = 2;
        break;
    case WefaxFamily::NewGoes:
        l.phasingLines = 20;
        if (isMeteosatSchemeCode(picture.code) && !picture.goesMarker) {
            l.meteosatOrder = true;
        } else if (picture.goesMarker) {
            l.gapLines = 74;
            l.meteosatOrder = true;
        } else {
            l.gapLines = 2;
        }
        break;
    case WefaxFamily::Gms:
        l.phasingLines = 22;
        break;
    }
    l.headerStart =
        l.startToneSamples + static_cast<std::size_t>(l.phasingLines) * kWefaxLineSamples;
    l.pictureStart = l.headerStart + static_cast<std::size_t>(2 + l.gapLines) * kWefaxLineSamples;
    l.stopToneStart = l.pictureStart + static_cast<std::size_t>(l.pictureLines) * kWefaxLineSamples;
    l.totalSamples = l.stopToneStart + kStopToneSamples + kTailSamples;
    return l;
}

std::array<std::uint8_t, kWefaxHeaderChars> wefaxHeaderCodes(const WefaxPicture& picture) {
    std::string text;
    switch (picture.family) {
    case WefaxFamily::Meteosat:
        // 0-10 satellite, 11-16 YYMMDD, 17-20 HHMM, 21-24 picture code.
        text = padded("METEOSAT7", 11) + dateField(picture.time) + timeField(picture.time) +
               padded(picture.code, 4) + " WEFAX";
        break;
    case WefaxFamily::Goes:
    case WefaxFamily::NewGoes:
        // Character 5 names the spacecraft, character 8 the sensor channel.
        text = std::string("GOES ") + picture.goesSatellite + "  " + picture.goesChannel + "  " +
               dateField(picture.time) + timeField(picture.time) + padded(picture.code, 4) +
               " WEFAX";
        break;
    case WefaxFamily::Gms:
        // The code field starts at character 23.
        text = "GMS5 WEFAX " + dateField(picture.time) + " " + timeField(picture.time) + " " +
               picture.code;
        break;
    }
    text = padded(text, kWefaxHeaderChars);
    std::array<std::uint8_t, kWefaxHeaderChars> codes{};
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const char c = text[i];
        codes[i] = picture.family == WefaxFamily::Gms ? toEbcdic(c) : static_cast<std::uint8_t>(c);
    }
    if (picture.family == WefaxFamily::NewGoes && picture.goesMarker) {
        codes[21] = 0xFF;
        codes[22] = 0xFF;
    }
    return codes;
}

namespace {

void renderPictureLine(const PictureSource& source, bool meteosatOrder, int k,
                       std::span<std::uint8_t> line) {
    std::array<std::uint8_t, kWefaxPictureWidth> row{};
    // Meteosat scans from the south: its first line is the bottom of the picture
    // and each line runs from east to west.
    const int y = meteosatOrder ? kWefaxPictureLines - 1 - k : k;
    source.renderRow(y, kWefaxPictureLines, row);
    if (meteosatOrder)
        std::reverse(row.begin(), row.end());
    // 840 pixels over 1200 samples: sample s lies at pixel 0.7 s, so every tenth
    // sample falls exactly on every seventh pixel.
    for (std::size_t s = 0; s < line.size(); ++s) {
        const double pos = 0.7 * static_cast<double>(s);
        const auto i = static_cast<std::size_t>(pos);
        const double f = pos - static_cast<double>(i);
        const double a = row[std::min<std::size_t>(i, row.size() - 1)];
        const double b = row[std::min<std::size_t>(i + 1, row.size() - 1)];
        line[s] = static_cast<std::uint8_t>(std::lround(a + (b - a) * f));
    }
}

} // namespace

void renderWefaxPictureLine(const WefaxPicture& picture, int k, std::span<std::uint8_t> line) {
    const auto source = picture.picture ? picture.picture : defaultChart();
    renderPictureLine(*source, wefaxLayout(picture).meteosatOrder, k, line);
}

std::vector<std::uint8_t> synthesizeWefax(const WefaxPicture& picture) {
    const WefaxLayout layout = wefaxLayout(picture);
    std::vector<std::uint8_t> out;
    out.reserve(layout.totalSamples);
    appendTone(out, kStartToneHz, layout.startToneSamples);

    std::array<std::uint8_t, kWefaxLineSamples> line{};
    for (int i = 0; i < layout.phasingLines; ++i) {
        renderPhasingLine(line);
        out.insert(out.end(), line.begin(), line.end());
    }
    renderHeaderLine(picture, line);
    out.insert(out.end(), line.begin(), line.end());
    for (int i = 0; i < 1 + layout.gapLines; ++i) {
        renderWedgeLine(line);
        out.insert(out.end(), line.begin(), line.end());
    }
    const auto source = picture.picture ? picture.picture : defaultChart();
    for (int k = 0; k < layout.pictureLines; ++k) {
        renderPictureLine(*source, layout.meteosatOrder, k, line);
        out.insert(out.end(), line.begin(), line.end());
    }
    appendTone(out, kStopToneHz, kStopToneSamples);
    appendLevel(out, kBlack, kTailSamples);
    return out;
}

} // namespace synth
