#include "geo_decoder.h"

#include "line_resampler.h"
#include "signal_gaps.h"
#include "tone_detector.h"

#include "platform/station_clock.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace receiver {

namespace {

constexpr int kSyncBlock = 50;
constexpr int kSuspendedPollMs = 50;
// Longer away from a real-time source than its buffer covers (a serial port
// holds well under a second of samples), and samples were lost unseen.
constexpr long long kStallMs = 4000;

// Samples skipped after the first white block of the phasing, and after the
// black edge that ends it.
int phasingSkip(GeoSatellite type, bool goes8) {
    return type == GeoSatellite::Goes && !goes8 ? 92400 : 21600;
}
int edgeSkip(GeoSatellite type, bool goes8) {
    if (type == GeoSatellite::Gms)
        return 3600;
    if (type == GeoSatellite::Goes && !goes8)
        return 0;
    return 1200;
}

} // namespace

long long GeoDecoderEnvironment::nowMs() {
    return platform::stationClockMs();
}

long long GeoDecoderEnvironment::steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

GeoDecoder::GeoDecoder(SampleSource& source, GeoOutputs& outputs,
                       const GeoDecoderSettings& settings, GeoDecoderEnvironment& environment)
    : m_source(source), m_outputs(outputs), m_settings(settings), m_env(environment),
      m_slip(settings.gmsSlipValue) {}

bool GeoDecoder::alive() {
    return !m_sourceEnded && m_env.running();
}

bool GeoDecoder::take(std::span<std::uint8_t> out) {
    if (!m_source.take(out))
        m_sourceEnded = true;
    return alive();
}

bool GeoDecoder::stillSynchronising() {
    return alive() && m_outputs.state.load(std::memory_order_acquire) == GeoState::Synchronizing;
}

void GeoDecoder::takeChangedSettings() {
    std::optional<GeoDecoderSettings> changed = m_env.changedSettings();
    if (!changed)
        return;
    m_settings = *changed;
    m_slip = GmsSlip(m_settings.gmsSlipValue);
    m_pictureType = m_settings.satellite;
    m_outputs.pictureType.store(static_cast<int>(m_pictureType), std::memory_order_release);
}

GeoDecoder::Outcome GeoDecoder::receivePicture(std::uint8_t* buffer) {
    m_pictureType = m_settings.satellite;
    m_outputs.pictureType.store(static_cast<int>(m_pictureType), std::memory_order_release);
    takeChangedSettings();
    m_headerRead = false;
    if (!waitForPictureStart())
        return alive() ? Outcome::Abandoned : Outcome::Stopped;
    m_outputs.startTimeMs.store(m_env.nowMs(), std::memory_order_release);
    return readLines(buffer);
}

bool GeoDecoder::waitForPictureStart() {
    int toneRun = 0;
    std::array<std::uint8_t, kToneWindowSamples> window{};
    while (alive()) {
        const int state = m_outputs.state.load(std::memory_order_acquire);
        switch (state) {
        case GeoState::Suspended:
            m_wasSuspended = true;
            toneRun = 0;
            m_env.pauseMs(kSuspendedPollMs);
            break;
        case GeoState::WaitingForTone: {
            if (m_wasSuspended) {
                m_wasSuspended = false;
                m_env.resumedFromSuspension();
            }
            if (toneRun == 0)
                takeChangedSettings();
            if (!take(window))
                return false;
            toneRun = isStartToneWindow(window) ? toneRun + 1 : 0;
            if (toneRun >= kToneRunNeeded) {
                toneRun = 0;
                int expected = GeoState::WaitingForTone;
                m_outputs.state.compare_exchange_strong(expected, GeoState::Synchronizing,
                                                        std::memory_order_acq_rel);
            } else {
                m_env.afterToneWindow();
            }
            break;
        }
        case GeoState::Synchronizing:
            synchronise();
            break;
        case GeoState::ReadingImage:
            // Either the header has been read, or the user started the picture
            // by hand (the name is then "ASYNC" and the layout the satellite's
            // own).
            return true;
        default:
            // Nobody wants a picture in any other state; the caller decides
            // whether to look again.
            m_env.pauseMs(kSuspendedPollMs);
            return false;
        }
    }
    return false;
}

