#include "okean_synth.h"

#include "sample_stream.h"

#include <algorithm>

namespace synth {

namespace {

constexpr int kWhiteBarSamples = 11;
constexpr int kStripes = 7;
constexpr int kStripeSamples = 2;

void renderSync(OkeanSync sync, std::span<std::uint8_t> region) {
    std::fill(region.begin(), region.end(), kBlack);
    if (sync == OkeanSync::WhiteBar) {
        std::fill(region.end() - kWhiteBarSamples, region.end(), kWhite);
        return;
    }
    // Six stripes of two white samples with two black between, and a single
    // white sample last: the decoder's count of edges in its 32-sample window
    // passes twelve exactly on that last sample, wherever its tracked extreme
    // stood, so the picture starts on the sample after the region.
    const auto n = static_cast<int>(region.size());
    region[static_cast<std::size_t>(n - 1)] = kWhite;
    for (int i = 1; i < kStripes; ++i) {
        const int first = n - 1 - 2 * kStripeSamples * i;
        for (int j = 0; j < kStripeSamples; ++j)
            region[static_cast<std::size_t>(first + j)] = kWhite;
    }
}

} // namespace

OkeanSynth::OkeanSynth(OkeanPass pass) : m_pass(std::move(pass)) {
    m_pass.lines = std::max(0, m_pass.lines);
    m_picture = m_pass.picture ? m_pass.picture : defaultChart(3);
}

void OkeanSynth::renderLine(int k, std::span<std::uint8_t, kOkeanSamplesPerLine> samples) const {
    renderSync(m_pass.sync, samples.first(kOkeanSyncSamples));
    auto image = samples.subspan(kOkeanSyncSamples, kOkeanImageSamples);
    m_picture->renderRow(m_pass.ascending ? m_pass.lines - 1 - k : k, m_pass.lines, image);
    if (m_pass.ascending)
        std::reverse(image.begin(), image.end());
}

std::vector<std::uint8_t> synthesizeOkean(const OkeanPass& pass) {
    const OkeanSynth synth(pass);
    std::vector<std::uint8_t> out(synth.totalSamples());
    for (int k = 0; k < synth.lines(); ++k)
        synth.renderLine(k, std::span<std::uint8_t, kOkeanSamplesPerLine>(
                                out.data() + static_cast<std::size_t>(k) * kOkeanSamplesPerLine,
                                kOkeanSamplesPerLine));
    return out;
}

} // namespace synth
