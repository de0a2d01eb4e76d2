#include "wefax_signal.h"

#include <cmath>

namespace wefax {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kRate = 4800;

int asciiToEbcdic(char c) {
    if (c == ' ')
        return 0x40;
    if (c == '-')
        return 0x60;
    if (c >= 'A' && c <= 'I')
        return 0xC1 + (c - 'A');
    if (c >= 'J' && c <= 'R')
        return 0xD1 + (c - 'J');
    if (c >= 'S' && c <= 'Z')
        return 0xE2 + (c - 'S');
    if (c >= '0' && c <= '9')
        return 0xF0 + (c - '0');
    return 0x00; // no translation: reads back as '?'
}

bool bitOf(const std::vector<int>& codes, int bit) {
    const int c = bit / 8;
    if (c < 0 || c >= static_cast<int>(codes.size()))
        return false;
    return (codes[static_cast<std::size_t>(c)] >> (7 - bit % 8)) & 1;
}

} // namespace

Samples tone(int samples, double hz) {
    Samples out(static_cast<std::size_t>(samples));
    for (int i = 0; i < samples; ++i)
        out[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(128 + 100 * std::sin(kTwoPi * hz * i / kRate));
    return out;
}

Samples flat(int samples, std::uint8_t value) {
    return Samples(static_cast<std::size_t>(samples), value);
}

void append(Samples& to, const Samples& from) {
    to.insert(to.end(), from.begin(), from.end());
}

Samples preamble(receiver::GeoSatellite type, bool goes8) {
    using receiver::GeoSatellite;
    const bool oldGoes = type == GeoSatellite::Goes && !goes8;
    const int firstSkip = oldGoes ? 92400 : 21600;
    const int secondSkip = type == GeoSatellite::Gms ? 3600 : (oldGoes ? 0 : 1200);
    Samples s = flat(1000, 90);
    append(s, tone(3 * kRate, 300));
    append(s, flat(firstSkip + 2400, 250));
    // The black edge: two samples that end phasing, one more, then the skip.
    append(s, flat(3 + secondSkip, 10));
    return s;
}

std::vector<int> codesOf(const std::string& text) {
    std::vector<int> codes;
    for (char c : text)
        codes.push_back(static_cast<unsigned char>(c));
    return codes;
}

Samples meteosatHeader(const std::string& text) {
    Samples h = flat(10, 0);
    append(h, flat(40, 255));
    const std::vector<int> codes = codesOf(text);
    // Bits are two pixels of the 10 : 7 scale wide.
    const int base = static_cast<int>(h.size());
    while (h.size() < 2400) {
        const int rel = static_cast<int>(h.size()) - base;
        const int pixel = rel * 7 / 10;
        h.push_back(bitOf(codes, pixel / 2) ? 255 : 0);
    }
    return h;
}

Samples goesHeader(const std::vector<int>& codes, double bitSpacing) {
    Samples h = flat(10, 0);
    append(h, flat(40, 255));
    // The decoder's base is one sample past the end of the white lead-in.
    append(h, flat(1, 0));
    const int base = static_cast<int>(h.size());
    while (h.size() < 2400) {
        const int rel = static_cast<int>(h.size()) - base;
        const int bit = static_cast<int>(rel / (2 * bitSpacing));
        h.push_back(bitOf(codes, bit) ? 255 : 0);
    }
    return h;
}

Samples gmsHeader(const std::string& text) {
    std::vector<int> codes;
    for (char c : text)
        codes.push_back(asciiToEbcdic(c));
    Samples h = flat(30, 0);
    const int base = static_cast<int>(h.size());
    while (h.size() < 2400) {
        const int rel = static_cast<int>(h.size()) - base;
        h.push_back(bitOf(codes, rel * 3 / 8) ? 255 : 0);
    }
    return h;
}

Samples lineOf(const std::uint8_t* row, bool rightToLeft) {
    Samples line(1200);
    // Sample s lies at pixel position 0.7 s; interpolate linearly between pixels.
    for (int s = 0; s < 1200; ++s) {
        const double x = 0.7 * s;
        const int p = static_cast<int>(x);
        const double t = x - p;
        const int q = p + 1 < 840 ? p + 1 : 839;
        auto px = [&](int n) { return row[rightToLeft ? 839 - n : n]; };
        line[static_cast<std::size_t>(s)] =
            static_cast<std::uint8_t>(std::lround((1 - t) * px(p) + t * px(q)));
    }
    return line;
}

Samples pictureLines(const Picture& picture, bool meteosatLayout, int lines) {
    Samples out;
    out.reserve(static_cast<std::size_t>(lines) * 1200);
    for (int k = 0; k < lines; ++k) {
        const int row = meteosatLayout ? 799 - k : k;
        append(out,
               lineOf(picture.data() + static_cast<std::ptrdiff_t>(row) * 840, meteosatLayout));
    }
    return out;
}

Samples stopToneLine() {
    return tone(1200, 450);
}

Picture testChart(int seed) {
    Picture p(840 * 800);
    for (int y = 0; y < 800; ++y) {
        for (int x = 0; x < 840; ++x) {
            const double v = 128 + 60 * std::sin(x / (37.0 + seed)) * std::cos(y / 53.0) +
                             40 * std::sin((x + 2 * y) / 90.0);
            p[static_cast<std::size_t>(y * 840 + x)] = static_cast<std::uint8_t>(v);
        }
    }
    return p;
}

Picture fromBuffer(const std::uint8_t* buffer) {
    Picture p(840 * 800);
    for (int y = 0; y < 800; ++y) {
        for (int x = 0; x < 840; ++x)
            p[static_cast<std::size_t>(y * 840 + x)] = buffer[(799 - y) * 840 + x];
    }
    return p;
}

double psnr(const Picture& a, const Picture& b, int margin) {
    double sum = 0;
    long count = 0;
    for (int y = 0; y < 800; ++y) {
        for (int x = margin; x < 840 - margin; ++x) {
            const double d = double(a[static_cast<std::size_t>(y * 840 + x)]) -
                             double(b[static_cast<std::size_t>(y * 840 + x)]);
            sum += d * d;
            ++count;
        }
    }
    const double mse = sum / static_cast<double>(count);
    return mse <= 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace wefax