bool GeoDecoder::synchronise() {
    const GeoSatellite type = m_settings.satellite;
    const bool goes8 = m_settings.goes8Mode;
    std::array<std::uint8_t, kSyncBlock> block{};

    // The phasing lines are mostly white: find the first wholly white block.
    while (true) {
        if (!stillSynchronising() || !take(block))
            return false;
        if (std::all_of(block.begin(), block.end(), [](std::uint8_t s) { return s >= 150; }))
            break;
    }
    for (int skipped = 0; skipped < phasingSkip(type, goes8); skipped += kSyncBlock) {
        if (!stillSynchronising() || !take(block))
            return false;
    }
    // The rising edge into white, then the falling edge into black that marks
    // the end of phasing.
    std::uint8_t sample = 0;
    std::span<std::uint8_t> one(&sample, 1);
    int previous = 0;
    while (true) {
        if (!stillSynchronising() || !take(one))
            return false;
        const bool found = previous > 165 && sample > 180;
        previous = sample;
        if (found)
            break;
    }
    if (!take(one))
        return false;
    previous = 255;
    while (true) {
        if (!stillSynchronising() || !take(one))
            return false;
        const bool found = previous < 60 && sample < 60;
        previous = sample;
        if (found)
            break;
    }
    if (!take(one))
        return false;
    std::array<std::uint8_t, kSamplesPerLine> skip{};
    for (int left = edgeSkip(type, goes8); left > 0;) {
        const int n = std::min<int>(left, kSamplesPerLine);
        if (!stillSynchronising() || !take(std::span(skip).first(static_cast<std::size_t>(n))))
            return false;
        left -= n;
    }

    if (!stillSynchronising() || !take(m_header))
        return false;
    GeoHeader header;
    switch (type) {
    case GeoSatellite::Meteosat:
        header = decodeMeteosatHeader(m_header);
        break;
    case GeoSatellite::Goes:
        header = goes8 ? decodeGoesHeader(m_header) : oldGoesHeader();
        break;
    case GeoSatellite::Gms:
        header = decodeGmsHeader(m_header);
        break;
    }
    GeoSatellite layout = type;
    if (type == GeoSatellite::Goes) {
        if (header.switchToMeteosat) {
            layout = GeoSatellite::Meteosat;
        } else {
            for (int line = 0; line < header.linesToSkip; ++line) {
                if (!stillSynchronising() || !take(m_line))
                    return false;
            }
            if (header.meteosatLayout)
                layout = GeoSatellite::Meteosat;
        }
    }
    // The layout goes out with the header, so the window sees both together.
    if (!m_outputs.publishHeader(QString::fromLatin1(header.name.c_str()),
                                 QString::fromLatin1(header.title.c_str()), layout))
        return false;
    m_pictureType = layout;
    m_headerRead = true;
    return true;
}

bool GeoDecoder::takeLine() {
    if (m_pictureType == GeoSatellite::Gms && m_settings.satellite == GeoSatellite::Gms &&
        m_settings.gmsSlipEnabled) {
        if (!take(std::span(m_line).first(kSamplesPerLine - 1)))
            return false;
        m_line[kSamplesPerLine - 1] = 0;
        std::array<std::uint8_t, 2> extra{};
        const int more = m_slip.samplesAfterLine();
        return more == 0 || take(std::span(extra).first(static_cast<std::size_t>(more)));
    }
    return take(m_line);
}

GeoDecoder::LineSignal GeoDecoder::judgeLine(std::span<const std::uint8_t> samples, bool lost) {
    if (lost)
        return LineSignal::Lost;
    if (isSilentLine(samples))
        return LineSignal::Silent;
    if (isHissLine(samples))
        return LineSignal::Hiss;
    return LineSignal::Carried;
}

