// The polar picture in memory, its .NOA file in both forms, the bitmap export
// and the picture commands, with hostile files among them.

#include "polar/noa_file.h"
#include "polar/polar_bitmap.h"
#include "polar/polar_picture.h"

#include "platform/byte_io.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <vector>

using namespace polar;
using Bytes = std::vector<std::uint8_t>;

namespace {

std::uint8_t patternAt(int k, int x) {
    return static_cast<std::uint8_t>((k * 7 + x * 3) % 253);
}

// A picture of lines received lines, line k's pixels in received order given by
// patternAt (stored reversed when ascending, as the decoder hands them over).
void fill(PolarPicture& p, int lines) {
    Bytes line(static_cast<std::size_t>(p.width()));
    for (int k = 0; k < lines; ++k) {
        for (int x = 0; x < p.width(); ++x)
            line[static_cast<std::size_t>(x)] = patternAt(k, x);
        p.storeRow(p.rowOfLine(k), line, p.ascending());
    }
    p.setLineCount(lines);
}

bool samePixels(const PolarPicture& a, const PolarPicture& b) {
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    for (int r = 0; r < a.height(); ++r)
        for (int x = 0; x < a.width(); x += 7)
            if (a.pixel(x, r) != b.pixel(x, r))
                return false;
    return true;
}

Bytes olderFile(int type, std::int16_t oldAscending, int lines, bool tagged) {
    const std::size_t record = type == kOkean ? 600 : 1200;
    Bytes f(1200 + static_cast<std::size_t>(lines) * record, 0);
    platform::ByteWriter w;
    w.writeI16le(static_cast<std::int16_t>(type));
    w.writeI16le(oldAscending);
    for (int v : {1998, 3, 4, 10, 20, 30})
        w.writeI16le(static_cast<std::int16_t>(v));
    w.writeI16le(97); // epoch year: elements present
    for (double v : {100.5, 98.7, 120.0, 0.001, 90.0, 270.0, 14.2, 0.0001})
        w.writeF64le(v);
    std::copy(w.bytes().begin(), w.bytes().end(), f.begin());
    if (tagged) {
        f[84] = '*';
        f[88] = 'A';
    }
    f[90] = 5; // grid x
    f[92] = 7; // grid y
    for (int k = 0; k < lines; ++k)
        for (std::size_t i = 0; i < record; ++i)
            f[1200 + static_cast<std::size_t>(k) * record + i] =
                static_cast<std::uint8_t>((k * 11 + static_cast<int>(i)) % 256);
    return f;
}

} // namespace

TEST(NoaFile, SizesAndRoundTripsInBothOrientations) {
    PolarPicture small(kNoaa);
    fill(small, 10);
    const Bytes ten = encodeNoa(small);
    EXPECT_EQ(ten.size(), 20960u);
    EXPECT_EQ(ten.size() % 2080, 160u);

    for (const int type : {kNoaa, kMeteor, kOkean}) {
        for (const bool ascending : {false, true}) {
            SCOPED_TRACE(testing::Message() << "type " << type << " ascending " << ascending);
            PolarPicture p(type);
            p.setAscending(ascending);
            p.setFirstLineTime(1714564800 + 3723); // 2024-05-01 13:02:03 UTC
            fill(p, 250);
            const Bytes file = encodeNoa(p);
            ASSERT_EQ(file.size(), 160 + 250 * static_cast<std::size_t>(p.width()));
            // The file holds lines in reception order, pixels as received: an
            // ascending picture's first line is its bottom row, reversed.
            for (int x = 0; x < p.width(); x += 97)
                ASSERT_EQ(file[160 + static_cast<std::size_t>(x)], patternAt(0, x));
            const int firstRow = ascending ? p.height() - 1 : 0;
            EXPECT_EQ(p.pixel(ascending ? p.width() - 1 : 0, firstRow), patternAt(0, 0));

            PolarPicture back;
            const NoaReadResult r = decodeNoa(file, back);
            EXPECT_EQ(r.form, NoaForm::Current);
            EXPECT_EQ(back.satelliteType(), type);
            EXPECT_EQ(back.ascending(), ascending);
            EXPECT_EQ(back.lineCount(), 250);
            EXPECT_EQ(back.date().hour, 13);
            EXPECT_EQ(back.date().second, 3);
            EXPECT_TRUE(samePixels(p, back));
            EXPECT_EQ(encodeNoa(back), file); // saved again: the same file
        }
    }
}

