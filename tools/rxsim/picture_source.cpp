/*
 * Renders rows for the picture sources and loads pictures from text and PGM files. Each renderRow
 * maps the requested row and column onto unit or source coordinates so that any width and row
 * count shows the same picture: TestChart computes its pattern from those coordinates,
 * TemperatureBands splits the width into equal bands of greys fixed at construction, and
 * RasterPicture resamples stored pixels bilinearly. parseTemperatureScene yields the kelvins for
 * TemperatureBands, and loadPgmPicture reads a PGM header field by field, scales the pixels to
 * 0..255 and wraps them in a RasterPicture.
 */
#include "picture_source.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace synth {

namespace {

std::uint8_t clampByte(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

} // namespace

void TestChart::renderRow(int y, int rows, std::span<std::uint8_t> out) const {
    const int width = static_cast<int>(out.size());
    if (width == 0 || rows <= 0)
        return;
    // Work in unit coordinates so that every resolution shows the same chart.
    const double v = (y + 0.5) / rows;
    // Variant 2 gives a background of 130 and 6 grid cells; variant 1 gives 100 and 8.
    const double background = 70.0 + 30.0 * (m_variant % 3);
    const int gridCells = 6 + (m_variant % 2) * 2;
    for (int x = 0; x < width; ++x) {
        const double u = (x + 0.5) / width;
        double value = background;
        if (v < 0.12) {
            // The ramp runs from black on the left to white on the right.
            value = u * 255.0;
        } else if (v < 0.22) {
            // An eight-step wedge: u = 0.3 gives floor(2.4) = 2, 2 * 255 / 7 = 72.9, stored as 73.
            value = std::floor(u * 8.0) * 255.0 / 7.0;
        } else {
            // Grid lines about one percent wide: visible at every size, yet far
            // apart enough not to look like a line-sync burst.
            const double gu = u * gridCells;
            // The grid fills the rows below the wedge, v from 0.22 to 1, rescaled so that this
            // band also holds gridCells cells.
            const double gv = (v - 0.22) / 0.78 * gridCells;
            // Distances in cells are turned back into percent of the full width (times 100) or
            // full height (times 78, the grid's share), so both directions draw lines about 1.2
            // percent wide.
            const bool onGrid = std::abs(gu - std::round(gu)) * 100.0 / gridCells < 0.6 ||
                                std::abs(gv - std::round(gv)) * 78.0 / gridCells < 0.6;
            if (onGrid)
                value = 200.0;
            // Later assignments win: the ring, centred at (0.5, 0.6), paints over the grid, and
            // the corner blocks paint over both.
            const double du = u - 0.5;
            const double dv = (v - 0.6) * 0.95;
            const double r = std::sqrt(du * du + dv * dv);
            if (std::abs(r - 0.25) < 0.012)
                value = 230.0;
            // Orientation marks.
            if (u < 0.1 && v < 0.34)
                value = 255.0;
            if (u > 0.9 && v > 0.9)
                value = 0.0;
        }
        out[static_cast<std::size_t>(x)] = clampByte(value);
    }
}

void FlatPicture::renderRow(int, int, std::span<std::uint8_t> out) const {
    std::fill(out.begin(), out.end(), m_value);
}

TemperatureBands::TemperatureBands(std::vector<double> kelvins, GreyOfKelvin greyOf)
    : m_kelvins(std::move(kelvins)) {
    // Greys are computed and clamped once here, so renderRow never calls greyOf.
    for (double k : m_kelvins)
        m_greys.push_back(static_cast<std::uint8_t>(std::clamp(greyOf(k), 0, 255)));
}

void TemperatureBands::renderRow(int, int, std::span<std::uint8_t> out) const {
    if (m_greys.empty()) {
        std::fill(out.begin(), out.end(), 0);
        return;
    }
    const std::size_t bands = m_greys.size();
    for (std::size_t x = 0; x < out.size(); ++x)
        out[x] = m_greys[std::min(bands - 1, x * bands / out.size())];
}

std::optional<std::vector<double>> parseTemperatureScene(const std::string& text) {
    if (text.rfind("temp:", 0) != 0)
        return std::nullopt;
    std::vector<double> kelvins;
    std::size_t at = 5;
    // The loop also runs when at equals the size, so a trailing comma or a bare "temp:" yields an
    // empty field and rejects the text.
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string field = text.substr(at, comma - at);
        char* end = nullptr;
        const double k = std::strtod(field.c_str(), &end);
        // The end check rejects trailing characters such as "280K"; the negated range test also
        // rejects NaN.
        if (field.empty() || end != field.c_str() + field.size() || !(k >= 150.0 && k <= 350.0))
            return std::nullopt;
        kelvins.push_back(k);
        if (kelvins.size() > 64)
            return std::nullopt;
        at = comma + 1;
    }
    if (kelvins.empty())
        return std::nullopt;
    return kelvins;
}