GeoDecoder::Outcome GeoDecoder::readLines(std::uint8_t* buffer) {
    m_slip.restart();
    const bool meteosatLayout = m_pictureType == GeoSatellite::Meteosat;
    const bool goes = m_pictureType == GeoSatellite::Goes;
    // With the slip correction a GMS line is not 1200 samples of the stream, so
    // lines cannot be put back by the samples lost.
    const bool contiguous = !(m_pictureType == GeoSatellite::Gms && m_settings.gmsSlipEnabled);
    // Line k of the transmission is line n counted from the top of the picture.
    auto lineFromTop = [&](int k) { return meteosatLayout ? kGeoHeight - 1 - k : k; };
    auto rowOf = [&](int k) {
        return buffer + static_cast<std::ptrdiff_t>(kGeoHeight - 1 - lineFromTop(k)) * kGeoWidth;
    };
    auto storeLine = [&](int k, std::span<const std::uint8_t, kSamplesPerLine> samples) {
        resampleLine(samples, m_pixels);
        if (meteosatLayout) {
            // Meteosat scans from the bottom of the picture upwards and each line
            // from right to left.
            std::reverse_copy(m_pixels.begin(), m_pixels.end(), rowOf(k));
        } else {
            std::memcpy(rowOf(k), m_pixels.data(), kGeoWidth);
        }
    };
    auto rawLine = [&](int k) {
        return std::span<std::uint8_t, kSamplesPerLine>(
            m_raw.data() + static_cast<std::size_t>(k) * kSamplesPerLine, kSamplesPerLine);
    };
    m_raw.resize(static_cast<std::size_t>(kGeoPixels / kGeoWidth) * kSamplesPerLine);
    m_lineSignal.fill(LineSignal::Lost);

    bool previousStopTone = false;
    bool previousStartTone = false;
    // Known to have been carried past the last line read: the stop tone heard.
    bool carriedAfter = false;
    // The first line that does not belong to this picture, when the stream was
    // found to have moved on to a later one.
    int foreignFrom = kGeoHeight;
    int earlyStopLine = -1;
    const int breaks = m_source.streamBreaks();
    Outcome outcome = Outcome::Complete;
    long long lastLineAt = m_env.steadyMs();
    int k = 0;
    for (; k < kGeoHeight; ++k) {
        if (!alive()) {
            outcome = Outcome::Stopped;
            break;
        }
        if (m_outputs.state.load(std::memory_order_acquire) != GeoState::ReadingImage) {
            outcome = Outcome::Abandoned;
            break;
        }
        const std::uint64_t lostBefore = m_source.lostSamples();
        if (!takeLine()) {
            outcome = Outcome::Stopped;
            break;
        }
        if (m_source.streamBreaks() != breaks) {
            // A reopened port streams from wherever the satellite now is: the
            // picture ends here and the next one is found by its start tone.
            outcome = Outcome::Cut;
            break;
        }
        const long long now = m_env.steadyMs();
        if (m_source.realTime() && now - lastLineAt > kStallMs) {
            // The thread was away longer than the port holds samples: what the
            // port delivers now was sent after an unknown stretch, perhaps in a
            // later picture. Nothing from here on is placed in this one.
            outcome = Outcome::Cut;
            break;
        }
        lastLineAt = now;
        std::copy(m_line.begin(), m_line.end(), rawLine(k).begin());
        m_lineSignal[static_cast<std::size_t>(k)] =
            judgeLine(m_line, m_source.lostSamples() != lostBefore);
        storeLine(k, m_line);
        const LineSignal judged = m_lineSignal[static_cast<std::size_t>(k)];
        m_outputs.publishLine(lineFromTop(k), buffer,
                              judged == LineSignal::Lost || judged == LineSignal::Hiss);

        const bool startTone = isStartToneWindow(std::span(m_line).first(kToneWindowSamples)) &&
                               isStartToneWindow(std::span(m_line).last(kToneWindowSamples));
        if (startTone && previousStartTone) {
            // The next picture's start tone inside this one: the stream lost this
            // picture's end and its stop tone. The lines from the cut on belong
            // to no part of this picture.
            // Whatever the stream carried between the cut and the tone (a later
            // picture's last lines, its stop tone) is no part of this one; the cut
            // lies before all of it.
            int before = k - 3;
            for (int line = 0; line < k - 1; ++line) {
                if (isStopToneLine(rawLine(line))) {
                    before = line - 1;
                    break;
                }
            }
            foreignFrom = likeliestCut(before);
            ++k;
            outcome = Outcome::Cut;
            break;
        }
        previousStartTone = startTone;

        const bool stopTone = isStopToneLine(m_line);
        if (stopTone && previousStopTone) {
            if (goes) {
                // A GOES picture may end early: the rows it never sent are black.
                for (int rest = k + 1; rest < kGeoHeight; ++rest) {
                    std::memset(rowOf(rest), 0, kGeoWidth);
                    m_lineSignal[static_cast<std::size_t>(rest)] = LineSignal::Carried;
                    m_outputs.publishLine(lineFromTop(rest), buffer);
                }
                carriedAfter = true;
                k = kGeoHeight;
                break;
            }
            // Every other picture runs its full 800 lines before the stop tone:
            // heard earlier, it says how much of the stream was lost.
            if (contiguous)
                earlyStopLine = k - 1;
            else
                foreignFrom = likeliestCut(k - 3);
            ++k;
            break;
        }
        previousStopTone = stopTone;
    }
    const int linesRead = k;

    if (earlyStopLine >= 0) {
        replaceAfterLostTime(earlyStopLine);
        for (int line = 0; line < kGeoHeight; ++line)
            storeLine(line, rawLine(line));
        carriedAfter = true;
    } else if (linesRead == kGeoHeight && !carriedAfter && outcome == Outcome::Complete &&
               m_lineSignal[kGeoHeight - 1] == LineSignal::Silent) {
        // The stop tone follows the last line at once: heard, it shows the
        // carrier was there to the end, so a black top of the picture is picture.
        for (int look = 0; look < 2 && !carriedAfter; ++look) {
            if (!take(m_line))
                break;
            carriedAfter = isStopToneLine(m_line);
        }
    }
    // Cut short (stopped, the recording ended, the port lent away, the stream
    // moved on): the rows never read are black and marked, and the picture is
    // still handed over, so that nothing that was started disappears without a
    // word.
    // The lines that belong to this picture; the rest never came, or came from
    // a later transmission, and are black and marked.
    const int belonging = earlyStopLine >= 0 ? kGeoHeight : std::min(foreignFrom, linesRead);
    for (int line = belonging; line < kGeoHeight; ++line) {
        m_lineSignal[static_cast<std::size_t>(line)] = LineSignal::Lost;
        std::memset(rowOf(line), 0, kGeoWidth);
    }
    const SignalGaps gaps = judgedGaps(belonging, carriedAfter);
    for (int line = 0; line < kGeoHeight; ++line)
        m_outputs.publishLine(lineFromTop(line), buffer);
    m_outputs.settleGaps(gaps);
    // Handed over whole before the state says the picture is over: the window
    // saves this copy, never the buffer the next picture is read into.
    m_outputs.publishFinished(buffer);
    int expected = GeoState::ReadingImage;
    m_outputs.state.compare_exchange_strong(expected, GeoState::WaitingForTone,
                                            std::memory_order_acq_rel);
    return outcome;
}

