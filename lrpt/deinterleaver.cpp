#include "lrpt/deinterleaver.h"

#include "lrpt/frame_decoder.h"

#include <algorithm>
#include <array>

namespace lrpt {

namespace {

// Phase and marker position are judged over this many blocks at a time, so
// a phase change or a lost bit in the demodulator costs one window.
constexpr int kWindowBlocks = 256;
// The phase and place are judged on the window's first blocks.
constexpr std::size_t kJudgedBlocks = 64;
// Of the markers judged at least this share must match in all 8 bits.
constexpr double kLockedShare = 0.6;

std::array<int, kInterleaveMarkerBits> markerSigns(int hypothesis) {
    std::array<int, kInterleaveMarkerBits> signs{};
    for (int pair = 0; pair < kInterleaveMarkerBits / 2; ++pair) {
        int i = ((kInterleaveMarker >> (7 - 2 * pair)) & 1) ? -1 : 1;
        int q = ((kInterleaveMarker >> (6 - 2 * pair)) & 1) ? -1 : 1;
        applyHypothesis(hypothesis, i, q);
        signs[2 * pair] = i;
        signs[2 * pair + 1] = q;
    }
    return signs;
}

} // namespace

std::vector<std::int8_t> deinterleave(std::span<const std::int8_t> soft, DeinterleaveStats& stats,
                                      bool branchDelayReversed) {
    std::array<std::array<int, kInterleaveMarkerBits>, 8> markers{};
    for (int h = 0; h < 8; ++h)
        markers[h] = markerSigns(h);

    const std::size_t windowBits = std::size_t{kWindowBlocks} * kInterleaveBlockBits;
    std::vector<std::int8_t> data; // markers removed, phase undone
    data.reserve(soft.size() / kInterleaveBlockBits * 72 + 72);
    for (std::size_t window = 0; window + kInterleaveBlockBits <= soft.size();
         window += windowBits) {
        const std::size_t blocks =
            std::min<std::size_t>(kWindowBlocks, (soft.size() - window) / kInterleaveBlockBits);
        int bestMatches = -1;
        int bestOffset = 0;
        int bestHypothesis = 0;
        for (int offset = 0; offset < kInterleaveBlockBits; ++offset) {
            for (int h = 0; h < 8; ++h) {
                int matches = 0;
                for (std::size_t b = 0; b + 1 < std::min(blocks, kJudgedBlocks); ++b) {
                    const std::size_t at = window + b * kInterleaveBlockBits + offset;
                    bool all = true;
                    for (int k = 0; k < kInterleaveMarkerBits && all; ++k)
                        all = (soft[at + k] < 0) == (markers[h][k] < 0);
                    matches += all;
                }
                if (matches > bestMatches) {
                    bestMatches = matches;
                    bestOffset = offset;
                    bestHypothesis = h;
                }
            }
        }
        const std::size_t judged = std::min(blocks, kJudgedBlocks);
        const bool locked = judged > 1 && bestMatches >= kLockedShare * double(judged - 1);
        locked ? ++stats.windowsLocked : ++stats.windowsUnlocked;
        for (std::size_t b = 0; b < blocks; ++b) {
            const std::size_t at =
                window + b * kInterleaveBlockBits + bestOffset + kInterleaveMarkerBits;
            for (int k = 0; k < 72; k += 2) {
                int i = at + k + 1 < soft.size() && locked ? soft[at + k] : 0;
                int q = at + k + 1 < soft.size() && locked ? soft[at + k + 1] : 0;
                undoHypothesis(bestHypothesis, i, q);
                data.push_back(static_cast<std::int8_t>(std::clamp(i, -127, 127)));
                data.push_back(static_cast<std::int8_t>(std::clamp(q, -127, 127)));
            }
        }
    }

    // Encoder bit k went through branch j = k mod 36 and was sent j x 36 x
    // 2048 bits later. Bits sent before the recording began have their
    // later branches in it, so the output starts (35 x 36 x 2048) bits before
    // the first bit received: those early bits are as whole as the late ones.
    const std::size_t cell = std::size_t{kInterleaveBranches} * kInterleaveDelayCells;
    const std::size_t lead = (kInterleaveBranches - 1) * cell;
    std::vector<std::int8_t> out(data.size() + lead, 0);
    for (std::size_t m = 0; m < out.size(); ++m) {
        // lead is a whole number of branch rounds, so m and k share the branch.
        std::size_t branch = m % kInterleaveBranches;
        if (branchDelayReversed)
            branch = kInterleaveBranches - 1 - branch;
        const std::size_t sent = m + branch * cell; // k + lead + delay
        if (sent >= lead && sent - lead < data.size())
            out[m] = data[sent - lead];
    }
    return out;
}

} // namespace lrpt