RasterPicture::RasterPicture(int width, int height, std::vector<std::uint8_t> pixels)
    : m_width(width), m_height(height), m_pixels(std::move(pixels)) {
    // Bad dimensions collapse to an empty picture, which renderRow paints black.
    if (m_width <= 0 || m_height <= 0 ||
        m_pixels.size() != static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height)) {
        m_width = 0;
        m_height = 0;
        m_pixels.clear();
    }
}

void RasterPicture::renderRow(int y, int rows, std::span<std::uint8_t> out) const {
    if (m_width == 0 || rows <= 0) {
        std::fill(out.begin(), out.end(), 0);
        return;
    }
    // Pixel centres are aligned: 100 source rows shown as 200 give y = 3 the position 1.25, rows 1
    // and 2, weight 0.25; the clamp holds the edges.
    const double sy = std::clamp((y + 0.5) * m_height / rows - 0.5, 0.0, m_height - 1.0);
    const int y0 = static_cast<int>(sy);
    const int y1 = std::min(y0 + 1, m_height - 1);
    const double fy = sy - y0;
    const std::uint8_t* r0 = m_pixels.data() + static_cast<std::size_t>(y0) * m_width;
    const std::uint8_t* r1 = m_pixels.data() + static_cast<std::size_t>(y1) * m_width;
    const double scale = static_cast<double>(m_width) / static_cast<double>(out.size());
    for (std::size_t x = 0; x < out.size(); ++x) {
        const double sx = std::clamp((x + 0.5) * scale - 0.5, 0.0, m_width - 1.0);
        const int x0 = static_cast<int>(sx);
        const int x1 = std::min(x0 + 1, m_width - 1);
        const double fx = sx - x0;
        const double top = r0[x0] + (r0[x1] - r0[x0]) * fx;
        const double bottom = r1[x0] + (r1[x1] - r1[x0]) * fx;
        out[x] = clampByte(top + (bottom - top) * fy);
    }
}

std::shared_ptr<const PictureSource> defaultChart(int variant) {
    return std::make_shared<TestChart>(variant);
}

namespace {

// The next whitespace-separated header field of a PGM file; comments run from
// "#" to the end of the line.
bool pgmField(std::istream& in, long& value) {
    int c = in.get();
    // Whitespace and comment lines before the digits are skipped.
    while (in && (std::isspace(c) || c == '#')) {
        if (c == '#')
            while (in && c != '\n')
                c = in.get();
        c = in.get();
    }
    if (!in || !std::isdigit(c))
        return false;
    value = 0;
    while (in && std::isdigit(c)) {
        value = value * 10 + (c - '0');
        // The cap keeps header numbers from overflowing long.
        if (value > 1000000)
            return false;
        c = in.get();
    }
    return true; // the single whitespace after the field is consumed
}

} // namespace

std::shared_ptr<const PictureSource> loadPgmPicture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[2] = {};
    if (!in.read(magic, 2) || magic[0] != 'P' || magic[1] != '5')
        return nullptr;
    long width = 0, height = 0, maxValue = 0;
    if (!pgmField(in, width) || !pgmField(in, height) || !pgmField(in, maxValue))
        return nullptr;
    // Each field is at most 1000000 and the pixel count at most 64 Mi.
    if (width < 1 || height < 1 || width * height > 64L * 1024 * 1024 || maxValue < 1 ||
        maxValue > 255)
        return nullptr;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
    // The raster starts right after the whitespace that followed maxval; a short file fails here.
    if (!in.read(reinterpret_cast<char*>(pixels.data()),
                 static_cast<std::streamsize>(pixels.size())))
        return nullptr;
    if (maxValue != 255)
        for (auto& p : pixels)
            p = static_cast<std::uint8_t>(std::min<long>(p, maxValue) * 255 / maxValue);
    return std::make_shared<RasterPicture>(static_cast<int>(width), static_cast<int>(height),
                                           std::move(pixels));
}

} // namespace synth
