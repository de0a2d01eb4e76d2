/*
 * Tests ByteReader and ByteWriter: a little-endian round trip of each field type, a failure that
 * sticks after a short read, and fixed-width text that is cut to width and ends at a NUL.
 */
#include "platform/byte_io.h"

#include <gtest/gtest.h>

#include <array>

using platform::ByteReader;
using platform::ByteWriter;

TEST(ByteIo, RoundTripOfEveryFieldKind) {
    ByteWriter w;
    w.writeU8(0xAB);
    w.writeI16le(-2);
    w.writeU32le(0x12345678);
    w.writeF32le(1.5f);
    w.writeF64le(-1234.5678);
    w.writeFixedText("NOAA 19", 10);
    const auto bytes = w.take();
    ASSERT_EQ(bytes.size(), 1u + 2 + 4 + 4 + 8 + 10);
    // -2 as a little-endian 16-bit value is FE FF, so byte 1 after the single U8 is 0xFE; byte 3
    // is 0x78, the low byte of 0x12345678.
    EXPECT_EQ(bytes[1], 0xFE);
    EXPECT_EQ(bytes[3], 0x78);

    ByteReader r(bytes);
    EXPECT_EQ(r.readU8(), 0xAB);
    EXPECT_EQ(r.readI16le(), -2);
    EXPECT_EQ(r.readU32le(), 0x12345678u);
    EXPECT_EQ(r.readF32le(), 1.5f);
    EXPECT_EQ(r.readF64le(), -1234.5678);
    EXPECT_EQ(r.readFixedText(10), "NOAA 19");
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.remaining(), 0u);
}

TEST(ByteIo, TruncatedInputFailsWithoutReadingPastTheEnd) {
    const std::array<std::uint8_t, 3> bytes{1, 2, 3};
    ByteReader r(bytes);
    EXPECT_EQ(r.readU16le(), 0x0201);
    // After two of the three bytes, a 4-byte read finds only one left: it yields 0 and marks the
    // reader failed.
    EXPECT_EQ(r.readU32le(), 0u); // only one byte left
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.readU8(), 0); // stays failed
    std::array<std::uint8_t, 2> out{9, 9};
    ByteReader r2(bytes);
    r2.skip(2);
    EXPECT_FALSE(r2.readBytes(out));
    // A short readBytes reports failure and leaves the destination untouched.
    EXPECT_EQ(out[0], 9); // nothing copied on a short read
    EXPECT_EQ(r2.readFixedText(5), "");
}

TEST(ByteIo, FixedTextStopsAtNulAndLongTextIsCut) {
    ByteWriter w;
    w.writeFixedText("ABCDEFGHIJ", 4);
    ASSERT_EQ(w.size(), 4u);
    const std::array<std::uint8_t, 4> raw{'A', 0, 'C', 'D'};
    ByteReader r(raw);
    // The text ends at the first NUL, so only "A" comes back, and the reader stays ok.
    EXPECT_EQ(r.readFixedText(4), "A");
    EXPECT_TRUE(r.ok());
}