int GeoDecoder::likeliestCut(int last) const {
    last = std::clamp(last, 0, kGeoHeight - 1);
    if (last < 2)
        return std::max(last, 0);
    // Mean difference of each line from the one before it, over blocks of
    // samples: averaging takes out most of the receiver's noise, which would
    // otherwise drown the change between lines a few apart in a smooth scene.
    constexpr int kBlock = 12;
    constexpr int kBlocks = kSamplesPerLine / kBlock;
    auto blocks = [&](int k) {
        std::array<int, kBlocks> sums{};
        const std::uint8_t* line = m_raw.data() + static_cast<std::size_t>(k) * kSamplesPerLine;
        for (int i = 0; i < kSamplesPerLine; ++i)
            sums[static_cast<std::size_t>(i / kBlock)] += line[i];
        return sums;
    };
    std::vector<double> jump(static_cast<std::size_t>(last) + 1, 0.0);
    std::array<int, kBlocks> previous = blocks(0);
    for (int k = 1; k <= last; ++k) {
        const std::array<int, kBlocks> current = blocks(k);
        long sum = 0;
        for (std::size_t b = 0; b < current.size(); ++b)
            sum += std::abs(current[b] - previous[b]);
        jump[static_cast<std::size_t>(k)] = static_cast<double>(sum) / (kBlock * kBlocks);
        previous = current;
    }
    // Judged against the lines around it: a picture changes faster in some
    // places than in others.
    constexpr int kAround = 8;
    int best = last;
    double bestScore = 0.0;
    std::vector<double> around;
    for (int k = 1; k <= last; ++k) {
        around.clear();
        for (int j = std::max(1, k - kAround); j <= std::min(last, k + kAround); ++j)
            if (j != k)
                around.push_back(jump[static_cast<std::size_t>(j)]);
        double typical = 0.0;
        if (!around.empty()) {
            auto middle = around.begin() + static_cast<std::ptrdiff_t>(around.size() / 2);
            std::nth_element(around.begin(), middle, around.end());
            typical = *middle;
        }
        const double score = jump[static_cast<std::size_t>(k)] / (typical + 0.5);
        if (score > bestScore) {
            bestScore = score;
            best = k;
        }
    }
    return best;
}

