#include "fax_decoder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace audio {

namespace {

constexpr double kWindowSeconds = 0.1;
// A tone counts once it has held for a second and a half (two windows in a
// row may fail, to noise or a fade).
constexpr int kToneWindows = 15;
constexpr int kToneMisses = 2;
// The share of the brightness's variation at the tone's frequency: a square
// wave has 0.81 of it in its fundamental, pictures and noise about 0.01. Hiss
// in a fade can take the tone's share down to a fifth.
constexpr double kToneShare = 0.15;
// A black-white tone swings the brightness by +-0.5; weak swings are noise.
constexpr double kToneVariance = 0.02;
constexpr double kStart576Hz = 300.0;
constexpr double kStart288Hz = 675.0;
constexpr double kStopHz = 450.0;
// Noise alone drives the frequency outside the station's band (here beyond
// 1100 and 2700 Hz) in a large share of the samples; a station does so rarely.
constexpr double kStrayShare = 0.38;
constexpr float kSilentLevel = 1e-4f;
constexpr int kLostWindows = 100;

// Phasing: the white pulse covers the first twentieth of the line.
constexpr double kPulseShare = 0.05;
constexpr double kSearchSeconds = 6.0;
constexpr double kIdleSearchEverySeconds = 2.0;
constexpr int kFoldBins = 200;
constexpr int kPulseBins = 10;
constexpr double kWhite = 0.6;
constexpr double kBlack = 0.35;
constexpr double kLeastFoldScore = 0.45;
// Phasing runs about 30 s; give up looking for it well after.
constexpr double kLongestPhasingSeconds = 60.0;
constexpr int kLeastPulses = 5;
// How far from the fitted line a pulse centre may lie, as a share of the line.
constexpr double kPulseFitShare = 0.003;
// A fitted clock further off than this is a bad fit, not a sound card.
constexpr double kMostClockPpm = 2000.0;

// The power of one frequency over a block (Goertzel), scaled so that a sine of
// variance s gives s.
struct ToneFilter {
    double coefficient = 0.0;
    double s1 = 0.0;
    double s2 = 0.0;
    void reset() { s1 = s2 = 0.0; }
    void add(double x) {
        const double s = x + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    double power(std::size_t n) const {
        const double p = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        return 2.0 * p / (static_cast<double>(n) * static_cast<double>(n));
    }
};

std::uint8_t toByte(double v) {
    return static_cast<std::uint8_t>(std::clamp(v * 255.0 + 0.5, 0.0, 255.0));
}

} // namespace

int faxWidthForIoc(int ioc) {
    return static_cast<int>(std::lround(std::numbers::pi * ioc));
}

bool isFaxSpeed(int lpm) {
    return std::find(std::begin(kFaxSpeeds), std::end(kFaxSpeeds), lpm) != std::end(kFaxSpeeds);
}

std::string FaxPicture::describe() const {
    std::string text;
    switch (ending) {
    case FaxEnding::StopTone:
        text = "complete";
        break;
    case FaxEnding::NextPicture:
        text = "incomplete: cut by the next start tone";
        break;
    case FaxEnding::SignalLost:
        text = "incomplete: signal lost";
        break;
    case FaxEnding::AudioEnded:
        text = "incomplete: audio ended before the stop tone";
        break;
    case FaxEnding::Stopped:
        text = "incomplete: stopped";
        break;
    case FaxEnding::TooLong:
        text = "incomplete: longer than the longest picture kept";
        break;
    }
    if (!startTone)
        text += ", no start tone";
    if (!phased)
        text += ", no phasing";
    return text;
}

FaxDecoder::FaxDecoder(int rateHz, FaxSettings settings)
    : m_settings(settings), m_demodulator(rateHz), m_rate(m_demodulator.outputRateHz()),
      m_window(static_cast<std::size_t>(std::lround(m_rate * kWindowSeconds))) {
    if (!isFaxSpeed(m_settings.lpm))
        m_settings.lpm = 0;
    if (m_settings.ioc != kFaxIocWide && m_settings.ioc != kFaxIocNarrow)
        m_settings.ioc = 0;
    m_settings.correctionPpm = std::clamp(m_settings.correctionPpm, -kMostClockPpm, kMostClockPpm);
    m_lpm = m_settings.lpm;
    m_ioc = m_settings.ioc;
}

double FaxDecoder::nominalPeriod(int lpm) const {
    return 60.0 * m_rate / lpm * (1.0 + m_settings.correctionPpm * 1e-6);
}

std::vector<FaxPicture> FaxDecoder::takeFinished() {
    std::vector<FaxPicture> out;
    out.swap(m_finished);
    return out;
}

void FaxDecoder::push(std::span<const float> audio) {
    m_frames += static_cast<long long>(audio.size());
    m_demodulator.push(audio, m_values);
    while (m_windowStart + static_cast<long long>(m_window) <= valuesEnd()) {
        analyseWindow(static_cast<std::size_t>(m_windowStart - m_base), m_window);
        m_windowStart += static_cast<long long>(m_window);
        if (m_state == FaxState::Phasing)
            followPhasing();
        if (m_state == FaxState::ReadingImage)
            readLines();
        if (m_state == FaxState::WaitingForTone && m_carrierRun > 0 &&
            m_windowStart - m_lastSearch >= std::llround(kIdleSearchEverySeconds * m_rate)) {
            m_lastSearch = m_windowStart;
            searchPhasing(true);
        }
    }
    long long keepFrom = m_windowStart - std::llround((kSearchSeconds + 1.0) * m_rate);
    if (m_state == FaxState::Phasing) {
        keepFrom = std::min(keepFrom, m_phasingFrom);
        if (m_phasingLocked)
            keepFrom = std::min(keepFrom,
                                static_cast<long long>(std::floor(
                                    m_phasingStart + (m_nextPhasingLine - 1) * m_phasingPeriod)));
    } else if (m_state == FaxState::ReadingImage) {
        keepFrom = std::min(keepFrom, static_cast<long long>(std::floor(m_lineStart)) - 2);
    }
    dropConsumed(keepFrom);
}

void FaxDecoder::dropConsumed(long long keepFrom) {
    const long long dead = keepFrom - m_base;
    // Moving the rest down costs as much as what is kept: wait until there is
    // much to drop.
    if (dead < 65536 || dead < static_cast<long long>(m_values.size()) / 2)
        return;
    m_values.erase(m_values.begin(), m_values.begin() + static_cast<std::ptrdiff_t>(dead));
    m_base = keepFrom;
}

void FaxDecoder::analyseWindow(std::size_t from, std::size_t count) {
    ToneFilter filters[3];
    const double frequencies[3] = {kStart576Hz, kStart288Hz, kStopHz};
    for (int k = 0; k < 3; ++k)
        filters[k].coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * frequencies[k] / m_rate);
    double sum = 0.0;
    double squares = 0.0;
    std::size_t stray = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        const double raw = m_values[i] - 0.5;
        stray += (raw < -1.0 || raw > 1.0) ? 1 : 0;
        // A click of noise swings the frequency far outside the band; held
        // to the band it does not swamp a tone.
        const double v = std::clamp(raw, -0.5, 0.5);
        sum += v;
        squares += v * v;
        for (ToneFilter& f : filters)
            f.add(v);
    }
    const double n = static_cast<double>(count);
    const double variance = std::max(squares / n - (sum / n) * (sum / n), 1e-12);

    // The carrier.
    const bool carrier =
        m_demodulator.level() > kSilentLevel && static_cast<double>(stray) < kStrayShare * n;
    if (carrier) {
        m_carrierRun = std::max(m_carrierRun, 0) + 1;
    } else {
        if (m_carrierRun >= 0)
            m_carrierLostAt = m_base + static_cast<long long>(from);
        m_carrierRun = std::min(m_carrierRun, 0) - 1;
        if (m_carrierRun <= -kLostWindows) {
            if (m_state == FaxState::ReadingImage)
                endPicture(FaxEnding::SignalLost, m_carrierLostAt);
            else if (m_state == FaxState::Phasing)
                stop();
        }
    }

    Tone tone = Tone::None;
    if (m_demodulator.level() > kSilentLevel && variance > kToneVariance) {
        const Tone tones[3] = {Tone::Start576, Tone::Start288, Tone::Stop};
        double best = kToneShare;
        for (int k = 0; k < 3; ++k) {
            const double share = filters[k].power(count) / variance;
            if (share > best) {
                best = share;
                tone = tones[k];
            }
        }
    }
    const long long windowStart = m_base + static_cast<long long>(from);
    // While the start tone lasts, the phasing has not begun.
    if (m_state == FaxState::Phasing && !m_phasingLocked &&
        (tone == Tone::Start576 || tone == Tone::Start288))
        m_phasingFrom = windowStart + static_cast<long long>(count);

    if (tone != Tone::None && tone == m_runTone) {
        ++m_runLength;
        m_runMisses = 0;
    } else if (m_runTone != Tone::None && m_runMisses < kToneMisses && tone == Tone::None) {
        ++m_runMisses;
    } else {
        m_runTone = tone;
        m_runLength = tone == Tone::None ? 0 : 1;
        m_runMisses = 0;
        m_runBegan = windowStart;
        m_runReported = false;
    }
    if (m_runLength >= kToneWindows && !m_runReported) {
        m_runReported = true;
        onTone(m_runTone, m_runBegan);
    }
}

