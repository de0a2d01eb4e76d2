/*
 * Implements the little-endian field reader and writer. Every ByteReader read passes through take,
 * which checks the count against what remains; once a read falls short the reader is marked failed
 * and parked at the end, so each later read also fails and yields zero or empty. ByteWriter only
 * appends, low byte first, with doubles as two 32-bit halves, low half first.
 */
#include "byte_io.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform {

bool ByteReader::take(std::size_t count) {
    // Failure is sticky: once set, even a take of zero bytes fails.
    if (m_failed || count > remaining()) {
        m_failed = true;
        m_pos = m_bytes.size();
        return false;
    }
    return true;
}

void ByteReader::seek(std::size_t pos) {
    // Seeking exactly to the end is allowed; only beyond it fails. A seek never clears an earlier
    // failure.
    if (pos > m_bytes.size()) {
        m_failed = true;
        m_pos = m_bytes.size();
        return;
    }
    m_pos = pos;
}

std::uint8_t ByteReader::readU8() {
    if (!take(1))
        return 0;
    return m_bytes[m_pos++];
}

std::uint16_t ByteReader::readU16le() {
    if (!take(2))
        return 0;
    const std::uint16_t v = static_cast<std::uint16_t>(m_bytes[m_pos] | (m_bytes[m_pos + 1] << 8));
    m_pos += 2;
    return v;
}

std::uint32_t ByteReader::readU32le() {
    if (!take(4))
        return 0;
    std::uint32_t v = 0;
    // Folds bytes from the highest address down, so bytes 01 02 03 04 give 0x04030201.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | m_bytes[m_pos + static_cast<std::size_t>(i)];
    m_pos += 4;
    return v;
}

float ByteReader::readF32le() {
    return std::bit_cast<float>(readU32le());
}

double ByteReader::readF64le() {
    // Low word first; if the first read fails, the second fails too, both are 0 and the result is
    // 0.0.
    const std::uint64_t lo = readU32le();
    const std::uint64_t hi = readU32le();
    return std::bit_cast<double>(lo | (hi << 32));
}

bool ByteReader::readBytes(std::span<std::uint8_t> out) {
    if (!take(out.size()))
        return false;
    std::copy_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_pos), out.size(), out.begin());
    m_pos += out.size();
    return true;
}

std::string ByteReader::readFixedText(std::size_t size) {
    if (!take(size))
        return {};
    const auto* begin = reinterpret_cast<const char*>(m_bytes.data() + m_pos);
    // strnlen stops at the first NUL or at size, so a field with no NUL keeps all its bytes; the
    // position still moves by the full size.
    const std::size_t len = strnlen(begin, size);
    m_pos += size;
    return std::string(begin, len);
}

void ByteReader::skip(std::size_t count) {
    // take has already failed the reader on a short count, so the position is advanced only when
    // the bytes exist.
    if (take(count))
        m_pos += count;
}

void ByteWriter::writeU16le(std::uint16_t v) {
    m_bytes.push_back(static_cast<std::uint8_t>(v));
    m_bytes.push_back(static_cast<std::uint8_t>(v >> 8));
}

void ByteWriter::writeU32le(std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        m_bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void ByteWriter::writeF32le(float v) {
    writeU32le(std::bit_cast<std::uint32_t>(v));
}

void ByteWriter::writeF64le(double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    writeU32le(static_cast<std::uint32_t>(bits));
    writeU32le(static_cast<std::uint32_t>(bits >> 32));
}

void ByteWriter::writeBytes(std::span<const std::uint8_t> bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
}

void ByteWriter::writeFixedText(const std::string& text, std::size_t size) {
    const std::size_t n = std::min(text.size(), size);
    m_bytes.insert(m_bytes.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    // Pads with NULs to exactly size bytes; a text of size bytes or more is written with no NUL at
    // all.
    writeZeros(size - n);
}

} // namespace platform
