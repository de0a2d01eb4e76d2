#pragma once
// Little-endian readers and writers over byte spans. Every binary format of the
// suite is little-endian with a fixed layout; records are read and written field
// by field through these helpers, never by copying memory into a struct.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Reads fields from a span. A read past the end sets the failed flag, yields zero
// and leaves the position at the end: a caller checks ok() once after a record.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::uint8_t readU8();
    std::int8_t readI8() { return static_cast<std::int8_t>(readU8()); }
    std::uint16_t readU16le();
    std::int16_t readI16le() { return static_cast<std::int16_t>(readU16le()); }
    std::uint32_t readU32le();
    std::int32_t readI32le() { return static_cast<std::int32_t>(readU32le()); }
    float readF32le();
    double readF64le();
    // Copies count bytes into out; on a short read nothing is copied.
    bool readBytes(std::span<std::uint8_t> out);
    // A fixed-size text field, cut at its first NUL.
    std::string readFixedText(std::size_t size);
    void skip(std::size_t count);

    bool ok() const { return !m_failed; }
    std::size_t position() const { return m_pos; }
    std::size_t remaining() const { return m_bytes.size() - m_pos; }
    void seek(std::size_t pos);

private:
    bool take(std::size_t count);

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
    bool m_failed = false;
};

// Appends fields to a growing byte vector.
class ByteWriter {
public:
    void writeU8(std::uint8_t v) { m_bytes.push_back(v); }
    void writeI8(std::int8_t v) { writeU8(static_cast<std::uint8_t>(v)); }
    void writeU16le(std::uint16_t v);
    void writeI16le(std::int16_t v) { writeU16le(static_cast<std::uint16_t>(v)); }
    void writeU32le(std::uint32_t v);
    void writeI32le(std::int32_t v) { writeU32le(static_cast<std::uint32_t>(v)); }
    void writeF32le(float v);
    void writeF64le(double v);
    void writeBytes(std::span<const std::uint8_t> bytes);
    // A fixed-size text field, NUL padded; a longer text is cut to size.
    void writeFixedText(const std::string& text, std::size_t size);
    void writeZeros(std::size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }

    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    std::vector<std::uint8_t> take() { return std::move(m_bytes); }
    std::size_t size() const { return m_bytes.size(); }

private:
    std::vector<std::uint8_t> m_bytes;
};

} // namespace platform
