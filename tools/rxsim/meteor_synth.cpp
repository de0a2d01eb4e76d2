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
