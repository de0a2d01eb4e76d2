#pragma once
// The satellite's side of the channel code for the tests: frames
// Reed-Solomon encoded with libfec and randomised, the convolutional encoder
// (with NRZ-M before it when asked), and soft bits turned the ways a
// demodulator's phase can land.

#include "lrpt/frame_decoder.h"

extern "C" {
#include <fec.h>
}

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace lrpt_testing {

using Cadu = std::array<std::uint8_t, lrpt::kCaduBytes>;

inline Cadu makeCadu(std::mt19937& random, int corruptBytes = 0) {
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

inline std::vector<int> encode(const std::vector<Cadu>& cadus, bool nrzm) {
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

inline std::vector<std::int8_t> toSoft(const std::vector<int>& coded, int hypothesis,
                                       int leadingBits, std::mt19937& random, double noise) {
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

} // namespace lrpt_testing
