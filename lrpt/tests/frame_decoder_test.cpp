// The channel code end to end: frames are Reed-Solomon encoded with libfec,
// randomised, given the marker and convolutionally coded here, turned and
// mirrored the ways a demodulator's phase can land, and decoded back.

#include "channel_encoder.h"

#include "lrpt/frame_decoder.h"

#include <gtest/gtest.h>

namespace {

using namespace lrpt_testing;

// Feeds the 32 marker bits, most significant first, through a new encoder; the 64 coded bits,
// packed first-out into the top, must equal kCodedAsm.
TEST(LrptChannel, EncoderGivesTheKnownCodedMarker) {
    Encoder encoder;
    std::vector<int> coded;
    for (int k = 31; k >= 0; --k)
        encoder.bit((lrpt::kAsm >> k) & 1, coded);
    std::uint64_t word = 0;
    for (int b : coded)
        word = (word << 1) | static_cast<std::uint64_t>(b);
    EXPECT_EQ(word, lrpt::kCodedAsm);
}

TEST(LrptChannel, RandomiserStartsWithTheCcsdsSequence) {
    std::array<std::uint8_t, 12> bytes{};
    lrpt::derandomise(bytes);
    const std::array<std::uint8_t, 12> expected = {0xFF, 0x48, 0x0E, 0xC0, 0x9A, 0x0D,
                                                   0x70, 0xBC, 0x8E, 0x2C, 0x93, 0xAD};
    EXPECT_EQ(bytes, expected);
}

// Every rotation and mirror, on an odd bit offset, with noise enough for the
// Viterbi decoder to have work: the frames come back byte for byte.
TEST(LrptChannel, DecodesEveryPhaseHypothesis) {
    // Each hypothesis has its own seed. The 301 leading random soft values put the first marker at
    // an odd offset, and the noise has sigma 40 against symbols at plus or minus 60.
    for (int hypothesis = 0; hypothesis < 8; ++hypothesis) {
        SCOPED_TRACE(hypothesis);
        std::mt19937 random(hypothesis + 1);
        std::vector<Cadu> cadus = {makeCadu(random), makeCadu(random), makeCadu(random)};
        const auto soft = toSoft(encode(cadus, false), hypothesis, 301, random, 40.0);
        lrpt::SoftFrameDecoder decoder;
        const auto frames = decoder.decode(soft);
        ASSERT_EQ(frames.size(), 3u);
        for (std::size_t f = 0; f < frames.size(); ++f) {
            EXPECT_TRUE(frames[f].ok);
            Cadu expected = cadus[f];
            // Frames carry no marker, so the comparison starts at byte 4 of the derandomised copy.
            lrpt::derandomise(std::span(expected).subspan(4));
            EXPECT_TRUE(
                std::equal(frames[f].bytes.begin(), frames[f].bytes.end(), expected.begin() + 4));
        }
        EXPECT_EQ(decoder.stats().lost, 0);
    }
}

TEST(LrptChannel, ReedSolomonCorrectsUpToSixteenBytesAndNoMore) {
    struct Case {
        int corruptBytes;
        bool ok;
    };
    // makeCadu damages every seventh byte of the first of four interleaved codewords, so 16
    // damaged bytes stay within one codeword's 16-symbol correction limit, and 17 go past it.
    for (const Case c : {Case{0, true}, Case{10, true}, Case{16, true}, Case{17, false}}) {
        SCOPED_TRACE(c.corruptBytes);
        std::mt19937 random(7);
        std::vector<Cadu> cadus = {makeCadu(random), makeCadu(random, c.corruptBytes),
                                   makeCadu(random)};
        // Hypothesis 0, no leading bits and low noise, so only the Reed-Solomon damage decides the
        // middle frame.
        const auto soft = toSoft(encode(cadus, false), 0, 0, random, 10.0);
        lrpt::SoftFrameDecoder decoder;
        const auto frames = decoder.decode(soft);
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_EQ(frames[1].ok, c.ok);
        EXPECT_TRUE(frames[2].ok) << "a failed frame must not take its neighbour with it";
        if (c.ok) {
            // Each damaged byte is one symbol error in that codeword, so correctedBytes must equal
            // the number of damaged bytes.
            EXPECT_EQ(frames[1].correctedBytes, c.corruptBytes);
        }
        EXPECT_EQ(decoder.stats().lost, c.ok ? 0 : 1);
        // corrected counts frames that needed and got a repair, so a clean frame and a failed
        // frame both add nothing.
        EXPECT_EQ(decoder.stats().corrected, c.corruptBytes > 0 && c.ok ? 1 : 0);
    }
}

TEST(LrptChannel, DifferentialCodingIsUndoneOnlyWhenAsked) {
    std::mt19937 random(11);
    std::vector<Cadu> cadus = {makeCadu(random), makeCadu(random), makeCadu(random)};
    // The same three frames are tried under three hypotheses; the generator moves on, so each pass
    // gets new noise and leading values.
    for (int hypothesis : {0, 1, 6}) {
        SCOPED_TRACE(hypothesis);
        const auto soft = toSoft(encode(cadus, true), hypothesis, 8, random, 20.0);
        lrpt::SoftFrameDecoder plain;
        const auto wrong = plain.decode(soft);
        // Without differential decoding, markers may still be found, but no frame may pass, so
        // found minus lost must be zero.
        EXPECT_EQ(plain.stats().found - plain.stats().lost, 0);
        lrpt::SoftFrameDecoder differential({.differential = true});
        const auto frames = differential.decode(soft);
        ASSERT_EQ(frames.size(), 3u);
        for (const auto& frame : frames)
            EXPECT_TRUE(frame.ok);
    }
}

// 200,000 random soft values: the marker search must report no candidate at all, not just
// candidates that fail.
TEST(LrptChannel, NoiseAloneGivesNoFrame) {
    std::mt19937 random(3);
    std::vector<std::int8_t> soft(200'000);
    for (auto& s : soft)
        s = static_cast<std::int8_t>(random());
    lrpt::SoftFrameDecoder decoder;
    EXPECT_TRUE(decoder.decode(soft).empty());
    EXPECT_EQ(decoder.stats().found, 0);
}

// Stored CADUs after a damaged start and cut short: every whole frame, no more.
TEST(LrptChannel, StoredCadusSurviveJunkAndTruncation) {
    std::mt19937 random(5);
    // 333 junk bytes of 0x55 come before three stored CADUs. Cutting 100 bytes off the end leaves
    // the third CADU incomplete, so only two frames are returned, the first at offset 333.
    std::vector<std::uint8_t> file(333, 0x55);
    for (int f = 0; f < 3; ++f) {
        Cadu cadu = makeCadu(random);
        lrpt::derandomise(std::span(cadu).subspan(4)); // stored derandomised
        file.insert(file.end(), cadu.begin(), cadu.end());
    }
    file.resize(file.size() - 100);
    lrpt::FrameStats stats;
    const auto frames = lrpt::decodeCadus(file, stats);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[0].ok && frames[1].ok);
    EXPECT_EQ(frames[0].inputOffset, 333u);
    EXPECT_EQ(stats.found, 2);
}

} // namespace
