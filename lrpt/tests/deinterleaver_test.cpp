// The 80k mode end to end, on a stream as long as the interleaver's delay.

#include "channel_encoder.h"

#include "lrpt/deinterleaver.h"
#include "lrpt/frame_decoder.h"

#include <gtest/gtest.h>

namespace {

using namespace lrpt_testing;

// The 80k mode as sent: NRZ-M, the code, bit k through branch k mod 36 and
// out 36 x 2048 bits per branch later, a marker byte before every 72 bits,
// then a quarter turn and a mirror. Deinterleaved and decoded, the frames come
// back whole.
TEST(LrptChannel, InterleavedFramesComeBack) {
    std::mt19937 random(17);
    std::vector<Cadu> cadus = {makeCadu(random), makeCadu(random), makeCadu(random)};
    const std::vector<int> coded = encode(cadus, true);
    const std::size_t cell = std::size_t{lrpt::kInterleaveBranches} * lrpt::kInterleaveDelayCells;
    const std::size_t lead = 7200; // bits the recording holds before the first frame's
    std::vector<int> sent(lead + coded.size() + (lrpt::kInterleaveBranches - 1) * cell, -1);
    for (std::size_t k = 0; k < coded.size(); ++k)
        sent[lead + k + (k % lrpt::kInterleaveBranches) * cell] = coded[k];
    std::vector<int> line;
    for (std::size_t k = 0; k < sent.size(); k += 72) {
        for (int b = 7; b >= 0; --b)
            line.push_back((lrpt::kInterleaveMarker >> b) & 1);
        for (std::size_t n = k; n < k + 72; ++n)
            line.push_back(n < sent.size() && sent[n] >= 0 ? sent[n]
                                                           : static_cast<int>(random() & 1));
    }
    const auto soft = toSoft(line, 5, 0, random, 20.0);
    lrpt::DeinterleaveStats stats;
    const auto deinterleaved = lrpt::deinterleave(soft, stats);
    EXPECT_EQ(stats.windowsUnlocked, 0);
    lrpt::SoftFrameDecoder decoder({.differential = true});
    const auto frames = decoder.decode(deinterleaved);
    ASSERT_EQ(frames.size(), 3u);
    for (std::size_t f = 0; f < frames.size(); ++f) {
        Cadu expected = cadus[f];
        lrpt::derandomise(std::span(expected).subspan(4));
        EXPECT_TRUE(frames[f].ok);
        EXPECT_TRUE(
            std::equal(frames[f].bytes.begin(), frames[f].bytes.end(), expected.begin() + 4));
    }
}

} // namespace
