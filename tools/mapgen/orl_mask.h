#pragma once
// Land masks (.ORL): one bit per pixel of a geostationary picture, 840 x 800,
// 105 bytes a line with the most significant bit first, line 0 at the top of the
// picture. A set bit is land.
//
// The file is a string of runs, one byte each: bit 7 is the bit value, bits 0-6
// the run length, where a length of 0 stands for 256. Runs continue across line
// ends. We never write a length of 0, so a reader that takes 0 for 128 sees the
// same mask; a reader never stores past the 672,000 bits, whatever the runs add
// up to.
//
// Thread: value type.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace mapgen {

constexpr int kMaskWidth = 840;
constexpr int kMaskHeight = 800;
constexpr int kMaskBytesPerLine = kMaskWidth / 8;
constexpr int kMaskBits = kMaskWidth * kMaskHeight;

class OrlMask {
public:
    OrlMask();

    bool at(int column, int line) const;
    void set(int column, int line, bool land);
    int landCount() const;

    // The 84,000 bytes of the decoded mask.
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

    std::vector<std::uint8_t> encode() const;

    struct Decoded;
    static Decoded decode(std::span<const std::uint8_t> runs);

private:
    std::vector<std::uint8_t> m_bytes;
};

// The decoded mask and the number of bits the runs described (which may fall
// short of or exceed the mask; only the mask's bits are stored).
struct OrlMask::Decoded {
    OrlMask mask;
    std::int64_t bitsDescribed = 0;
};

} // namespace mapgen
