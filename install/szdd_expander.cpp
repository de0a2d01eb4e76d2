/*
 * Recognises the SZDD header and expands its LZSS stream in pieces. checkSzddHeader classifies a
 * file's first bytes and yields the declared length, from which an SzddExpander is built. feed
 * then takes the stream in chunks of any size, keeping the flag byte, a pending low byte and the
 * window position between calls. put counts every output byte against the declared length.
 */
#include "szdd_expander.h"

#include <algorithm>

namespace installer {

namespace {
constexpr std::array<std::uint8_t, 8> kMagic{'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};
constexpr std::uint8_t kMethodA = 'A';
} // namespace

SzddHeaderCheck checkSzddHeader(std::span<const std::uint8_t> start,
                                std::uint32_t* expandedLength) {
    // The magic is checked before the size, so a 3-byte file "SZD" is Plain, not Truncated.
    if (start.size() < kMagic.size() || !std::equal(kMagic.begin(), kMagic.end(), start.begin()))
        return SzddHeaderCheck::Plain;
    if (start.size() < kSzddHeaderSize)
        return SzddHeaderCheck::Truncated;
    if (start[8] != kMethodA)
        return SzddHeaderCheck::UnknownMethod;
    if (expandedLength) {
        *expandedLength = static_cast<std::uint32_t>(start[10]) |
                          static_cast<std::uint32_t>(start[11]) << 8 |
                          static_cast<std::uint32_t>(start[12]) << 16 |
                          static_cast<std::uint32_t>(start[13]) << 24;
    }
    return SzddHeaderCheck::Compressed;
}

SzddExpander::SzddExpander(std::uint32_t expandedLength) : m_expected(expandedLength) {
    // References that point before any output read spaces.
    m_window.fill(' ');
}

bool SzddExpander::put(std::uint8_t byte, std::vector<std::uint8_t>& out) {
    // The byte that would exceed the declared length is refused, not written.
    if (m_written == m_expected)
        return false;
    ++m_written;
    out.push_back(byte);
    m_window[m_position] = byte;
    m_position = (m_position + 1) & kWindowMask;
    return true;
}

bool SzddExpander::feed(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out) {
    for (const std::uint8_t byte : data) {
        if (m_itemsLeft == 0) {
            m_flags = byte;
            m_itemsLeft = 8;
            continue;
        }
        // The flag's lowest bit picks this item's kind; the shift at the end moves to the next
        // one.
        if (m_flags & 1u) {
            if (!put(byte, out))
                return false;
        } else if (!m_haveLowByte) {
            // A reference may be split across two feed calls; its first byte waits here.
            m_lowByte = byte;
            m_haveLowByte = true;
            continue;
        } else {
            m_haveLowByte = false;
            // Example: low byte 0x34 and second byte 0x5A give position 0x534 and length 0xA + 3 =
            // 13.
            unsigned from = m_lowByte | (static_cast<unsigned>(byte & 0xF0) << 4);
            const unsigned length = (byte & 0x0Fu) + kMinimumMatch;
            // Byte by byte: a reference may overlap the bytes it is writing.
            for (unsigned i = 0; i < length; ++i) {
                if (!put(m_window[from], out))
                    return false;
                from = (from + 1) & kWindowMask;
            }
        }
        m_flags >>= 1;
        --m_itemsLeft;
    }
    return true;
}

} // namespace installer
