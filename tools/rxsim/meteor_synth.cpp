#include "meteor_synth.h"

#include "sample_stream.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace synth {

namespace {

struct SyncShape {
    int burstStart;
    int cycles;
    int cycleSamples;
};

constexpr SyncShape kType35{94, 3, 10};
constexpr SyncShape kType221{20, 7, 16};
constexpr int kType35WhiteMargin = 6;

// Where the sweep's west end falls among the picture samples of a line, counted
// before a northbound line is turned round: the station stores a line from the
// picture's first sample on (south) or turned round (north), and its grid puts
// the sweep at columns 415..2341 or 69..1995. Heading south the east end of the
// sweep runs past the line's picture samples, heading north the west end lies
// before them; those ends are cut.
constexpr int kScanFirstDescending = 416;
constexpr int kScanFirstAscending = -82;

void renderSync(MeteorSync sync, std::span<std::uint8_t> region) {
    const SyncShape shape = sync == MeteorSync::Type35 ? kType35 : kType221;
    std::fill(region.begin(), region.end(), kBlack);
    for (int i = 0; i < shape.cycles * shape.cycleSamples; ++i) {
        const double v = 127.5 - 127.5 * std::cos(2.0 * std::numbers::pi * i / shape.cycleSamples);
        region[static_cast<std::size_t>(shape.burstStart + i)] =
            static_cast<std::uint8_t>(std::lround(v));
    }
    region.back() = kWhite;
}

} // namespace

int meteorScanFirst(bool ascending) {
    return ascending ? kScanFirstAscending : kScanFirstDescending;
}

void MeteorScanPicture::renderRow(int y, int rows, std::span<std::uint8_t> out) const {
    std::fill(out.begin(), out.end(), kBlack);
    std::vector<std::uint8_t> sweep(kMeteorScanSamples);
    m_scan->renderRow(y, rows, sweep);
    const int first = meteorScanFirst(m_ascending);
    const int size = static_cast<int>(out.size());
    for (int i = std::max(0, -first); i < kMeteorScanSamples && first + i < size; ++i)
        out[static_cast<std::size_t>(first + i)] = sweep[static_cast<std::size_t>(i)];
}

MeteorSynth::MeteorSynth(MeteorPass pass) : m_pass(std::move(pass)) {
    m_pass.lines = std::max(0, m_pass.lines);
    m_picture = m_pass.picture ? m_pass.picture : defaultChart(2);
}

void MeteorSynth::renderLine(int k, std::span<std::uint8_t, kMeteorSamplesPerLine> samples) const {
    renderSync(m_pass.sync, samples.first(kMeteorSyncSamples));
    auto image = samples.subspan(kMeteorSyncSamples, kMeteorImageSamples);
    m_picture->renderRow(m_pass.ascending ? m_pass.lines - 1 - k : k, m_pass.lines, image);
    if (m_pass.ascending)
        std::reverse(image.begin(), image.end());
    // The 3-5 sync's step runs into a short white margin: the start search counts
    // the step as the seventh edge, which needs the smoothed value past 175 even
    // when the interface's gain is below full scale.
    if (m_pass.sync == MeteorSync::Type35)
        std::fill_n(image.begin(), kType35WhiteMargin, kWhite);
}

std::vector<std::uint8_t> synthesizeMeteor(const MeteorPass& pass) {
    const MeteorSynth synth(pass);
    std::vector<std::uint8_t> out(synth.totalSamples());
    for (int k = 0; k < synth.lines(); ++k)
        synth.renderLine(k, std::span<std::uint8_t, kMeteorSamplesPerLine>(
                                out.data() + static_cast<std::size_t>(k) * kMeteorSamplesPerLine,
                                kMeteorSamplesPerLine));
    return out;
}

} // namespace synth
