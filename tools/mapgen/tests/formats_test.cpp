/*
 * Unit tests of the mapgen file formats, built on small hand-made values and not on the shipped
 * data files. Each test encodes a value and decodes it back, or decodes crafted bytes, for the
 * run-length land mask, the outline map with its point levels, the boundary frame arithmetic and
 * record table, and the palette file.
 */
#include "boundary_map.h"
#include "orl_mask.h"
#include "outline_map.h"
#include "palette_file.h"

#include <gtest/gtest.h>

using namespace mapgen;

namespace {

// There are three separate land groups: one bit at the start, 600 bits along row 399 and one bit
// at the last position, which the encoder splits into runs; the low seven bits of every run byte
// must be non-zero.
TEST(OrlMask, RoundTripsAndNeverWritesALengthOfZero) {
    OrlMask mask;
    mask.set(0, 0, true);
    for (int x = 100; x < 700; ++x)
        mask.set(x, 399, true);
    mask.set(839, 799, true);
    const auto runs = mask.encode();
    for (std::uint8_t r : runs)
        EXPECT_NE(r & 0x7F, 0);
    const auto decoded = OrlMask::decode(runs);
    // The encoder must describe exactly the whole mask, no more and no fewer bits.
    EXPECT_EQ(decoded.bitsDescribed, kMaskBits);
    EXPECT_EQ(decoded.mask.bytes(), mask.bytes());
    // 602 is 1 + 600 + 1, the three land groups set above.
    EXPECT_EQ(decoded.mask.landCount(), 602);
}

TEST(OrlMask, ReadsZeroAsTwoHundredFiftySixAndStopsAtTheMaskEnd) {
    // Zero-length runs stand for 256 bits.
    const std::vector<std::uint8_t> runs = {0x80, 0x00, 0x81};
    const auto decoded = OrlMask::decode(runs);
    // 0x80 is 256 land bits, 0x00 is 256 sea bits and 0x81 is 1 land bit, so 256 + 256 + 1 = 513
    // and bits 0..255 and 512 are land.
    EXPECT_EQ(decoded.bitsDescribed, 513);
    EXPECT_TRUE(decoded.mask.at(255, 0));
    EXPECT_FALSE(decoded.mask.at(256, 0));
    EXPECT_TRUE(decoded.mask.at(512, 0));
    // Runs past the end are counted but never stored.
    const std::vector<std::uint8_t> flood(3000, 0x80);
    const auto over = OrlMask::decode(flood);
    // 3000 runs of 256 describe 768000 bits, and all are counted even though the mask is smaller.
    EXPECT_EQ(over.bitsDescribed, 3000 * 256);
    // Every stored bit is land, and none is written past the end.
    EXPECT_EQ(over.mask.landCount(), kMaskBits);
}

TEST(OutlineMap, EncodesLinesAsTheReaderWalksThem) {
    std::vector<OutlineLine> lines = {
        {kCoastlineType, {{100, 200, 9}, {110, 210, 2}, {120, 220, 9}}},
        {kBorderType, {{-60, -60, 9}, {-70, -70, 9}}},
        {kLakeShoreType, {{5, 5, 9}}}, // too short: left out
    };
    const auto bytes = encodeOutlineMap(lines);
    // The lake shore line is dropped, which leaves 3 + 2 = 5 points at six bytes each, plus two
    // more bytes.
    ASSERT_EQ(bytes.size(), 2u + 5 * 6);
    const auto back = decodeOutlineMap(bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[0].type, kCoastlineType);
    EXPECT_EQ((*back)[0].points[1].level, 2);
    // A line's last point does not keep its own level: it decodes as the type of the next line,
    // and the map's final point decodes as kEndOfMapType.
    EXPECT_EQ((*back)[0].points[2].level, kBorderType); // ends the line, types the next
    EXPECT_EQ((*back)[1].type, kBorderType);
    EXPECT_EQ((*back)[1].points[1].level, kEndOfMapType);
    // This four-byte buffer must be refused.
    EXPECT_FALSE(decodeOutlineMap(std::vector<std::uint8_t>{5, 0, 1, 0}));
}

TEST(OutlineMap, DetailLevelsFollowTheSettings) {
    // These cases place the lowest drawn level at 4 for detail 0, at 3 for detail 1 and at 2 for
    // detail 2.
    EXPECT_FALSE(drawnAtDetail(3, 0));
    EXPECT_TRUE(drawnAtDetail(4, 0));
    EXPECT_TRUE(drawnAtDetail(3, 1));
    EXPECT_FALSE(drawnAtDetail(2, 1));
    EXPECT_TRUE(drawnAtDetail(2, 2));
    EXPECT_TRUE(alwaysDrawnType(kLakeShoreType));
    EXPECT_FALSE(alwaysDrawnType(kBorderType));
}

TEST(BoundaryMap, PlacesPointsWithTheViewsArithmetic) {
    const auto d2 = boundaryFrameForPicture("D2  ");
    ASSERT_TRUE(d2);
    EXPECT_EQ(d2->originX, 850);
    EXPECT_EQ(placeBoundaryPoint(*d2, 0, 0).x, 400);
    // Truncation towards zero on both sides of the centre.
    EXPECT_EQ(placeBoundaryPoint(*d2, 100, -100).x, 1250 - 18 - 850);
    EXPECT_EQ(placeBoundaryPoint(*d2, 100, -100).y, 1253 + 18 - 50);
    const auto disc = boundaryFrameForPicture("CTOT");
    ASSERT_TRUE(disc);
    EXPECT_EQ(placeBoundaryPoint(*disc, 0, 0).y, 401);
    // A name with trailing spaces ("D2  ") and "C03" both have frames; the names below must get
    // none.
    EXPECT_TRUE(boundaryFrameForPicture("C03"));
    for (const char* none : {"CTH", "LR", "GMSN", "DX", "D"})
        EXPECT_FALSE(boundaryFrameForPicture(none)) << none;
}

TEST(BoundaryMap, KeepsWholeRecordsUpToTheTable) {
    std::vector<BoundarySegment> many(kMaxBoundarySegments + 5, {1, 2, 3, 4});
    auto bytes = encodeBoundaryMap(many);
    // One stray byte after the last full record must be ignored.
    bytes.push_back(7); // a short record at the end
    const auto back = decodeBoundaryMap(bytes);
    // Five records beyond kMaxBoundarySegments are dropped, and the last kept record still has its
    // fields in order.
    ASSERT_EQ(back.size(), static_cast<std::size_t>(kMaxBoundarySegments));
    EXPECT_EQ(back.back().yb, 4);
}

TEST(PaletteFile, RoundTripsAndRefusesOtherSizes) {
    Palette p;
    p[7] = {1, 2, 3, true};
    const auto bytes = encodePalette(p);
    ASSERT_EQ(bytes.size(), kPaletteFileSize);
    const auto back = decodePalette(bytes);
    ASSERT_TRUE(back);
    EXPECT_TRUE((*back)[7].transition);
    EXPECT_EQ((*back)[7].blue, 3);
    // A buffer one byte short of kPaletteFileSize's expected size must be refused.
    EXPECT_FALSE(decodePalette(std::vector<std::uint8_t>(1023)));
}

} // namespace
