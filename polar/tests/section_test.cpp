// Polar sections: where the cut lies for each satellite type, the cut at the
// top, the middle and the end of a picture, and the section file.

#include "polar/polar_section.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace polar;

namespace {

// Row r, column c of a NOAA picture holds (r + c) mod 251.
std::unique_ptr<PolarPicture> numberedPicture(int lines) {
    auto picture = std::make_unique<PolarPicture>(kNoaa);
    PolarPicture& p = *picture;
    std::vector<std::uint8_t> line(2080);
    for (int r = 0; r < lines; ++r) {
        for (int c = 0; c < 2080; ++c)
            line[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((r + c) % 251);
        p.storeRow(r, line);
    }
    p.setLineCount(lines);
    return picture;
}

} // namespace

TEST(PolarSection, ColumnsAndTopRow) {
    EXPECT_EQ(sectionFirstColumn(kNoaa, false, 1040), 1040);
    EXPECT_EQ(sectionFirstColumn(kNoaa, true, 0), 0);
    EXPECT_EQ(sectionFirstColumn(kMeteor, false, 0), 280);
    EXPECT_EQ(sectionFirstColumn(kMeteor, true, 0), 40);
    EXPECT_EQ(sectionFirstColumn(kOkean, false, 0), 120);
    EXPECT_EQ(sectionFirstColumn(kOkean, true, 0), 40);
    // Zoom 1 shows 2400 rows 1200 high: scrolled 300 down is row 600.
    EXPECT_EQ(sectionTopRow(300, 2400, 1200), 600);
    EXPECT_EQ(sectionTopRow(0, 2400, 1200), 0);
}

TEST(PolarSection, CutsAtTheTopTheMiddleAndTheEnd) {
    const auto picture = numberedPicture(2400);
    const PolarPicture& p = *picture;
    const struct {
        int top;
        int half;
    } cases[] = {{0, 1040}, {1000, 0}, {2000, 1040}};
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> cut = cutSection(p, c.top, c.half);
        ASSERT_EQ(cut.size(), kSectionBytes);
        for (int k : {0, 399, 799}) {
            const int row = c.top + k;
            const std::uint8_t want = row < 2400 ? static_cast<std::uint8_t>((row + c.half + 7) % 251) : 0;
            EXPECT_EQ(cut[static_cast<std::size_t>(k) * 1040 + 7], want) << c.top << " row " << k;
        }
    }
    // Near the end the section form is padded with black, the bitmap form ends
    // at the picture's last row.
    const std::vector<std::uint8_t> padded = cutSection(p, 2000, 0);
    EXPECT_EQ(padded[static_cast<std::size_t>(400) * 1040 + 7], 0);
    const std::vector<std::uint8_t> bottomUp = cutSectionBottomUp(p, 2000, 0);
    EXPECT_EQ(bottomUp[7], static_cast<std::uint8_t>((2399 + 7) % 251));
    EXPECT_EQ(bottomUp[static_cast<std::size_t>(799) * 1040 + 7], static_cast<std::uint8_t>((1600 + 7) % 251));
    // At the top both forms hold the same rows.
    const std::vector<std::uint8_t> top = cutSection(p, 0, 0);
    const std::vector<std::uint8_t> topBitmap = cutSectionBottomUp(p, 0, 0);
    EXPECT_TRUE(std::equal(top.begin(), top.begin() + 1040, topBitmap.end() - 1040));
}

TEST(PolarSection, FileRoundTripAndOtherLengthsRefused) {
    QTemporaryDir dir;
    const std::vector<std::uint8_t> cut = cutSection(*numberedPicture(900), 10, 1040);
    const QString path = dir.filePath("cut.NSC");
    ASSERT_TRUE(writeSectionFile(path, cut));
    EXPECT_EQ(QFile(path).size(), 832000);
    const auto back = readSectionFile(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, cut);
    for (const int size : {0, 831999, 832001}) {
        QFile f(dir.filePath("bad.NSC"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(size, '\x05'));
        f.close();
        QString error;
        EXPECT_FALSE(readSectionFile(f.fileName(), &error).has_value()) << size;
        EXPECT_FALSE(error.isEmpty());
    }
}