TEST(NoaFile, ElementsAndGridOffsetsTravelTogether) {
    PolarPicture p(kMeteor);
    fill(p, 20);
    p.setGridOffsets(-12, 34);
    Bytes noElements = encodeNoa(p);
    PolarPicture back;
    decodeNoa(noElements, back);
    EXPECT_FALSE(back.elementsPresent());
    EXPECT_EQ(back.gridX(), 0); // not read back without elements
    EXPECT_EQ(back.gridY(), 0);
    for (int i = 18; i < 82; ++i)
        ASSERT_EQ(noElements[static_cast<std::size_t>(i)], 0) << i;

    PolarElements e;
    e.epochYear = 24;
    e.epochDay = 123.456;
    e.inclinationDeg = 98.7;
    e.meanMotionRevPerDay = 14.12;
    e.decayRevPerDay2 = -1e-5;
    p.setElements(e);
    decodeNoa(encodeNoa(p), back);
    ASSERT_TRUE(back.elementsPresent());
    EXPECT_EQ(back.elements().epochYear, 24);
    EXPECT_DOUBLE_EQ(back.elements().epochDay, 123.456);
    EXPECT_DOUBLE_EQ(back.elements().decayRevPerDay2, -1e-5);
    EXPECT_EQ(back.gridX(), -12);
    EXPECT_EQ(back.gridY(), 34);
}

TEST(NoaFile, OlderFormatIsWidenedAndTurned) {
    // NOAA, old ascending flag 0 (meaning ascending), grid tagged.
    const Bytes noaa = olderFile(kNoaa, 0, 3, true);
    PolarPicture p;
    NoaReadResult r = decodeNoa(noaa, p);
    EXPECT_EQ(r.form, NoaForm::Older);
    EXPECT_EQ(r.announcedLines, 3);
    EXPECT_TRUE(p.oldFormat());
    EXPECT_TRUE(p.ascending());
    EXPECT_EQ(p.lineCount(), 3);
    EXPECT_EQ(p.gridX(), 5);
    EXPECT_EQ(p.gridY(), 7);
    for (int k = 0; k < 3; ++k)
        for (int n = 0; n < 2080; n += 13) {
            const int old = 1199 - 15 * n / 26;
            ASSERT_EQ(
                p.pixel(n, 2399 - k),
                noaa[1200 + static_cast<std::size_t>(k) * 1200 + static_cast<std::size_t>(old)]);
        }

    // Okean, descending (old flag 1), records of 600, no grid tag.
    const Bytes okean = olderFile(kOkean, 1, 4, false);
    r = decodeNoa(okean, p);
    EXPECT_EQ(p.satelliteType(), kOkean);
    EXPECT_FALSE(p.ascending());
    EXPECT_EQ(p.lineCount(), 4);
    EXPECT_EQ(r.announcedLines, static_cast<int>(okean.size() / 600) - 1);
    EXPECT_EQ(p.gridX(), 0);
    EXPECT_EQ(p.pixel(1199, 2), okean[1200 + 2 * 600 + 599]);
    EXPECT_EQ(p.pixel(7, 3), okean[1200 + 3 * 600 + 3]);
}

TEST(NoaFile, HostileFilesGiveTheDocumentedPicture) {
    PolarPicture p;
    // Shorter than 1200 bytes: an empty picture of the header's type.
    for (const std::size_t length : {std::size_t{0}, std::size_t{100}, std::size_t{1199}}) {
        Bytes f(length, 0);
        if (length >= 2)
            f[0] = kOkean;
        const NoaReadResult r = decodeNoa(f, p);
        EXPECT_EQ(r.form, NoaForm::Empty);
        EXPECT_EQ(p.lineCount(), 0);
        EXPECT_EQ(p.satelliteType(), length >= 2 ? kOkean : kNoaa);
    }
    // A truncated .NOA keeps its complete lines, whatever its header says.
    PolarPicture full(kNoaa);
    fill(full, 30);
    Bytes cut = encodeNoa(full);
    cut.resize(cut.size() - 2080 * 5 - 1000);
    const NoaReadResult cutRead = decodeNoa(cut, p);
    EXPECT_EQ(cutRead.form, NoaForm::Older); // the length no longer fits the form
    // ... and as the current form when the length still fits.
    Bytes fits = encodeNoa(full);
    fits.resize(fits.size() - 2080 * 5);
    decodeNoa(fits, p);
    EXPECT_EQ(p.lineCount(), 25);
    // More lines than the picture holds, a wild type, a negative line count.
    Bytes huge(160 + 2600 * 2080, 0x55);
    huge[0] = kNoaa;
    huge[1] = 0;
    huge[86] = 0xFF;
    huge[87] = 0xFF;
    decodeNoa(huge, p);
    EXPECT_EQ(p.lineCount(), 2400);
    huge[0] = 7;
    const NoaReadResult wild = decodeNoa(huge, p);
    EXPECT_TRUE(wild.typeOutOfRange);
    EXPECT_EQ(wild.form, NoaForm::Older);
    EXPECT_EQ(p.satelliteType(), kNoaa);
    EXPECT_LE(p.lineCount(), 2400);
}

