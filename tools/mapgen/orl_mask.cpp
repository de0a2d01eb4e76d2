/*
 * Holds a land mask as packed bits, row by row with the highest bit first, and turns it into runs
 * of one byte each and back. A run byte has the value in its top bit and the length in its low
 * seven bits.
 */
#include "orl_mask.h"

#include <algorithm>

namespace mapgen {

namespace {

// 127 is the largest length the low seven bits hold.
constexpr int kLongestRun = 127;

} // namespace

// Starts with every bit clear, that is all water.
OrlMask::OrlMask() : m_bytes(kMaskBits / 8, 0) {}

bool OrlMask::at(int column, int line) const {
    // Reads outside the mask give water, and set() ignores writes outside it.
    if (column < 0 || line < 0 || column >= kMaskWidth || line >= kMaskHeight)
        return false;
    const int bit = line * kMaskWidth + column;
    return (m_bytes[bit / 8] >> (7 - bit % 8)) & 1;
}

void OrlMask::set(int column, int line, bool land) {
    if (column < 0 || line < 0 || column >= kMaskWidth || line >= kMaskHeight)
        return;
    // Bit 10 lies in byte 1 under mask 0x80 >> 2, that is 0x20.
    const int bit = line * kMaskWidth + column;
    const auto mask = static_cast<std::uint8_t>(0x80 >> (bit % 8));
    if (land)
        m_bytes[bit / 8] |= mask;
    else
        m_bytes[bit / 8] &= static_cast<std::uint8_t>(~mask);
}

int OrlMask::landCount() const {
    int count = 0;
    for (std::uint8_t b : m_bytes)
        count += __builtin_popcount(b);
    return count;
}

std::vector<std::uint8_t> OrlMask::encode() const {
    std::vector<std::uint8_t> runs;
    int bit = 0;
    while (bit < kMaskBits) {
        // A run of 200 land bits is written as 0xFF (land, 127) and 0xC9 (land, 73).
        const bool value = (m_bytes[bit / 8] >> (7 - bit % 8)) & 1;
        int length = 1;
        while (bit + length < kMaskBits && length < kLongestRun &&
               (((m_bytes[(bit + length) / 8] >> (7 - (bit + length) % 8)) & 1) == value))
            ++length;
        runs.push_back(static_cast<std::uint8_t>((value ? 0x80 : 0) | length));
        bit += length;
    }
    return runs;
}

// Lays land runs onto a clear mask. A zero length field means 256, which encode() never writes.
OrlMask::Decoded OrlMask::decode(std::span<const std::uint8_t> runs) {
    Decoded result;
    std::int64_t bit = 0;
    for (std::uint8_t run : runs) {
        const int length = (run & 0x7F) == 0 ? 256 : (run & 0x7F);
        if (run & 0x80) {
            // Land bits beyond the mask are dropped, but every run still adds to bitsDescribed, so
            // a caller can compare that count with kMaskBits.
            const std::int64_t end = std::min<std::int64_t>(bit + length, kMaskBits);
            for (std::int64_t b = bit; b < end; ++b)
                result.mask.m_bytes[b / 8] |= static_cast<std::uint8_t>(0x80 >> (b % 8));
        }
        bit += length;
    }
    result.bitsDescribed = bit;
    return result;
}

} // namespace mapgen