void FaxDecoder::onTone(Tone tone, long long beganAt) {
    if (tone == Tone::Stop) {
        if (m_state == FaxState::ReadingImage)
            endPicture(FaxEnding::StopTone, beganAt);
        else if (m_state == FaxState::Phasing)
            stop();
        return;
    }
    if (m_state == FaxState::ReadingImage)
        endPicture(FaxEnding::NextPicture, beganAt);
    const int heard = tone == Tone::Start576 ? kFaxIocWide : kFaxIocNarrow;
    m_ioc = m_settings.ioc != 0 ? m_settings.ioc : heard;
    if (m_state == FaxState::Phasing && m_toneHeard)
        return;
    m_state = FaxState::Phasing;
    m_toneHeard = true;
    m_lpm = m_settings.lpm;
    m_phasingLocked = false;
    m_pulses.clear();
    m_phasingFrom = m_windowStart + static_cast<long long>(m_window);
    m_phasingBegan = m_phasingFrom;
}

bool FaxDecoder::searchPhasing(bool idle) {
    const long long length = std::llround(kSearchSeconds * m_rate);
    const long long from = idle ? m_windowStart - length : m_phasingFrom;
    if (from < m_base || from + length > valuesEnd())
        return false;
    const int stride = idle ? 2 : 1;
    int bestLpm = 0;
    double bestScore = kLeastFoldScore;
    double bestCentre = 0.0;
    for (const int lpm : kFaxSpeeds) {
        if (m_settings.lpm != 0 && lpm != m_settings.lpm)
            continue;
        const double period = nominalPeriod(lpm);
        double sums[kFoldBins] = {};
        int counts[kFoldBins] = {};
        const double binsPerValue = kFoldBins / period;
        double bin = 0.0;
        for (long long i = from; i < from + length; i += stride) {
            const int b = std::min(static_cast<int>(bin), kFoldBins - 1);
            sums[b] += bright(i);
            ++counts[b];
            bin += binsPerValue * stride;
            if (bin >= kFoldBins)
                bin -= kFoldBins;
        }
        double means[kFoldBins];
        double total = 0.0;
        for (int b = 0; b < kFoldBins; ++b) {
            means[b] = counts[b] > 0 ? sums[b] / counts[b] : 0.0;
            total += means[b];
        }
        double window = 0.0;
        for (int b = 0; b < kPulseBins; ++b)
            window += means[b];
        for (int s = 0; s < kFoldBins; ++s) {
            const double pulse = window / kPulseBins;
            const double rest = (total - window) / (kFoldBins - kPulseBins);
            if (pulse > kWhite && rest < kBlack && pulse - rest > bestScore) {
                bestScore = pulse - rest;
                bestLpm = lpm;
                bestCentre = from + (s + kPulseBins / 2.0) / kFoldBins * period;
            }
            window += means[(s + kPulseBins) % kFoldBins] - means[s];
        }
    }
    if (bestLpm == 0)
        return false;
    if (idle) {
        m_state = FaxState::Phasing;
        m_toneHeard = false;
        m_ioc = m_settings.ioc != 0 ? m_settings.ioc : kFaxIocWide;
        m_phasingBegan = from;
    }
    m_lpm = bestLpm;
    m_phasingLocked = true;
    m_phasingPeriod = nominalPeriod(bestLpm);
    m_phasingStart = bestCentre;
    m_nextPhasingLine = 0;
    m_notPhasing = 0;
    m_pulses.clear();
    m_phasingFrom = from;
    return true;
}

