#pragma once
// Files compressed for the installation disks, in the SZDD format of the old
// compression utility (Debian's mscompress writes it):
//
//   offset  size  field
//        0     8  magic "SZDD" 0x88 0xF0 0x27 0x33
//        8     1  method, 'A' (the only one there is)
//        9     1  the last character of the original name, which the disk name
//                 replaces by '_' (not needed here: the script names the target)
//       10     4  length of the expanded file, little-endian
//       14     -  the LZSS stream
//
// The stream is a flag byte announcing the next eight items, lowest bit first: a
// set bit is one literal byte, a clear bit a two-byte reference to earlier output
// in a 4096-byte window (12-bit position, 4-bit length - 3). The window starts
// filled with spaces and the first byte goes 16 bytes before its end.
//
// The header's length is the only check the format has, so the expander holds
// the stream to it exactly: a stream that ends early (a truncated file) or that
// writes more (a damaged one) is refused.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace installer {

inline constexpr std::size_t kSzddHeaderSize = 14;

enum class SzddHeaderCheck {
    Plain,         // not compressed: copied as it is
    Compressed,    // a complete header with the one known method
    Truncated,     // the magic, but the file ends inside the header
    UnknownMethod, // the magic with a method other than 'A'
};

// Looks at the first bytes of a file (up to kSzddHeaderSize of them; fewer when
// the file is shorter) and, for a compressed file, gives the expanded length.
SzddHeaderCheck checkSzddHeader(std::span<const std::uint8_t> start, std::uint32_t* expandedLength);

// Expands the stream after the header piece by piece, so files of any size go
// through a small buffer. Owned by one thread.
class SzddExpander {
public:
    explicit SzddExpander(std::uint32_t expandedLength);

    // Expands data, appending the output to out. False as soon as the stream
    // writes more than the header declared; the expander is then spent.
    bool feed(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out);

    // After the last piece: the stream stopped between items and wrote exactly
    // the declared length.
    bool complete() const { return !m_haveLowByte && m_written == m_expected; }
    std::uint64_t written() const { return m_written; }

private:
    static constexpr unsigned kWindowSize = 4096;
    static constexpr unsigned kWindowMask = kWindowSize - 1;
    static constexpr unsigned kFirstPosition = kWindowSize - 16;
    static constexpr unsigned kMinimumMatch = 3;

    bool put(std::uint8_t byte, std::vector<std::uint8_t>& out);

    std::array<std::uint8_t, kWindowSize> m_window;
    unsigned m_position = kFirstPosition;
    unsigned m_flags = 0;
    int m_itemsLeft = 0;
    bool m_haveLowByte = false;
    std::uint8_t m_lowByte = 0;
    std::uint64_t m_written = 0;
    std::uint64_t m_expected;
};

} // namespace installer