namespace {

// The first sample of the stop tone that sounds at sample inTone of raw: the
// tone repeats itself every 32 samples (three periods of 450 Hz at 4800 samples
// a second), picture content does not.
std::size_t stopToneOnset(std::span<const std::uint8_t> raw, std::size_t inTone,
                          std::size_t earliest) {
    constexpr std::size_t kLag = 32;
    if (inTone + kSamplesPerLine > raw.size() || inTone < kLag)
        return inTone;
    const auto [lo, hi] =
        std::minmax_element(raw.begin() + static_cast<std::ptrdiff_t>(inTone),
                            raw.begin() + static_cast<std::ptrdiff_t>(inTone) + kSamplesPerLine);
    const int threshold = std::max(8, (int{*hi} - int{*lo}) / 4);
    auto differs = [&](std::size_t t) {
        return std::abs(int{raw[t]} - int{raw[t + kLag]}) > threshold;
    };
    std::size_t t = inTone;
    while (t > earliest) {
        // Three of the four samples before t unlike the tone: the tone begins at t.
        int unlike = 0;
        for (std::size_t i = 1; i <= 4 && i <= t; ++i)
            unlike += differs(t - i) ? 1 : 0;
        if (unlike >= 3)
            break;
        --t;
    }
    return t;
}

} // namespace

void GeoDecoder::replaceAfterLostTime(int stopLine) {
    const std::size_t lineSize = kSamplesPerLine;
    const std::size_t inTone = static_cast<std::size_t>(stopLine) * lineSize;
    const std::size_t earliest = inTone >= 2 * lineSize ? inTone - 2 * lineSize : 0;
    const std::size_t onset = stopToneOnset(m_raw, inTone, earliest);
    const std::size_t pictureSamples = static_cast<std::size_t>(kGeoHeight) * lineSize;
    const std::size_t lost = pictureSamples - onset;
    // The line the tone begins in jumps from picture to tone: the cut lies before it.
    const int cut = likeliestCut(static_cast<int>(onset / lineSize) - 1);
    const std::size_t cutAt = static_cast<std::size_t>(cut) * lineSize;

    // Lines from the cut on move down by the lost samples; the stream before
    // the cut stays where it was.
    std::vector<std::uint8_t> placed(m_raw.begin(), m_raw.end());
    std::array<LineSignal, kGeoHeight> judged = m_lineSignal;
    for (int line = cut; line < kGeoHeight; ++line) {
        const std::size_t to = static_cast<std::size_t>(line) * lineSize;
        std::uint8_t* out = placed.data() + to;
        if (to < cutAt + lost) {
            std::fill(out, out + lineSize, std::uint8_t{0});
            judged[static_cast<std::size_t>(line)] = LineSignal::Lost;
            continue;
        }
        const std::size_t from = to - lost;
        std::copy_n(m_raw.begin() + static_cast<std::ptrdiff_t>(from), lineSize, out);
        judged[static_cast<std::size_t>(line)] =
            judgeLine(std::span<const std::uint8_t>(out, lineSize), false);
    }
    // A cut within a line leaves that line half of one place, half of another.
    if (lost % lineSize != 0 && cut > 0)
        judged[static_cast<std::size_t>(cut - 1)] = LineSignal::Lost;
    m_raw = std::move(placed);
    m_lineSignal = judged;
}

SignalGaps GeoDecoder::judgedGaps(int linesRead, bool carriedAfter) const {
    SignalGaps gaps;
    const bool meteosatLayout = m_pictureType == GeoSatellite::Meteosat;
    auto mark = [&](int k) { gaps.addRow(meteosatLayout ? kGeoHeight - 1 - k : k); };
    int k = 0;
    while (k < kGeoHeight) {
        const LineSignal signal = m_lineSignal[static_cast<std::size_t>(k)];
        if (k >= linesRead || signal == LineSignal::Lost || signal == LineSignal::Hiss) {
            mark(k);
            ++k;
            continue;
        }
        if (signal != LineSignal::Silent) {
            ++k;
            continue;
        }
        int end = k;
        while (end + 1 < linesRead &&
               m_lineSignal[static_cast<std::size_t>(end + 1)] == LineSignal::Silent)
            ++end;
        // Black at an edge of the picture is space or night when the carrier is
        // seen beyond that edge; black between picture lines, or where the
        // carrier is not seen, is a receiver gone quiet.
        const bool atStart = k == 0 && m_headerRead;
        const bool atEnd = end == kGeoHeight - 1 && carriedAfter;
        if (!atStart && !atEnd)
            for (int line = k; line <= end; ++line)
                mark(line);
        k = end + 1;
    }
    return gaps;
}

} // namespace receiver
