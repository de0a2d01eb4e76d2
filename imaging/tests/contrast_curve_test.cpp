// Contrast curves: the spline through the four handles, the presets and the
// contrast file of the NOAA composite.

#include "imaging/contrast_curve.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace imaging;

// Preset 0 over the full range 0..255 must match each level to within 1, allowing for truncation.
TEST(ContrastCurve, StraightRampAndLimits) {
    // CURVE1 within 0..255 is the identity, within one unit of truncation.
    const TransferTable identity = curveTable(presetCurve(0, defaultCurve({0, 255})));
    for (int j = 0; j < 256; ++j)
        EXPECT_NEAR(identity[static_cast<std::size_t>(j)], j, 1) << j;
    // Limits 40 and 200: black below, white from the upper limit on.
    const TransferTable ramp = curveTable(defaultCurve({40, 200}));
    for (int j = 0; j < 40; ++j)
        EXPECT_EQ(ramp[static_cast<std::size_t>(j)], 0) << j;
    for (int j = 200; j < 256; ++j)
        EXPECT_EQ(ramp[static_cast<std::size_t>(j)], 255) << j;
    EXPECT_NEAR(ramp[120], 127, 2);
}

TEST(ContrastCurve, PresetsPassThroughTheirHandlesAndRise) {
    for (const GreyLimits limits : {GreyLimits{0, 255}, GreyLimits{30, 220}}) {
        // Each preset is checked within full limits and within 30..220. A preset keeps the limits,
        // orders its inner handles, and must not drop by more than one level from one entry to the
        // next.
        for (int preset = 0; preset < kCurvePresets; ++preset) {
            const CurveParameters c = presetCurve(preset, defaultCurve(limits));
            EXPECT_EQ(c.lower, limits.lower);
            EXPECT_EQ(c.upper, limits.upper);
            EXPECT_LT(c.x1, c.x2);
            const TransferTable t = curveTable(c);
            // The curve meets its inner handles (within the truncation).
            EXPECT_NEAR(t[static_cast<std::size_t>(c.x1)], c.y1, 1) << preset;
            EXPECT_NEAR(t[static_cast<std::size_t>(c.x2)], c.y2, 1) << preset;
            // These shapes never fall back.
            for (int j = 1; j < 256; ++j)
                EXPECT_GE(t[static_cast<std::size_t>(j)] + 1, t[static_cast<std::size_t>(j - 1)])
                    << preset << " at " << j;
        }
    }
    // Preset 1 over 0..255 puts its inner handles at (29, 10) and (224, 245).
    const CurveParameters steep = presetCurve(1, defaultCurve({0, 255}));
    EXPECT_EQ(steep.x1, 29);
    EXPECT_EQ(steep.y1, 10);
    EXPECT_EQ(steep.x2, 224);
    EXPECT_EQ(steep.y2, 245);
}

TEST(ContrastFile, RoundTripAndWrongSizesRefused) {
    ContrastSettings s;
    s.contrastSet = true;
    for (int i = 0; i < 256; ++i) {
        s.red[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
        s.green[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 - i);
        s.blue[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i * 3);
    }
    s.single = {1, 2, 3, 4, 5, 6};
    s.redCurve = {-7, 8, 9, 10, 11, 12};
    s.greenCurve = {13, 14, 15, 16, 17, 18};
    // The negative value and INT_MAX check that curve values survive the file as full signed
    // 32-bit fields.
    s.blueCurve = {19, 20, 21, 22, 23, 2147483647};
    const std::vector<std::uint8_t> bytes = encodeContrastFile(s);
    // The file is 868 bytes: a 4-byte flag, the red, green and blue tables of 256 bytes each from
    // offset 4, then four curves of six 4-byte values from 772. Within a curve, x1 comes first, x2
    // second, and lower at offset 16.
    ASSERT_EQ(bytes.size(), kContrastFileBytes);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[4 + 5], 5);             // red table
    EXPECT_EQ(bytes[772], 3);               // single curve begins with x1
    EXPECT_EQ(bytes[772 + 4], 5);           // then x2
    EXPECT_EQ(bytes[772 + 16], 1);          // lower
    QTemporaryDir dir;
    const QString path = dir.filePath("pass.PCF");
    ASSERT_TRUE(writeContrastFile(path, s));
    const auto back = readContrastFile(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, s);

    // Files of any other length, including the empty one, are refused with an error text, and so
    // is a missing file.
    for (const int size : {0, 867, 869, 4000}) {
        QFile f(dir.filePath("bad.PCF"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(size, '\x01'));
        f.close();
        QString error;
        EXPECT_FALSE(readContrastFile(f.fileName(), &error).has_value()) << size;
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_FALSE(readContrastFile(dir.filePath("missing.PCF")).has_value());
}
