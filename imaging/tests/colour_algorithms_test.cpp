/*
 * Checks four things. The first is the palette channel chosen from the picture type and name. The
 * second is autoColour, which rebuilds the transition points from the histogram. The third is
 * equalize, which spreads the grey over the filled levels. The fourth is autoLimits, which cuts 1
 * % of the pixels from each end and stretches the grey ramp between the limits.
 */
#include "imaging/colour_algorithms.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace imaging;

TEST(AutoSet, PaletteChoiceForPicturesWithAMask) {
    using P = PaletteChannel;
    struct Case {
        int type;
        const char* name;
        P channel;
    };
    // Type 0 follows the first letter of the name, type 1 the channel suffix with GOES alone
    // counting as infrared, and type 2 the first letter again. Unknown or empty type 0 names give
    // no channel.
    const Case cases[] = {
        {0, "C2", P::Visible},
        {0, "D2", P::Infrared},
        {0, "G1", P::Infrared},
        {0, "E5", P::WaterVapour},
        {0, "LZ", P::Visible},
        {0, "LR", P::Infrared},
        {0, "X1", P::None},
        {0, "", P::None},
        {1, "GOES8_NEWV", P::WaterVapour},
        {1, "GOES8_NEVS", P::Visible},
        {1, "GOES8_NEIR", P::Infrared},
        {1, "GOES", P::Infrared},
        {2, "I1", P::Visible},
        {2, "K1", P::WaterVapour},
        {2, "N", P::WaterVapour},
        {2, "A1", P::Infrared},
    };
    for (const Case& c : cases)
        EXPECT_EQ(defaultPaletteChannel(c.type, c.name), c.channel) << c.type << " " << c.name;
}

TEST(AutoSet, EmptyLowerHalfUsesValleyThirtyAndPeakSixty) {
    Histogram h{};
    h[200] = 5000; // all pixels cloud: levels 0..126 empty
    CColourTable t;
    t[100].transition = 1;
    autoColour(t, h);
    std::vector<int> flags;
    for (int i = 0; i < 256; ++i) {
        if (t[i].isTransition())
            flags.push_back(i);
    }
    // The flag set at 100 is gone, so autoColour replaces the existing transition points rather
    // than adding to them.
    EXPECT_EQ(flags, (std::vector<int>{0, 29, 30, 80, 138, 255}));
    // Blue below the valley, starting from dark blue 80.
    EXPECT_EQ(t[0].blue, 80);
    EXPECT_EQ(t[0].red, 0);
    // Blue rises by 290 / 30 = 9 over the levels below the valley, reaching 89 at level 29.
    EXPECT_EQ(t[29].blue, 80 + 290 / 30);
    // Land starts dark green at the valley, and cloud ends near white.
    EXPECT_EQ(t[30].green, 69);
    EXPECT_EQ(t[138].red, 155);
    // Red climbs from 155 at 138 by 100 * 117 / 118 = 99, reaching 254 at level 255.
    EXPECT_EQ(t[255].red, 155 + (100 * 117) / 118);
}

TEST(AutoSet, TwoPeaksPutTheValleyBetweenThem) {
    // Dark sea around level 20, land around 75, cloud above.
    Histogram h{};
    for (int i = 0; i < 256; ++i)
        h[i] = static_cast<std::uint32_t>(10 + 5000 * std::exp(-(i - 20) * (i - 20) / 20.0) +
                                          3000 * std::exp(-(i - 75) * (i - 75) / 50.0));
    CColourTable t;
    autoColour(t, h);
    int valley = -1;
    // The valley is the first level coloured the dark green (0, 69, 0) with which land starts.
    for (int i = 1; i < 255 && valley < 0; ++i) {
        if (t[i].red == 0 && t[i].green == 69 && t[i].blue == 0)
            valley = i;
    }
    EXPECT_GT(valley, 25);
    EXPECT_LT(valley, 75);
    EXPECT_TRUE(t[valley].isTransition());
    EXPECT_TRUE(t[valley - 1].isTransition());
    EXPECT_EQ(t[20].red, 0);
    EXPECT_GE(t[20].blue, 80);
    EXPECT_GT(t[75].green, 69);
}

TEST(Equalize, OneLevelPicture) {
    Histogram h{};
    h[77] = 1000;
    CColourTable t;
    equalize(t, h, 1000);
    EXPECT_EQ(t[0].red, 0);
    // With every pixel on level 77, levels up to and including 77 turn black and every level above
    // turns white.
    EXPECT_EQ(t[77].red, 0);
    EXPECT_EQ(t[78].red, 255);
    EXPECT_EQ(t[255].green, 255);
    EXPECT_TRUE(t[255].isTransition()); // flags kept

    CColourTable untouched;
    untouched.setColour(5, 1, 2, 3);
    const CColourTable before = untouched;
    // A zero pixel count leaves the table exactly as it was.
    equalize(untouched, Histogram{}, 0);
    EXPECT_EQ(untouched, before);
}

TEST(AutoLimits, OnePercentAtEachEnd) {
    Histogram h{};
    for (int i = 0; i < 256; ++i)
        h[i] = 100; // 25600 pixels, 1 % = 256: 3 levels at each end
    CColourTable t;
    const GreyLimits limits = autoLimits(t, h, 25600);
    EXPECT_EQ(limits.lower, 3);
    EXPECT_EQ(limits.upper, 252);
    EXPECT_EQ(t[3].red, 0);
    EXPECT_EQ(t[252].red, 255);
    // The ramp from 3 to 252 gives level 128 the value (32768 - 768) / 249 = 128.
    EXPECT_EQ(t[128].red, (256 * 128 - 256 * 3) / 249);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(t[i].isTransition(), i == 0 || i == 3 || i == 252 || i == 255) << i;

    // All pixels on one level: the limits close up but never divide by zero.
    Histogram one{};
    one[255] = 1000;
    const GreyLimits l2 = autoLimits(t, one, 1000);
    // With all pixels on 255, the limits are 254 and 255, so the ramp still spans one level.
    EXPECT_EQ(l2.lower, 254);
    EXPECT_EQ(l2.upper, 255);
}
