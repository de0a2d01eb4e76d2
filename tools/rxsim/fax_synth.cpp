/*
 * Turns a FaxBroadcast into audio frames of a frequency-modulated tone, one block at a time.
 * parseFaxBroadcast builds the settings from text, FaxSynth's constructor fixes the chart width
 * and the frame count, and each generate call maps its frame counter to broadcast time. brightness
 * then walks the broadcast's segments in order and asks faxChartPixel for picture lines.
 * faxChartPixel is a pure function of pixel position, so the chart is drawn on demand, and only
 * the line being sent is cached in the synthesizer.
 */
#include "fax_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

namespace synth {

namespace {

constexpr double kBlackHz = 1500.0;
constexpr double kWhiteHz = 2300.0;
constexpr double kPulseShare = 0.05;

// Sea-level pressure over the chart in hPa: two lows and a high on a
// background, in chart units (0..1 across, 0..1 down).
double pressure(double u, double v) {
    // A round Gaussian dip or rise of the given depth in hPa and radius r in chart units, centred
    // on (cu, cv).
    auto bump = [&](double cu, double cv, double r, double depth) {
        const double du = (u - cu) / r;
        const double dv = (v - cv) / r;
        return depth * std::exp(-(du * du + dv * dv));
    };
    // Lows of 28 and 16 hPa and a high of 18 hPa, at the same chart positions as the labels in
    // faxChartPixel, plus a gentle ±4 hPa undulation.
    return 1013.0 - bump(0.35, 0.4, 0.18, 28.0) - bump(0.75, 0.7, 0.12, 16.0) +
           bump(0.65, 0.25, 0.22, 18.0) + 4.0 * std::sin(5.0 * u + 2.0 * v);
}

// A 3 x 5 block digit, the kind printed beside a low's centre.
bool digitPixel(int digit, int col, int row) {
    static constexpr std::uint16_t kGlyphs[10] = {
        0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF,
    };
    if (col < 0 || col > 2 || row < 0 || row > 4)
        return false;
    // Glyph bits run row by row from bit 14 down, three per row, so row 0, col 0 reads bit 14 and
    // row 4, col 2 reads bit 0.
    return (kGlyphs[digit] >> (14 - (row * 3 + col))) & 1;
}

} // namespace

std::optional<FaxBroadcast> parseFaxBroadcast(const std::string& text, std::string* error) {
    FaxBroadcast b;
    std::istringstream in(text);
    std::string word;
    // Words are split on whitespace and each must be KEY=NUMBER. A repeated key keeps its last
    // value, and empty text gives all defaults.
    while (in >> word) {
        const auto eq = word.find('=');
        const std::string key = word.substr(0, eq);
        char* end = nullptr;
        const std::string valueText = eq == std::string::npos ? "" : word.substr(eq + 1);
        const double v = std::strtod(valueText.c_str(), &end);
        // The whole value must parse as a finite number, so "120x", "nan" or a bare key are
        // rejected.
        const bool number = !valueText.empty() && *end == '\0' && std::isfinite(v);
        auto bad = [&](const char* why) {
            if (error)
                *error = "fax setting " + word + ": " + why;
            return std::nullopt;
        };
        if (!number)
            return bad("KEY=NUMBER expected");
        if (key == "lpm") {
            // Exact comparison, so a fractional speed such as 120.5 is refused; "lines" and "seed"
            // instead truncate fractions.
            if (v != 60 && v != 90 && v != 120 && v != 240)
                return bad("60, 90, 120 or 240");
            b.lpm = static_cast<int>(v);
        } else if (key == "ioc") {
            if (v != 576 && v != 288)
                return bad("576 or 288");
            b.ioc = static_cast<int>(v);
        } else if (key == "lines") {
            if (v < 1 || v > 10000)
                return bad("1 to 10000");
            b.lines = static_cast<int>(v);
        } else if (key == "ppm") {
            if (std::fabs(v) > 3000)
                return bad("-3000 to 3000");
            b.clockErrorPpm = v;
        } else if (key == "noise" || key == "fading") {
            if (v < 0 || v > (key == "noise" ? 10 : 1))
                return bad(key == "noise" ? "0 to 10" : "0 to 1");
            (key == "noise" ? b.noise : b.fading) = v;
        } else if (key == "late" || key == "lost" || key == "lead") {
            if (v < 0 || v > 86400)
                return bad("seconds");
            (key == "late"   ? b.skipSeconds
             : key == "lost" ? b.signalLostAtSeconds
                             : b.leadSeconds) = v;
        } else if (key == "seed") {
            if (v < 0)
                return bad("a whole number");
            b.seed = static_cast<std::uint64_t>(v);
        } else {
            return bad("unknown key");
        }
    }
    return b;
}

std::uint8_t faxChartPixel(int x, int y, int width, int lines) {
    // The white margin (6% of the width) covers the 5% phasing pulse, so the pulse lands in blank
    // paper.
    const int margin = static_cast<int>(width * 0.06);
    if (x < margin)
        return 255;
    // With width 1810, margin is 108, the right edge 1765 and the frame 6 pixels thick.
    const int right = width - width / 40;
    const int frame = std::max(width / 300, 2);
    // The frame: the edges that must come out straight.
    if ((x >= margin && x < margin + frame) || (x >= right - frame && x < right))
        return 0;
    if (x >= right)
        return 255;
    if (y < frame || y >= lines - frame)
        return 0;
    const double u = static_cast<double>(x - margin) / (right - margin);
    const double v = static_cast<double>(y) / lines;
    // Latitude and longitude lines, thin.
    const int gridX = (right - margin) / 8;
    const int gridY = std::max(lines / 8, 1);
    // Grid lines fall every eighth of the framed width and of the lines, e.g. every 207 pixels and
    // every 75 lines for width 1810 and 600 lines.
    if ((x - margin) % gridX == 0 || y % gridY == 0)
        return 0;
    // Pressure labels: 3 x 5 digits of 4 x 4 pixels at the systems' centres.
    struct Label {
        double u, v;
        int value;
    };
    constexpr Label kLabels[] = {{0.35, 0.4, 985}, {0.75, 0.7, 997}, {0.65, 0.25, 1031}};
    // Each digit takes four cells across, three of glyph and one of gap, since digitPixel is blank
    // at column 3.
    const int cell = std::max(width / 450, 2);
    for (const Label& label : kLabels) {
        const int lx = margin + static_cast<int>(label.u * (right - margin));
        const int ly = static_cast<int>(label.v * lines);
        const int digits = label.value >= 1000 ? 4 : 3;
        const int col = (x - lx) / cell;
        const int row = (y - ly) / cell;
        if (x >= lx && y >= ly && col < digits * 4 && row < 5) {
            int value = label.value;
            // Drops the digits to the right of this one: for 985 and col 0, two divisions leave 9.
            for (int d = digits - 1; d > col / 4; --d)
                value /= 10;
            return digitPixel(value % 10, col % 4, row) ? 0 : 255;
        }
    }
    // Isobars every 4 hPa, about two pixels thick.
    const double p = pressure(u, v);
    const double du = (pressure(u + 1.0 / width, v) - p) * width;
    const double dv = (pressure(u, v + 1.0 / lines) - p) * lines;
    // The change of pressure per pixel, floored so that flat spots do not divide by zero. Dividing
    // the distance to the nearest multiple of 4 hPa by it gives the distance in pixels.
    const double gradient = std::max(std::hypot(du / width, dv / lines), 1e-9);
    const double fromLine = std::fabs(std::remainder(p, 4.0));
    return fromLine / gradient < 1.2 ? 0 : 255;
}

FaxSynth::FaxSynth(const FaxBroadcast& broadcast, int rateHz)
    : m_broadcast(broadcast), m_rateHz(rateHz),
      m_width(static_cast<int>(std::lround(std::numbers::pi * broadcast.ioc))),
      m_random(broadcast.seed) {
    // A late start shortens the recording, and the count never goes below zero. With the defaults
    // (356 s) at 8000 Hz and ppm=-300, 2848000 × 0.9997 gives 2847146 frames.
    const double seconds = broadcastSeconds() - m_broadcast.skipSeconds;
    m_totalFrames =
        std::max(0LL, std::llround(seconds * m_rateHz * (1.0 + m_broadcast.clockErrorPpm * 1e-6)));
}

double FaxSynth::pictureStartSeconds() const {
    return m_broadcast.leadSeconds + m_broadcast.startToneSeconds + m_broadcast.phasingSeconds;
}

double FaxSynth::broadcastSeconds() const {
    return pictureStartSeconds() + m_broadcast.lines * lineSeconds() + m_broadcast.stopToneSeconds +
           m_broadcast.blackSeconds + m_broadcast.trailSeconds;
}

// The brightness the station sends at broadcast time t (0..1), or a negative
// value while it is silent.
double FaxSynth::brightness(double t) {
    const FaxBroadcast& b = m_broadcast;
    // The start and stop tones alternate black and white at hz cycles per second of broadcast
    // time.
    auto square = [](double t, double hz) { return std::fmod(t * hz, 1.0) < 0.5 ? 0.0 : 1.0; };
    if (t < b.leadSeconds)
        return -1.0;
    t -= b.leadSeconds;
    if (t < b.startToneSeconds)
        return square(t, b.ioc == 288 ? 675.0 : 300.0);
    t -= b.startToneSeconds;
    const double line = lineSeconds();
    if (t < b.phasingSeconds)
        return std::fmod(t, line) < kPulseShare * line ? 1.0 : 0.0;
    t -= b.phasingSeconds;
    if (t < b.lines * line) {
        // The clamp guards against rounding at the picture's last instant.
        const int y = std::min(static_cast<int>(t / line), b.lines - 1);
        const double across = t / line - y;
        const int x = std::min(static_cast<int>(across * m_width), m_width - 1);
        // Rows are rebuilt only when the line changes, which is what keeps brightness non-const
        // and memory bounded to one line.
        if (y != m_rowLine) {
            m_row.resize(static_cast<std::size_t>(m_width));
            for (int i = 0; i < m_width; ++i)
                m_row[static_cast<std::size_t>(i)] = faxChartPixel(i, y, m_width, b.lines);
            m_rowLine = y;
        }
        return m_row[static_cast<std::size_t>(x)] / 255.0;
    }
    t -= b.lines * line;
    if (t < b.stopToneSeconds)
        return square(t, 450.0);
    t -= b.stopToneSeconds;
    if (t < b.blackSeconds)
        return 0.0;
    return -1.0;
}

std::size_t FaxSynth::generate(std::span<float> out) {
    const FaxBroadcast& b = m_broadcast;
    // A recorder with a positive clock error takes more frames per broadcast second, so each frame
    // spans less broadcast time.
    const double secondsPerFrame = 1.0 / (m_rateHz * (1.0 + b.clockErrorPpm * 1e-6));
    std::size_t n = 0;
    for (; n < out.size() && m_frame < m_totalFrames; ++n, ++m_frame) {
        const double t = b.skipSeconds + static_cast<double>(m_frame) * secondsPerFrame;
        double v = brightness(t);
        if (b.signalLostAtSeconds >= 0.0 && t >= b.signalLostAtSeconds)
            v = -1.0;
        float sample = 0.0f;
        if (v >= 0.0) {
            // Phase is accumulated rather than computed from t, so the tone stays continuous when
            // the frequency jumps between pixels.
            m_phase +=
                2.0 * std::numbers::pi * (kBlackHz + (kWhiteHz - kBlackHz) * v) * secondsPerFrame;
            if (m_phase > 2.0 * std::numbers::pi)
                m_phase -= 2.0 * std::numbers::pi;
            // Fades of a few seconds, never quite to nothing.
            const double fade =
                1.0 - b.fading * (0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * t / 7.3) *
                                            std::sin(2.0 * std::numbers::pi * t / 2.9));
            // The tone's amplitude is 0.5, which stands for 1 in the noise setting; hence the hiss
            // below uses a standard deviation of 0.5 × noise.
            sample = static_cast<float>(0.5 * fade * std::sin(m_phase));
        }
        // Silence still gets hiss, and the random generator advances only when noise is on.
        if (b.noise > 0.0)
            sample += static_cast<float>(0.5 * b.noise) * m_gauss(m_random);
        out[n] = std::clamp(sample, -1.0f, 1.0f);
    }
    return n;
}

} // namespace synth