bool FaxDecoder::measurePulse(double expectedCentre, double period, double* centre) const {
    auto clampIndex = [&](double x) {
        return std::clamp(static_cast<long long>(std::floor(x)), m_base, valuesEnd() - 1);
    };
    double c = expectedCentre;
    // The centre of the white above mid-grey, twice: the second time on a
    // window centred on the first answer.
    for (const double half : {1.5 * kPulseShare * period, 0.8 * kPulseShare * period}) {
        double weight = 0.0;
        double moment = 0.0;
        for (long long i = clampIndex(c - half); i <= clampIndex(c + half); ++i) {
            const double w = std::clamp(static_cast<double>(valueAt(i)) - 0.5, 0.0, 1.0);
            weight += w;
            moment += w * static_cast<double>(i);
        }
        if (weight <= 0.0)
            return false;
        c = moment / weight;
    }
    auto mean = [&](double a, double b) {
        double s = 0.0;
        long long n = 0;
        for (long long i = clampIndex(a); i <= clampIndex(b); i += 2, ++n)
            s += bright(i);
        return n > 0 ? s / static_cast<double>(n) : 0.0;
    };
    *centre = c;
    return mean(c - 0.4 * kPulseShare * period, c + 0.4 * kPulseShare * period) > kWhite &&
           mean(c + 1.2 * kPulseShare * period, c + (1.0 - 1.2 * kPulseShare) * period) < kBlack;
}

