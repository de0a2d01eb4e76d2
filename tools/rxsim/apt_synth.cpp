/*
 * Builds NOAA APT lines as the receiver hears them. AptSynth fills one line's 2080 word values:
 * the two sync patterns, the space views with minute markers, the two pictures and the current
 * telemetry wedge. aptWordsToSamples then resamples those words to 2400 samples. A line depends
 * only on its index k, the pass settings and the two picture sources fixed at construction, so
 * renderLine can be called for lines in any order. synthesizeApt renders every line of a pass into
 * one contiguous buffer.
 */
#include "apt_synth.h"

#include "sample_stream.h"

#include "apt_ir_model.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {

bool isInfrared(int channel) {
    return channel >= 3;
}

// Channel 3B (6) measures at 3.7 um, as channel 3 of the older radiometers does.
int infraredPhysics(int channel) {
    return channel == 6 ? 3 : channel;
}

void renderImage(const PictureSource& source, int k, int lines, bool ascending,
                 std::span<std::uint8_t> out) {
    // Going north the radiometer sees the scene upside down and mirrored.
    source.renderRow(ascending ? lines - 1 - k : k, lines, out);
    if (ascending)
        std::reverse(out.begin(), out.end());
}

} // namespace

std::uint8_t aptSpaceLevel(int channel) {
    return isInfrared(channel) ? 235 : 10;
}

AptSynth::AptSynth(AptPass pass) : m_pass(std::move(pass)) {
    // A negative line count becomes zero, so totalSamples and synthesizeApt give an empty stream
    // instead of a negative size.
    m_pass.lines = std::max(0, m_pass.lines);
    m_a = m_pass.pictureA ? m_pass.pictureA : defaultChart(0);
    m_b = m_pass.pictureB ? m_pass.pictureB : defaultChart(1);
}

std::uint8_t AptSynth::wedgeValue(int wedge, int half) const {
    const int channel = half == 0 ? m_pass.channelA : m_pass.channelB;
    // Wedges 1-8 step by 32, from 31 for wedge 1 to 255 for wedge 8; wedge 16 reuses them through
    // the recursion below.
    if (wedge >= 1 && wedge <= 8)
        return static_cast<std::uint8_t>(wedge * 32 - 1);
    switch (wedge) {
    case 9:
        return 0;
    case 10:
    case 11:
    case 12:
    case 13:
        // On a calibrated pass all four thermistor wedges show the same model grey for the
        // thermometer step; otherwise each takes its own fixed value.
        if (const auto step = m_pass.telemetry.prtStep)
            return static_cast<std::uint8_t>(satviews::apt::thermistorGrey(*step));
        return m_pass.telemetry.thermistors[static_cast<std::size_t>(wedge - 10)];
    case 14:
        return m_pass.telemetry.patch;
    case 15:
        if (!isInfrared(channel))
            return m_pass.telemetry.backScanVisible;
        if (const auto step = m_pass.telemetry.prtStep)
            return static_cast<std::uint8_t>(
                satviews::apt::backscanGrey(infraredPhysics(channel), *step));
        return m_pass.telemetry.backScanInfrared;
    case 16:
        // Channel 4 gives wedge 4, value 127; channels outside 1..6 are clamped first, so the
        // recursion always lands in the grey scale.
        return wedgeValue(std::clamp(channel, 1, 6), half);
    default:
        return 0;
    }
}

