// The channel code end to end: frames are Reed-Solomon encoded with libfec,
// randomised, given the marker and convolutionally coded here, turned and
// mirrored the ways a demodulator's phase can land, and decoded back.

#include "lrpt/frame_decoder.h"

extern "C" {
#include <fec.h>
}

#include <gtest/gtest.h>

#include <random>

namespace {

using Cadu = std::array<std::uint8_t, lrpt::kCaduBytes>;

Cadu makeCadu(std::mt19937& random, int corruptBytes = 0) {
    Cadu cadu{};
    cadu[0] = 0x1A;
    cadu[1] = 0xCF;
    cadu[2] = 0xFC;
    cadu[3] = 0x1D;
    std::array<std::array<unsigned char, 255>, 4> codewords{};
    for (auto& codeword : codewords) {
        for (int n = 0; n < 223; ++n)
            codeword[n] = static_cast<unsigned char>(random());
        encode_rs_8(codeword.data(), codeword.data() + 223, 0);
    }
    // Damage in the first codeword, before the channel, as a burst would leave it.
    for (int n = 0; n < corruptBytes; ++n)
        codewords[0][n * 7] ^= 0x5A;
    for (int n = 0; n < lrpt::kFrameBytes; ++n)
        cadu[4 + n] = codewords[n % 4][n / 4];
    lrpt::derandomise(std::span(cadu).subspan(4));
    return cadu;
}

// The satellite's encoder: G1 = 171, G2 = 133 octal, newest bit in the LSB of
// the state as libfec counts it; it runs on from one frame to the next.
struct Encoder {
    unsigned state = 0;
    void bit(int b, std::vector<int>& out) {
        state = ((state << 1) | static_cast<unsigned>(b)) & 0x7F;
        out.push_back(__builtin_parity(state & V27POLYB));
        out.push_back(__builtin_parity(state & V27POLYA));
    }
};

std::vector<int> encode(const std::vector<Cadu>& cadus, bool nrzm) {
    Encoder encoder;
    std::vector<int> coded;
    int previous = 0;
    for (const Cadu& cadu : cadus)
        for (std::uint8_t byte : cadu)
            for (int k = 7; k >= 0; --k) {
                int b = (byte >> k) & 1;
                if (nrzm) {
                    // NRZ-M: a 1 changes the level, a 0 keeps it.
                    previous ^= b;
                    b = previous;
                }
                encoder.bit(b, coded);
            }
    return coded;
}

std::vector<std::int8_t> toSoft(const std::vector<int>& coded, int hypothesis, int leadingBits,
                                std::mt19937& random, double noise) {
    std::normal_distribution<double> gauss(0.0, noise);
    std::vector<std::int8_t> soft;
    for (int n = 0; n < leadingBits; ++n)
        soft.push_back(static_cast<std::int8_t>(random() % 200 - 100));
    for (std::size_t n = 0; n + 1 < coded.size(); n += 2) {
        int i = coded[n] ? -60 : 60;
        int q = coded[n + 1] ? -60 : 60;
        lrpt::applyHypothesis(hypothesis, i, q);
        for (int v : {i, q})
            soft.push_back(static_cast<std::int8_t>(
                std::clamp(static_cast<int>(std::lround(v + gauss(random))), -128, 127)));
    }
    return soft;
}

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
    for (const Case c : {Case{0, true}, Case{10, true}, Case{16, true}, Case{17, false}}) {
        SCOPED_TRACE(c.corruptBytes);
        std::mt19937 random(7);
        std::vector<Cadu> cadus = {makeCadu(random), makeCadu(random, c.corruptBytes),
                                   makeCadu(random)};
        const auto soft = toSoft(encode(cadus, false), 0, 0, random, 10.0);
        lrpt::SoftFrameDecoder decoder;
        const auto frames = decoder.decode(soft);
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_EQ(frames[1].ok, c.ok);
        EXPECT_TRUE(frames[2].ok) << "a failed frame must not take its neighbour with it";
        if (c.ok) {
            EXPECT_EQ(frames[1].correctedBytes, c.corruptBytes);
        }
        EXPECT_EQ(decoder.stats().lost, c.ok ? 0 : 1);
        EXPECT_EQ(decoder.stats().corrected, c.corruptBytes > 0 && c.ok ? 1 : 0);
    }
}

TEST(LrptChannel, DifferentialCodingIsUndoneOnlyWhenAsked) {
    std::mt19937 random(11);
    std::vector<Cadu> cadus = {makeCadu(random), makeCadu(random), makeCadu(random)};
    for (int hypothesis : {0, 1, 6}) {
        SCOPED_TRACE(hypothesis);
        const auto soft = toSoft(encode(cadus, true), hypothesis, 8, random, 20.0);
        lrpt::SoftFrameDecoder plain;
        const auto wrong = plain.decode(soft);
        EXPECT_EQ(plain.stats().found - plain.stats().lost, 0);
        lrpt::SoftFrameDecoder differential({.differential = true});
        const auto frames = differential.decode(soft);
        ASSERT_EQ(frames.size(), 3u);
        for (const auto& frame : frames)
            EXPECT_TRUE(frame.ok);
    }
}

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