void FaxDecoder::fitPulses(double* first, double* period) const {
    // Least squares of centre on line; then again without the pulses that
    // noise moved far from the line.
    std::vector<bool> used(m_pulses.size(), true);
    double a = m_phasingStart;
    double b = m_phasingPeriod;
    for (int pass = 0; pass < 2; ++pass) {
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (std::size_t k = 0; k < m_pulses.size(); ++k) {
            if (!used[k])
                continue;
            const double x = m_pulses[k].line;
            const double y = m_pulses[k].centre;
            n += 1;
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        const double d = n * sxx - sx * sx;
        if (n < 2 || d <= 0.0)
            break;
        b = (n * sxy - sx * sy) / d;
        a = (sy - b * sx) / n;
        std::vector<double> residuals;
        for (const Pulse& p : m_pulses)
            residuals.push_back(std::fabs(p.centre - (a + b * p.line)));
        std::vector<double> sorted = residuals;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        const double limit = std::max(3.0 * sorted[sorted.size() / 2], 2.0);
        for (std::size_t k = 0; k < m_pulses.size(); ++k)
            used[k] = residuals[k] <= limit;
    }
    *first = a;
    *period = b;
}

void FaxDecoder::followPhasing() {
    if (!m_phasingLocked) {
        if (searchPhasing(false))
            return followPhasing();
        if (static_cast<double>(m_windowStart - m_phasingFrom) / m_rate >= kSearchSeconds)
            m_phasingFrom += std::llround(m_rate);
        // Heard a start tone but no phasing: the picture starts here, at the
        // nominal speed, unphased.
        if (m_toneHeard &&
            static_cast<double>(m_windowStart - m_phasingBegan) / m_rate > kLongestPhasingSeconds) {
            const int lpm = m_lpm != 0 ? m_lpm : 120;
            m_lpm = lpm;
            beginPicture(static_cast<double>(m_windowStart), nominalPeriod(lpm), false);
        }
        return;
    }
    for (;;) {
        const double expected = m_phasingStart + m_nextPhasingLine * m_phasingPeriod;
        if (expected + 1.1 * m_phasingPeriod >= static_cast<double>(valuesEnd()))
            return;
        double centre = 0.0;
        // Once the fit holds, a phasing pulse lies where it says, to a few
        // samples; a picture line that happens to begin white and go on black
        // (the heavy top edge of a chart) puts its white elsewhere.
        const double tolerance = m_pulses.size() >= 8
                                     ? std::max(kPulseFitShare * m_phasingPeriod, 3.0)
                                     : kPulseShare * m_phasingPeriod;
        if (measurePulse(expected, m_phasingPeriod, &centre) &&
            std::fabs(centre - expected) < tolerance) {
            m_pulses.push_back({m_nextPhasingLine, centre});
            m_notPhasing = 0;
            if (m_pulses.size() >= 4)
                fitPulses(&m_phasingStart, &m_phasingPeriod);
        } else {
            ++m_notPhasing;
        }
        ++m_nextPhasingLine;
        const bool tooLong = m_nextPhasingLine * m_phasingPeriod > kLongestPhasingSeconds * m_rate;
        if (m_notPhasing < 2 && !tooLong)
            continue;
        if (static_cast<int>(m_pulses.size()) < kLeastPulses) {
            // A chance likeness: look again.
            m_phasingLocked = false;
            m_pulses.clear();
            if (!m_toneHeard)
                m_state = FaxState::WaitingForTone;
            else
                m_phasingFrom = std::llround(expected);
            return;
        }
        double first = 0.0;
        double period = 0.0;
        fitPulses(&first, &period);
        const double nominal = 60.0 * m_rate / m_lpm;
        if (std::fabs(period / nominal - 1.0) * 1e6 > kMostClockPpm)
            period = nominalPeriod(m_lpm);
        const int firstLine = m_nextPhasingLine - m_notPhasing;
        beginPicture(first + firstLine * period - kPulseShare / 2.0 * period, period, true);
        return;
    }
}

void FaxDecoder::beginPicture(double lineStart, double period, bool phased) {
    if (m_ioc == 0)
        m_ioc = kFaxIocWide;
    if (m_lpm == 0)
        m_lpm = 120;
    m_state = FaxState::ReadingImage;
    m_picture = FaxPicture{};
    m_picture.width = faxWidthForIoc(m_ioc);
    m_picture.ioc = m_ioc;
    m_picture.lpm = m_lpm;
    m_picture.startFrame = std::max(0LL, std::llround(lineStart) * m_demodulator.decimation() -
                                             m_demodulator.delayFrames());
    m_picture.startTone = m_toneHeard;
    m_picture.phased = phased;
    m_picture.clockPpm = (period / (60.0 * m_rate / m_lpm) - 1.0) * 1e6;
    m_lineStart = std::max(lineStart, static_cast<double>(m_base));
    m_period = period;
    m_lineStarts.clear();
    readLines();
}

void FaxDecoder::readLines() {
    const int width = m_picture.width;
    const double step = m_period / width;
    while (m_state == FaxState::ReadingImage && m_lineStart + m_period + 2.0 < valuesEnd()) {
        const std::size_t row = m_picture.pixels.size();
        m_picture.pixels.resize(row + static_cast<std::size_t>(width));
        std::uint8_t* out = m_picture.pixels.data() + row;
        // Each pixel is the mean brightness over its stretch of the line, the
        // values at either end weighted by how much of them it covers.
        for (int x = 0; x < width; ++x) {
            const double a = m_lineStart + x * step;
            const double b = a + step;
            const long long first = static_cast<long long>(std::floor(a));
            const long long last = static_cast<long long>(std::ceil(b)) - 1;
            double sum = 0.0;
            double covered = 0.0;
            for (long long i = std::max(first, m_base); i <= last && i < valuesEnd(); ++i) {
                const double share =
                    std::min(b, static_cast<double>(i + 1)) - std::max(a, static_cast<double>(i));
                sum += share * bright(i);
                covered += share;
            }
            out[x] = toByte(covered > 0.0 ? sum / covered : 0.0);
        }
        m_lineStarts.push_back(m_lineStart);
        m_lineStart += m_period;
        if (m_picture.lines() >= kFaxMostLines)
            endPicture(FaxEnding::TooLong, valuesEnd());
    }
}

// A chart taken without phasing leans when the recorder's clock is off: each
// line starts a little later (or earlier) in the chart than the one before.
// Charts are full of vertical lines (the frame, meridians, text), so a line
// matches the one kLag lines above it best when shifted by the lean of kLag
// lines; the median over the chart is the lean, and each line is turned back
// by its share. The lines wrap round, as the broadcast's lines follow on.
namespace {

void straightenFromPicture(FaxPicture& p) {
    constexpr int kLag = 16;
    constexpr int kLeastLines = 3 * kLag;
    // Up to 1000 ppm of lean.
    const int width = p.width;
    const int lines = p.lines();
    if (lines < kLeastLines || width < 64)
        return;
    const int most = static_cast<int>(std::ceil(1e-3 * width * kLag)) + 2;
    std::vector<double> shifts;
    std::vector<double> a(static_cast<std::size_t>(width));
    std::vector<double> b(static_cast<std::size_t>(width));
    std::vector<double> scores(static_cast<std::size_t>(2 * most + 1));
    for (int y = kLag; y < lines; y += 2) {
        const std::uint8_t* row = p.pixels.data() + static_cast<std::size_t>(y) * width;
        const std::uint8_t* above = row - static_cast<std::size_t>(kLag) * width;
        double meanA = 0.0;
        double meanB = 0.0;
        for (int x = 0; x < width; ++x) {
            meanA += row[x];
            meanB += above[x];
        }
        meanA /= width;
        meanB /= width;
        for (int x = 0; x < width; ++x) {
            a[static_cast<std::size_t>(x)] = row[x] - meanA;
            b[static_cast<std::size_t>(x)] = above[x] - meanB;
        }
        for (int s = -most; s <= most; ++s) {
            double sum = 0.0;
            for (int x = 0; x < width; x += 2)
                sum += a[static_cast<std::size_t>(x)] *
                       b[static_cast<std::size_t>(((x - s) % width + width) % width)];
            scores[static_cast<std::size_t>(s + most)] = sum;
        }
        const auto best = std::max_element(scores.begin(), scores.end());
        const int at = static_cast<int>(best - scores.begin());
        if (*best <= 0.0 || at == 0 || at == 2 * most)
            continue;
        // The peak between samples, from the parabola through its neighbours.
        const double l = scores[static_cast<std::size_t>(at - 1)];
        const double r = scores[static_cast<std::size_t>(at + 1)];
        const double bend = l - 2.0 * *best + r;
        const double offset = bend < 0.0 ? 0.5 * (l - r) / bend : 0.0;
        shifts.push_back(at - most + offset);
    }
    if (static_cast<int>(shifts.size()) < kLeastLines / 4)
        return;
    std::nth_element(shifts.begin(), shifts.begin() + shifts.size() / 2, shifts.end());
    const double lean = shifts[shifts.size() / 2] / kLag; // pixels a line
    if (std::fabs(lean) * lines < 1.0)
        return;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(width));
    for (int y = 0; y < lines; ++y) {
        std::uint8_t* row = p.pixels.data() + static_cast<std::size_t>(y) * width;
        const long long turn = std::llround(lean * y);
        const int by = static_cast<int>(((turn % width) + width) % width);
        for (int x = 0; x < width; ++x)
            line[static_cast<std::size_t>(x)] = row[(x + by) % width];
        std::copy(line.begin(), line.end(), row);
    }
    p.clockPpm += lean / width * 1e6;
}

} // namespace