void AptSynth::renderWords(int k, std::span<std::uint8_t, kAptWordsPerLine> words) const {
    const int satelliteLine = m_pass.firstLine + k;
    // Sync A: four black words, seven cycles of two white and two black, seven
    // black. Sync B: four black words, seven cycles of three white and two black.
    for (int w = 0; w < apt::kSyncWords; ++w) {
        // For words 4-31, (w-4)%4 < 2 makes 7 cycles of two white and two black; words 32-38 stay
        // black. Sync B's 35 words after the lead are exactly 7 cycles of 5, so it needs no upper
        // limit.
        const bool a = w >= 4 && w < 32 && (w - 4) % 4 < 2;
        const bool b = w >= 4 && (w - 4) % 5 < 3;
        words[static_cast<std::size_t>(apt::kSyncA + w)] = a ? kWhite : kBlack;
        words[static_cast<std::size_t>(apt::kSyncB + w)] = b ? kWhite : kBlack;
    }
    // Minute markers: two black lines, then two white, once a minute.
    const int minutePhase =
        ((satelliteLine % apt::kLinesPerMinute) + apt::kLinesPerMinute) % apt::kLinesPerMinute;
    // The doubled modulo above keeps the phase in 0..119 even for a negative firstLine. Phases 0-1
    // are black and 2-3 white in both space views; other lines show the channel's space level,
    // taken from the infrared model on a calibrated pass.
    auto space = [&](int channel) -> std::uint8_t {
        if (minutePhase < 2)
            return kBlack;
        if (minutePhase < 4)
            return kWhite;
        if (m_pass.telemetry.prtStep && isInfrared(channel))
            return static_cast<std::uint8_t>(satviews::apt::spaceGrey(infraredPhysics(channel)));
        return aptSpaceLevel(channel);
    };
    std::fill_n(words.begin() + apt::kSpaceA, apt::kSpaceWords, space(m_pass.channelA));
    std::fill_n(words.begin() + apt::kSpaceB, apt::kSpaceWords, space(m_pass.channelB));

    renderImage(*m_a, k, m_pass.lines, m_pass.ascending,
                words.subspan(apt::kImageA, kAptImageWords));
    renderImage(*m_b, k, m_pass.lines, m_pass.ascending,
                words.subspan(apt::kImageB, kAptImageWords));

    const int framePhase = ((satelliteLine % (apt::kWedges * apt::kLinesPerWedge)) +
                            apt::kWedges * apt::kLinesPerWedge) %
                           (apt::kWedges * apt::kLinesPerWedge);
    const int wedge = framePhase / apt::kLinesPerWedge + 1;
    std::fill_n(words.begin() + apt::kTelemetryA, apt::kTelemetryWords, wedgeValue(wedge, 0));
    std::fill_n(words.begin() + apt::kTelemetryB, apt::kTelemetryWords, wedgeValue(wedge, 1));
}

void aptWordsToSamples(std::span<const std::uint8_t, kAptWordsPerLine> words,
                       std::span<std::uint8_t, kAptSamplesPerLine> samples) {
    for (int s = 0; s < kAptSamplesPerLine; ++s) {
        // Integer position keeps every line's phases identical: word 13 s / 15.
        const int num = 13 * s;
        const int w = num / 15;
        const int frac = num % 15;
        const int a = words[static_cast<std::size_t>(w)];
        // The last samples reach past word 2079: s = 2399 gives w = 2079, frac 2, so its neighbour
        // is clamped to itself.
        const int b = words[static_cast<std::size_t>(std::min(w + 1, kAptWordsPerLine - 1))];
        // Rounded blend of the two words. For s = 7: num 91, w 6, frac 1, giving (14a + b + 7)/15.
        samples[static_cast<std::size_t>(s)] =
            static_cast<std::uint8_t>((a * (15 - frac) + b * frac + 7) / 15);
    }
}

void AptSynth::renderLine(int k, std::span<std::uint8_t, kAptSamplesPerLine> samples) const {
    std::array<std::uint8_t, kAptWordsPerLine> words{};
    renderWords(k, words);
    aptWordsToSamples(words, samples);
}

std::vector<std::uint8_t> synthesizeApt(const AptPass& pass) {
    const AptSynth synth(pass);
    std::vector<std::uint8_t> out(synth.totalSamples());
    // Line k writes samples k*2400 up to (k+1)*2400 of the buffer.
    for (int k = 0; k < synth.lines(); ++k)
        synth.renderLine(k, std::span<std::uint8_t, kAptSamplesPerLine>(
                                out.data() + static_cast<std::size_t>(k) * kAptSamplesPerLine,
                                kAptSamplesPerLine));
    return out;
}

} // namespace synth
