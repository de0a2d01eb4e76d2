#pragma once
// Okean APT lines as the receiver interface hears them: four lines a second,
// 1200 samples each, a sync region of 80 samples and 1120 picture samples.
//
//   "White Bar"  69 black, then 11 white: the decoder counts more than ten
//                consecutive bright samples, so it stands on the picture's
//                first sample when the bar ends.
//   "Stripes"    black, then six white stripes of two samples with two black
//                between them and one white sample ending the region: more
//                than twelve edges in 32 samples first on that last sample.

#include "picture_source.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace synth {

constexpr int kOkeanSamplesPerLine = 1200;
constexpr int kOkeanSyncSamples = 80;
constexpr int kOkeanImageSamples = 1120;

enum class OkeanSync { WhiteBar, Stripes };

struct OkeanPass {
    int lines = 2400;
    bool ascending = false;
    OkeanSync sync = OkeanSync::WhiteBar;
    std::shared_ptr<const PictureSource> picture; // null: test chart
};

class OkeanSynth {
public:
    explicit OkeanSynth(OkeanPass pass);
    int lines() const { return m_pass.lines; }
    std::size_t totalSamples() const {
        return static_cast<std::size_t>(m_pass.lines) * kOkeanSamplesPerLine;
    }
    void renderLine(int k, std::span<std::uint8_t, kOkeanSamplesPerLine> samples) const;

private:
    OkeanPass m_pass;
    std::shared_ptr<const PictureSource> m_picture;
};

std::vector<std::uint8_t> synthesizeOkean(const OkeanPass& pass);

} // namespace synth