void FaxDecoder::endPicture(FaxEnding ending, long long cutAt) {
    // Lines that began more than half a line after the end began carry the
    // tone or the noise that ended the picture.
    std::size_t keep = m_lineStarts.size();
    while (keep > 0 && m_lineStarts[keep - 1] > static_cast<double>(cutAt) - 0.5 * m_period)
        --keep;
    m_picture.pixels.resize(keep * static_cast<std::size_t>(m_picture.width));
    m_picture.ending = ending;
    if (!m_picture.phased)
        straightenFromPicture(m_picture);
    if (m_picture.lines() > 0)
        m_finished.push_back(std::move(m_picture));
    m_picture = FaxPicture{};
    m_lineStarts.clear();
    m_state = FaxState::WaitingForTone;
    m_toneHeard = false;
    m_phasingLocked = false;
    m_pulses.clear();
    m_lpm = m_settings.lpm;
    m_ioc = m_settings.ioc;
    m_lastSearch = m_windowStart;
}

void FaxDecoder::finish() {
    if (m_state == FaxState::ReadingImage)
        endPicture(FaxEnding::AudioEnded, valuesEnd());
}

void FaxDecoder::startNow() {
    if (m_state == FaxState::ReadingImage)
        return;
    if (m_lpm == 0)
        m_lpm = 120;
    if (m_ioc == 0)
        m_ioc = kFaxIocWide;
    m_toneHeard = false;
    // The line begins with the audio taken next, which the filter has not
    // yet given out.
    const double next =
        static_cast<double>(m_frames + m_demodulator.delayFrames()) / m_demodulator.decimation();
    beginPicture(next, nominalPeriod(m_lpm), false);
}

void FaxDecoder::stop() {
    if (m_state == FaxState::ReadingImage) {
        endPicture(FaxEnding::Stopped, valuesEnd());
        return;
    }
    m_state = FaxState::WaitingForTone;
    m_toneHeard = false;
    m_phasingLocked = false;
    m_pulses.clear();
    m_lpm = m_settings.lpm;
    m_ioc = m_settings.ioc;
}

} // namespace audio
