/*
 * Tests decoding run-length overlay files into an 840 by 800 bit mask: how runs carry across
 * lines, how they stop at the mask's end, and how land bits are burnt into a picture's top bit and
 * removed again. It also tests which default mask file a picture name maps to.
 */
#include "imaging/overlay_mask.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace imaging;

TEST(OverlayMask, RunsDecodeAcrossLinesMostSignificantBitFirst) {
    OverlayMask m;
    // 843 sea bits (0x80 + length for land): 255 + 255 + 255 + 78 sea, then 5 land.
    const std::vector<std::uint8_t> runs = {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x4F, 0x85};
    // 127 * 6 + 79 = 841 sea bits, then 5 land bits: line 1, pixels 1..5.
    m.decode(runs);
    EXPECT_EQ(m.bit(0, 1), 0);
    EXPECT_EQ(m.bit(1, 1), 1);
    EXPECT_EQ(m.bit(5, 1), 1);
    EXPECT_EQ(m.bit(6, 1), 0);
    EXPECT_EQ(m.bytes()[105], 0x7C);
}

TEST(OverlayMask, LengthZeroMeansTwoHundredFiftySix) {
    OverlayMask m;
    // A land byte whose length bits are zero stands for a run of 256.
    m.decode(std::vector<std::uint8_t>{0x80});
    EXPECT_EQ(m.bit(255, 0), 1);
    EXPECT_EQ(m.bit(256, 0), 0);
}

TEST(OverlayMask, RunsBeyondTheMaskAreDropped) {
    OverlayMask m;
    // Twice the mask's bits in land runs of 256: the mask fills and stops.
    const std::vector<std::uint8_t> runs(2 * 672000 / 256 + 10, 0x80);
    // The 5260 runs of 256 bits hold more than the mask's 672000 bits, so decoding stops at the
    // mask's last bit.
    m.decode(runs);
    EXPECT_EQ(m.bytes().size(), kMaskBytes);
    EXPECT_EQ(m.bit(839, 799), 1);
    EXPECT_EQ(std::accumulate(m.bytes().begin(), m.bytes().end(), 0LL), 255LL * 84000);
    // A short file leaves the rest of the mask sea.
    m.decode(std::vector<std::uint8_t>{0x81});
    // Decoding again starts from an all-sea mask, not from the one left by the earlier decode.
    EXPECT_EQ(m.bit(0, 0), 1);
    EXPECT_EQ(m.bit(1, 0), 0);
    EXPECT_EQ(m.bit(839, 799), 0);
}

TEST(OverlayMask, BurnAndRemoveLoseOnlyTheLowBit) {
    OverlayMask m;
    // Top line all land, the rest sea.
    m.decode(std::vector<std::uint8_t>{0x80 | 120, 0x80 | 120, 0x80 | 120, 0x80 | 120, 0x80 | 120,
                                       0x80 | 120, 0x80 | 120});
    std::vector<std::uint8_t> pixels(840 * 800);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 31);
    const auto before = pixels;
    // Burning halves each pixel and stores the mask bit in its top bit, as the two checks below
    // show.
    m.burnPicture(pixels);
    // Buffer row 799 is the top line: land.
    EXPECT_EQ(pixels[799 * 840 + 3], 0x80 | (before[799 * 840 + 3] >> 1));
    EXPECT_EQ(pixels[3], before[3] >> 1);
    removeOverlay(pixels);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        ASSERT_EQ(pixels[i], before[i] & 0xFE) << i;
}

TEST(OverlayMask, DefaultNames) {
    struct Case {
        const char* name;
        int type;
        const char* mask;
    };
    const Case cases[] = {
        {"", 0, ""},
        {"DTOT", 0, "DTOTX.ORL"},
        {"CTOT", 0, "DTOTX.ORL"},
        {"D2", 0, "D2X.ORL"},
        {"D2 12:00", 0, "D2X.ORL"},
        {"C3", 0, "D3X.ORL"},
        {"E7", 0, "D7X.ORL"},
        {"D0", 0, ""},
        {"C02", 0, "C02X.ORL"},
        {"C04", 0, ""},
        {"LZ", 0, "LZX.ORL"},
        {"LA", 0, ""},
        {"GMSS", 0, "MET_GMSS.ORL"},
        {"GMSE", 0, ""},
        {"GOES8_NEIR_x", 1, "GOES8_NE.ORL"},
        {"A1", 2, "GMSA.ORL"},
        {"L5", 2, "GMSB.ORL"},
        {"J", 2, "GMSH.ORL"},
        {"E", 2, ""},
        {"GOES/../../etc", 1, ""},
        {"X1", 0, ""},
    };
    // An empty expected name means the picture name has no default mask, and that includes a name
    // with folder steps in it.
    for (const Case& c : cases)
        EXPECT_EQ(defaultOverlayName(c.name, c.type), c.mask) << c.name;
}
