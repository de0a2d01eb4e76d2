/*
 * Checks the BMP encoders by reading their output back with ByteReader: the header fields and
 * colour table of an 8-bit palette picture, row padding and zero fill when input is short, and the
 * header of a 24-bit picture.
 */
#include "platform/bmp_writer.h"
#include "platform/byte_io.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

TEST(BmpWriter, EightBitPictureOfAGeostationaryImage) {
    std::vector<std::uint8_t> rows(840 * 800);
    rows[0] = 7;             // bottom-left pixel comes first
    rows[840 * 800 - 1] = 9; // top-right pixel last
    auto colours = greyColourTable();
    colours[7] = {1, 2, 3, 0};
    const auto bmp = encodeBmp8({840, 800}, colours, rows);
    // 14-byte file header plus 40-byte info header plus 256 colours of 4 bytes gives the 1078-byte
    // pixel offset; 840 by 800 one-byte pixels add 672000, and 840 is a multiple of 4, so rows
    // need no padding.
    ASSERT_EQ(bmp.size(), 673078u);
    ByteReader r(bmp);
    EXPECT_EQ(r.readU8(), 'B');
    EXPECT_EQ(r.readU8(), 'M');
    EXPECT_EQ(r.readU32le(), 673078u);
    EXPECT_EQ(r.readU32le(), 0u);    // two reserved words
    EXPECT_EQ(r.readU32le(), 1078u); // pixel offset
    EXPECT_EQ(r.readU32le(), 40u);
    EXPECT_EQ(r.readI32le(), 840);
    EXPECT_EQ(r.readI32le(), 800);
    EXPECT_EQ(r.readU16le(), 1);
    EXPECT_EQ(r.readU16le(), 8);
    EXPECT_EQ(r.readU32le(), 0u);      // no compression
    EXPECT_EQ(r.readU32le(), 672000u); // image size
    // Horizontal then vertical resolution in pixels per metre, followed by colours used (256) and
    // colours important (0).
    EXPECT_EQ(r.readI32le(), 2834);
    EXPECT_EQ(r.readI32le(), 2834);
    EXPECT_EQ(r.readU32le(), 256u);
    EXPECT_EQ(r.readU32le(), 0u);
    // The colour table starts right after the 54 header bytes, four bytes per entry, so entry 7
    // begins at 54 + 28; the test expects the entry's first member there and its third member two
    // bytes later.
    EXPECT_EQ(bmp[54 + 7 * 4 + 0], 1); // blue first
    EXPECT_EQ(bmp[54 + 7 * 4 + 2], 3);
    // The first input row becomes the first stored row, so input byte 0 sits at the pixel offset
    // and the last input byte ends the file.
    EXPECT_EQ(bmp[1078], 7);
    EXPECT_EQ(bmp.back(), 9);
}

TEST(BmpWriter, RowsArePaddedAndShortInputIsZeroFilled) {
    const std::vector<std::uint8_t> rows{1, 2, 3, 4, 5, 6}; // two rows of three
    const auto bmp = encodeBmp8({3, 3}, greyColourTable(), rows);
    // A 3-pixel row is stored in 4 bytes, so three rows take 12 bytes even though only six input
    // bytes are given.
    ASSERT_EQ(bmp.size(), 1078u + 3 * 4);
    EXPECT_EQ(bmp[1078 + 3], 0); // padding
    EXPECT_EQ(bmp[1078 + 4], 4);
    EXPECT_EQ(bmp[1078 + 8], 0); // third row missing: zeros
}

TEST(BmpWriter, TwentyFourBitSnapshot) {
    std::vector<std::uint8_t> bgr(800 * 2 * 3, 0);
    bgr[0] = 10;
    const auto bmp = encodeBmp24(800, 2, bgr);
    ASSERT_EQ(bmp.size(), 54u + 4800);
    ByteReader r(bmp);
    r.skip(2);
    EXPECT_EQ(r.readU32le(), 4854u);
    r.skip(4);
    EXPECT_EQ(r.readU32le(), 54u);
    r.skip(4 + 4 + 4 + 2);
    EXPECT_EQ(r.readU16le(), 24);
    EXPECT_EQ(r.readU32le(), 0u);
    // Unlike the 8-bit encoder, the test expects image size 0 here and a resolution of 2880.
    EXPECT_EQ(r.readU32le(), 0u); // image size 0
    EXPECT_EQ(r.readI32le(), 2880);
    EXPECT_EQ(r.readI32le(), 2880);
    EXPECT_EQ(r.readU32le(), 0u);
    EXPECT_EQ(bmp[54], 10);
}
