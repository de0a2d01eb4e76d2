/*
 * Reads the 39 header characters out of the header samples for each of the three satellite types
 * and turns them into a picture name and title. Each decoder first finds a base where the white
 * lead-in or first bright sample lies and derives a black/white threshold from the sample range.
 * It then reads each bit as the sum of two interpolated samples against that threshold. Reads
 * outside the buffer return black through sampleAt and HeaderSamples. Characters are cleaned to
 * upper-case letters, digits and spaces before names are cut from fixed positions.
 */
#include "geo_header.h"

#include "line_resampler.h"

#include <algorithm>
#include <array>

namespace receiver {

namespace {

// Samples outside the buffer read as black.
struct HeaderSamples {
    std::span<const std::uint8_t> h;
    int base = 0;
    int operator()(int i) const {
        // Summed in long long so that a large base plus index cannot overflow int before the range
        // check.
        const long long k = static_cast<long long>(base) + i;
        return k >= 0 && k < static_cast<long long>(h.size()) ? h[static_cast<std::size_t>(k)] : 0;
    }
};

int sampleAt(std::span<const std::uint8_t> h, int i) {
    return i >= 0 && i < static_cast<int>(h.size()) ? h[static_cast<std::size_t>(i)] : 0;
}

int lastIndex(std::span<const std::uint8_t> h) {
    // Index of the last sample looked at, capped at 2399 by the 2400-sample header; an empty
    // buffer gives 0, never -1.
    return std::max(0, std::min(static_cast<int>(h.size()), 2400) - 1);
}

// The end of the white lead-in: the first run of six samples above the level
// within the first searchLength samples, then on while samples stay above
// holdLevel.
int endOfWhiteRun(std::span<const std::uint8_t> h, int searchLength, int level, int holdLevel) {
    // With no run of six found, holding starts from searchLength itself. Example: samples 10 to 15
    // above level make run reach 6 at i = 15, so pos = 16, and pos then moves on while samples
    // stay above holdLevel.
    int pos = searchLength;
    int run = 0;
    for (int i = 0; i < searchLength; ++i) {
        run = sampleAt(h, i) > level ? run + 1 : 0;
        if (run == 6) {
            pos = i + 1;
            break;
        }
    }
    const int last = lastIndex(h);
    while (pos < last && sampleAt(h, pos) > holdLevel)
        ++pos;
    // pos may start past last when searchLength exceeds the buffer; the clamp keeps the result a
    // valid index.
    return std::min(pos, last);
}

bool isNameChar(char c) {
    return c == ' ' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

std::string cleanText(const std::array<int, kHeaderChars>& codes) {
    std::string text(kHeaderChars, ' ');
    for (int c = 0; c < kHeaderChars; ++c)
        text[static_cast<std::size_t>(c)] = cleanHeaderChar(codes[static_cast<std::size_t>(c)]);
    return text;
}

std::string cut(const std::string& s, std::size_t n) {
    return s.size() > n ? s.substr(0, n) : s;
}

} // namespace

char cleanHeaderChar(int code) {
    // Only the low seven bits count, so 255 becomes 127, which is no name character and turns into
    // a space.
    char c = static_cast<char>(code & 0x7F);
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    return isNameChar(c) ? c : ' ';
}

std::string geoDateText(const std::string& t) {
    // Fewer than 21 characters cannot hold both date and time, so no date is appended.
    if (t.size() < 21)
        return {};
    std::string out = " ";
    // The pair at 15-16 comes first, then 13-14, then 11-12, then the four time characters 17 to
    // 20.
    out += t.substr(15, 2);
    out += '-';
    out += t.substr(13, 2);
    out += '-';
    out += t.substr(11, 2);
    out += ' ';
    out += t.substr(17, 4);
    return out;
}

GeoHeader decodeMeteosatHeader(std::span<const std::uint8_t> h) {
    const int base = endOfWhiteRun(h, 60, 150, 150);
    int peak = 0;
    for (int i = 0; i < 600; ++i)
        peak = std::max(peak, sampleAt(h, i));
    // Compared with the sum of two pixels, so a bit is white when their mean exceeds about half
    // the peak: a peak of 200 gives a threshold of 190, met by a pair averaging above 95.
    const int threshold = peak - 10;

    // Each bit is two output pixels of the 10 : 7 resampled scale, counted from
    // the end of the white lead-in.
    const HeaderSamples at{h, base};
    std::array<int, kHeaderChars> codes{};
    for (int c = 0; c < kHeaderChars; ++c) {
        int code = 0;
        for (int j = 0; j < 8; ++j) {
            // Character c starts at output pixel 16c; bit j reads pixels 16c + 2j and the next,
            // most significant bit first.
            const int m = 16 * c + 2 * j;
            const int sum = interpolatePixel(m, at) + interpolatePixel(m + 1, at);
            code = (code << 1) | (sum > threshold ? 1 : 0);
        }
        codes[static_cast<std::size_t>(c)] = code;
    }
    const std::string text = cleanText(codes);
    GeoHeader header;
    header.name = text.substr(21, 4);
    header.title = header.name;
    if (header.name != "TEST" && header.name != "ADMN")
        header.title += geoDateText(text);
    return header;
}

GeoHeader decodeGoesHeader(std::span<const std::uint8_t> h) {
    int lo = 255;
    int hi = 0;
    for (int i = 0; i < 600; ++i) {
        lo = std::min(lo, sampleAt(h, i));
        hi = std::max(hi, sampleAt(h, i));
    }
    // Against a two-sample sum, this puts the cut 2.5 above the midpoint of lo and hi.
    const int threshold = lo + hi + 5;
    const int base = endOfWhiteRun(h, 70, hi / 2 + 25, hi / 2 + 35) + 1;
    const HeaderSamples at{h, 0};

    // The GOES bit clock is not locked to the sample clock: try a range of bit
    // spacings and keep the one that reads most like a header.
    std::array<int, kHeaderChars> best{};
    int bestCount = -1;
    for (int k = 0; k < 20; ++k) {
        const double spacing = (1410 + k) / 1000.0;
        std::array<int, kHeaderChars> codes{};
        int count = 0;
        for (int c = 0; c < kHeaderChars; ++c) {
            int code = 0;
            for (int j = 0; j < 8; ++j) {
                const int i = 16 * c + 2 * j;
                const int sum = interpolateAt(base + i * spacing, at) +
                                interpolateAt(base + (i + 1) * spacing, at);
                code = (code << 1) | (sum > threshold ? 1 : 0);
            }
            // Such codes then count as no name character and clean to a space.
            if (code < 32)
                code = 127;
            codes[static_cast<std::size_t>(c)] = code;
            if (isNameChar(static_cast<char>(code)))
                ++count;
        }
        // On a tie, the later and wider spacing wins because of >=.
        if (count >= bestCount) {
            bestCount = count;
            best = codes;
        }
    }
    // Taken from the raw codes, because cleaning turns 255 into a space: characters 21 and 22 both
    // read with all eight bits white.
    const bool marker = best[21] == 255 && best[22] == 255;
    const std::string text = cleanText(best);
    const std::string code = text.substr(21, 4);
    const std::string prefix = code.substr(0, 2);

    GeoHeader header;
    header.linesToSkip = 2;
    static const char* const kSectors[] = {"NE", "NW", "SE", "SW", "TE", "TW", "US", "FD", "NH"};
    const bool sector =
        std::find(std::begin(kSectors), std::end(kSectors), prefix) != std::end(kSectors);
    if (sector) {
        std::string satellite = "GOES_";
        if (text[5] == 'I')
            satellite = "GOES8_";
        else if (text[5] == 'J')
            satellite = "GOES9_";
        else if (text[5] == 'K')
            satellite = "GOES10";
        std::string channel;
        if (text[8] == 'V')
            channel = "VS";
        else if (text[8] == 'I')
            channel = "IR";
        else if (text[8] == 'W')
            channel = "WV";
        header.name = satellite + prefix + channel;
        header.title = header.name + geoDateText(text);
    } else if ((code[0] == 'C' || code[0] == 'D' || code[0] == 'E') && code[1] >= '0' &&
               code[1] <= '9') {
        header.name = code;
        header.title = code + geoDateText(text);
        header.switchToMeteosat = true;
        header.linesToSkip = 0;
    } else if (marker) {
        header.name = "GOES";
        header.title = "GOES";
        header.linesToSkip = 74;
        header.meteosatLayout = true;
    } else {
        header.name = code;
        header.title = code;
    }
    header.name = cut(header.name, 11);
    header.title = cut(header.title, 39);
    return header;
}

namespace {

// Maps only space, hyphen, the three letter blocks and the digits; any other code gives '?'.
// Example: 0xC3 gives 'A' + 2 = 'C'.
char fromEbcdic(int code) {
    if (code == 0x40)
        return ' ';
    if (code == 0x60)
        return '-';
    if (code >= 0xC1 && code <= 0xC9)
        return static_cast<char>('A' + code - 0xC1);
    if (code >= 0xD1 && code <= 0xD9)
        return static_cast<char>('J' + code - 0xD1);
    if (code >= 0xE2 && code <= 0xE9)
        return static_cast<char>('S' + code - 0xE2);
    if (code >= 0xF0 && code <= 0xF9)
        return static_cast<char>('0' + code - 0xF0);
    return '?';
}

} // namespace

GeoHeader decodeGmsHeader(std::span<const std::uint8_t> h) {
    const int last = lastIndex(h);
    int base = last;
    for (int i = 0; i <= last; ++i) {
        // The first sample at 75 or above is the header's start; without one, base stays at the
        // last index.
        if (sampleAt(h, i) >= 75) {
            base = i;
            break;
        }
    }
    // The range of the header's first 200 samples, lightly smoothed.
    int a = 0;
    int lo = 255;
    int hi = -1;
    for (int i = 0; i < 200; ++i) {
        // Each step halves the old average and adds half the new sample, so a single extreme
        // sample counts only half.
        a = (a + sampleAt(h, base + i)) / 2;
        lo = std::min(lo, a);
        hi = std::max(hi, a);
    }
    const int threshold = lo + hi;
    const HeaderSamples at{h, 0};

    // GMS sends three bits in eight samples; each bit is read at its start and a
    // half bit later.
    std::string text(kHeaderChars, '?');
    for (int c = 0; c < kHeaderChars; ++c) {
        int code = 0;
        for (int j = 0; j < 8; ++j) {
            const int i = 8 * c + j;
            // Bits are 8/3 samples apart: bit 8 (character 1, bit 0) is read at base + 21.33 and
            // again at base + 22.67.
            const double x = base + 8.0 * i / 3.0;
            const int sum = interpolateAt(x, at) + interpolateAt(x + 1.3333, at);
            code = (code << 1) | (sum > threshold ? 1 : 0);
        }
        text[static_cast<std::size_t>(c)] = fromEbcdic(code);
    }

    GeoHeader header;
    // The name is read from character 23, not 21 as in the other decoders; a '?' there, from an
    // unmapped code, yields UNKNOWN.
    if (text.compare(23, 3, "MAN") == 0)
        header.name = "MANAM";
    else if (text[23] == 'T' && text[24] != ' ')
        header.name = "TEST";
    else
        header.name = std::string(1, text[23]);
    if (header.name[0] == '?')
        header.name = "UNKNOWN";
    header.title = text;
    return header;
}

GeoHeader oldGoesHeader() {
    GeoHeader header;
    header.name = "GOES";
    header.title = "GOES";
    header.linesToSkip = 2;
    return header;
}

} // namespace receiver