TEST(NoaFile, FilesOnDiskAndSaveElementsInPlace) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("pass.noa"));
    PolarPicture p(kOkean);
    fill(p, 40);
    ASSERT_TRUE(writeNoaFile(path, p));
    PolarElements e;
    e.epochYear = 21;
    e.epochDay = 24.5;
    p.setElements(e);
    p.setGridOffsets(3, 4);
    ASSERT_TRUE(writeNoaHeaderInto(path, p));
    PolarPicture back;
    NoaReadResult r;
    ASSERT_TRUE(readNoaFile(path, back, &r));
    EXPECT_EQ(r.linesStored, 40);
    EXPECT_TRUE(back.elementsPresent());
    EXPECT_EQ(back.gridY(), 4);
    EXPECT_TRUE(samePixels(p, back));
    EXPECT_FALSE(writeNoaHeaderInto(dir.filePath(QStringLiteral("missing.noa")), p));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.noa"))));
    QString error;
    EXPECT_FALSE(readNoaFile(dir.filePath(QStringLiteral("missing.noa")), back, nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(PolarPictureCommands, InvertTwiceRestoresAndOnceTurnsByHalfATurn) {
    PolarPicture p(kNoaa);
    fill(p, 333);
    PolarPicture copy(kNoaa);
    fill(copy, 333);
    p.invert();
    EXPECT_TRUE(p.ascending());
    EXPECT_EQ(p.pixel(2079 - 5, 2399 - 17), copy.pixel(5, 17));
    EXPECT_EQ(p.pixel(2079, 2399), copy.pixel(0, 0));
    // The lines now lie where an ascending picture keeps them, and save the same
    // lines (the header differs in its ascending flag).
    const Bytes turned = encodeNoa(p);
    const Bytes straight = encodeNoa(copy);
    EXPECT_EQ(turned[2], 1);
    EXPECT_TRUE(
        std::equal(turned.begin() + 160, turned.end(), straight.begin() + 160, straight.end()));
    p.invert();
    EXPECT_FALSE(p.ascending());
    EXPECT_TRUE(samePixels(p, copy));
}

TEST(PolarBitmap, OkeanOfThreeHundredLines) {
    PolarPicture p(kOkean);
    p.setAscending(true);
    fill(p, 300);
    const Bytes bmp = encodePolarBitmap(p, platform::greyColourTable());
    ASSERT_EQ(bmp.size(), 1078u + 360000u);
    platform::ByteReader r(bmp);
    r.seek(2);
    EXPECT_EQ(r.readU32le(), 1078u + 360000u);
    r.seek(10);
    EXPECT_EQ(r.readU32le(), 1078u);
    r.seek(18);
    EXPECT_EQ(r.readI32le(), 1200);
    EXPECT_EQ(r.readI32le(), 300);
    // Bottom row first: the ascending picture's row 4799, its first line.
    EXPECT_EQ(bmp[1078], p.pixel(0, 4799));
    EXPECT_EQ(bmp[1078 + 299 * 1200 + 5], p.pixel(5, 4500));
}

TEST(PolarPictureHistograms, WholePictureHalvesAndAreas) {
    PolarPicture p(kNoaa);
    Bytes line(2080, 10);
    std::fill(line.begin() + 1040, line.end(), 200);
    for (int r = 0; r < 50; ++r)
        p.storeRow(r, line);
    p.setLineCount(50);
    p.makeHistogram();
    EXPECT_EQ(p.pixelCount(), 50u * 2080u);
    EXPECT_EQ(p.histogram(PolarPicture::HalfA)[10], 50u * 1040u);
    EXPECT_EQ(p.histogram(PolarPicture::HalfB)[200], 50u * 1040u);
    // Half coordinates: columns 1100..1109 of either half, rows clamped to the
    // stored lines.
    p.makeAreaHistogram(1100, 40, 1109, 90, true);
    EXPECT_TRUE(p.areaFlag());
    EXPECT_EQ(p.histogram(PolarPicture::HalfA)[10], 10u * 10u);
    EXPECT_EQ(p.histogram(PolarPicture::HalfB)[200], 10u * 10u);
    // A degenerate rectangle stands for the full extent.
    p.makeAreaHistogram(3, 7, 3, 7);
    EXPECT_EQ(p.pixelCount(), 50u * 2080u);
    p.makeHistogram();
    EXPECT_FALSE(p.areaFlag());
}

TEST(PolarPictureTitle, PrefixAndFirstLineTime) {
    PolarPicture p(kNoaa);
    p.setNamePrefix(QStringLiteral("NOAA 19"));
    p.setFirstLineTime(1714564800 + 3723); // 2024-05-01 13:02:03 UTC
    EXPECT_EQ(p.title(false), QStringLiteral("NOAA 19 1302  1-05-2024"));
    EXPECT_EQ(p.date().year, 2024);
    EXPECT_EQ(p.date().month, 5);
}
