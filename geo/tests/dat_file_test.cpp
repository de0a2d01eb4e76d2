/*
 * Checks the .DAT picture file: 840 x 800 pixel bytes, top line first, then a 124-byte trailer
 * holding the name, overlay flag, satellite type and title. decodeDat picks a form by length.
 * Exactly the oldest length is read as 640-byte lines widened to 840. Exactly the pixel length has
 * no trailer. Anything shorter fills what it reaches and zeroes the rest. Anything longer is the
 * current form, with the trailer read as far as it goes. The bitmap encoder is checked byte by
 * byte against the BMP layout.
 */
#include "geo/dat_file.h"
#include "geo/picture_bitmap.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace geodoc;

namespace {

GeoPicture patterned() {
    GeoPicture p;
    for (int row = 0; row < kPictureHeight; ++row) {
        auto line = p.bufferRow(row);
        for (int x = 0; x < kPictureWidth; ++x)
            line[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(row * 7 + x * 3);
    }
    // Overlay flag 1 and type kGms are what the round trip must bring back.
    p.setPictureInfo("D2", 1, kGms, "D2 12/03/97 11:30");
    return p;
}

std::vector<std::uint8_t> bytesOf(std::size_t size, std::uint8_t (*f)(std::size_t)) {
    std::vector<std::uint8_t> b(size);
    for (std::size_t i = 0; i < size; ++i)
        b[i] = f(i);
    return b;
}

} // namespace

TEST(DatFile, RoundTripThroughAFileKeepsEverything) {
    QTemporaryDir dir;
    const QString path = dir.filePath("D2.DAT");
    const GeoPicture written = patterned();
    ASSERT_TRUE(writeDatFile(path, written));
    EXPECT_EQ(QFile(path).size(), static_cast<qint64>(kDatFileBytes));

    GeoPicture read;
    DatForm form{};
    ASSERT_TRUE(readDatFile(path, read, &form));
    EXPECT_EQ(form, DatForm::Current);
    EXPECT_TRUE(std::equal(read.pixels().begin(), read.pixels().end(), written.pixels().begin()));
    EXPECT_EQ(read.name(), "D2");
    EXPECT_EQ(read.title(), "D2 12/03/97 11:30");
    EXPECT_EQ(read.overlayFlag(), 1);
    EXPECT_EQ(read.satelliteType(), kGms);
}

TEST(DatFile, FileStartsWithTheTopLineOfThePicture) {
    const GeoPicture p = patterned();
    const auto bytes = encodeDat(p);
    // Buffer row 799 is the top line, and picture point (0, 0) is the first byte.
    EXPECT_EQ(bytes[0], p.bufferRow(799)[0]);
    EXPECT_EQ(bytes[kPictureWidth], p.bufferRow(798)[0]);
    EXPECT_EQ(p.pixel(0, 0), bytes[0]);
    EXPECT_EQ(p.pixel(839, 799), bytes[kDatPixelBytes - 1]);
    // Points outside the picture read as 0 rather than past the buffer.
    EXPECT_EQ(p.pixel(-1, 0), 0);
    EXPECT_EQ(p.pixel(0, 800), 0);
}

TEST(DatFile, TrailerFieldsAreSignedAndCutAtTheirNul) {
    auto bytes = encodeDat(patterned());
    // The flag at trailer bytes 80..81 is signed, so 0xFFFF reads as -1.
    bytes[kDatTrailerOffset + 80] = 0xFF; // overlay flag -1
    bytes[kDatTrailerOffset + 81] = 0xFF;
    // A name filling its whole field without a NUL is still bounded.
    std::fill_n(bytes.begin() + kDatTrailerOffset, 80, 'N');
    GeoPicture p;
    decodeDat(bytes, p);
    EXPECT_EQ(p.overlayFlag(), -1);
    // An 80-byte name with no NUL keeps only its first 79 bytes.
    EXPECT_EQ(p.name(), std::string(79, 'N'));
}

TEST(DatFile, OldestFormIsWidenedSevenForFive) {
    // Each line holds its line number in byte 0 and the column index elsewhere.
    auto bytes = bytesOf(kDatOldestBytes, [](std::size_t i) {
        const std::size_t col = i % 640;
        return static_cast<std::uint8_t>(col == 0 ? (i / 640) % 256 : col % 256);
    });
    GeoPicture p;
    p.setTitle("kept");
    // A file of exactly the oldest length gets name XXXX, overlay flag 0 and type Meteosat.
    EXPECT_EQ(decodeDat(bytes, p), DatForm::Oldest);
    EXPECT_EQ(p.name(), "XXXX");
    EXPECT_EQ(p.overlayFlag(), 0);
    EXPECT_EQ(p.satelliteType(), kMeteosat);
    for (int y : {0, 1, 799}) {
        EXPECT_EQ(p.pixel(0, y), y % 256);
        EXPECT_EQ(p.pixel(839, y), 599 % 256);
        // Column x takes source column x * 5 / 7. Columns 7 and 8 both give 5, 9 gives 6, and 839
        // gives 599, so only 600 source columns are used.
        EXPECT_EQ(p.pixel(7, y), 5);
        EXPECT_EQ(p.pixel(8, y), 5); // 40 / 7 = 5: a repeated column
        EXPECT_EQ(p.pixel(9, y), 6);
    }
}

TEST(DatFile, LengthsWithoutATrailer) {
    struct Case {
        std::size_t length;
        DatForm form;
        int lastFilledRow; // picture rows counted from the top; -1 for none
    };
    // 840 * 10 + 5 bytes fill rows 0..9 and five bytes of row 10. kDatOldestBytes + 1 is no longer
    // the oldest form, so it is read as 840-wide lines that reach row 609.
    const Case cases[] = {
        {kDatPixelBytes, DatForm::PixelsOnly, 799}, {kDatPixelBytes - 1, DatForm::Short, 799},
        {840 * 10 + 5, DatForm::Short, 10},         {0, DatForm::Short, -1},
        {kDatOldestBytes + 1, DatForm::Short, 609},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const auto bytes = bytesOf(c.length, [](std::size_t) { return std::uint8_t{9}; });
        GeoPicture p = patterned();
        p.setTitle("old title");
        EXPECT_EQ(decodeDat(bytes, p), c.form);
        EXPECT_EQ(p.name(), "XXXX");
        EXPECT_EQ(p.satelliteType(), kMeteosat);
        EXPECT_EQ(p.overlayFlag(), 0);
        // With no trailer, the earlier title stays, while name, type and flag fall back to XXXX,
        // Meteosat and 0.
        EXPECT_EQ(p.title(), "old title");
        if (c.lastFilledRow >= 0) {
            EXPECT_EQ(p.pixel(0, c.lastFilledRow), 9);
        }
        // Rows the file does not reach are zero, never left from before.
        if (c.lastFilledRow < 799) {
            EXPECT_EQ(p.pixel(839, c.lastFilledRow + 1), 0);
        }
    }
}

TEST(DatFile, TrailerCutShort) {
    const auto full = encodeDat(patterned());
    struct Case {
        std::size_t trailerBytes;
        std::string name;
        int overlay;
        int type;
    };
    // These cuts place the name in trailer bytes 0..79, the flags in 80..83 and the title in
    // 84..123. A field cut short reads as 0 or empty, and the title needs every one of its bytes.
    const Case cases[] = {
        {2, "D2", 0, 0},   // part of the name only
        {81, "D2", 0, 0},  // half of the overlay flag
        {84, "D2", 1, 2},  // flags whole, no title
        {123, "D2", 1, 2}, // title one byte short: empty
        {124, "D2", 1, 2}, // complete
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trailerBytes);
        GeoPicture p;
        EXPECT_EQ(decodeDat(std::span(full).first(kDatPixelBytes + c.trailerBytes), p),
                  DatForm::Current);
        EXPECT_EQ(p.name(), c.name);
        EXPECT_EQ(p.overlayFlag(), c.overlay);
        EXPECT_EQ(p.satelliteType(), c.type);
        EXPECT_EQ(p.title(), c.trailerBytes == 124 ? "D2 12/03/97 11:30" : "");
    }
}

TEST(DatFile, LongerFileIsTheCurrentForm) {
    QTemporaryDir dir;
    const QString path = dir.filePath("long.dat");
    auto bytes = encodeDat(patterned());
    // Bytes past the trailer are ignored, and the form is still Current.
    bytes.resize(bytes.size() + 5000, 0xAB);
    ASSERT_TRUE(writeWholeFile(path, bytes));
    GeoPicture p;
    DatForm form{};
    ASSERT_TRUE(readDatFile(path, p, &form));
    EXPECT_EQ(form, DatForm::Current);
    EXPECT_EQ(p.title(), "D2 12/03/97 11:30");
}

TEST(DatFile, MissingFileFails) {
    GeoPicture p;
    QString error;
    // A file that cannot be opened fails and puts a reason in error.
    EXPECT_FALSE(readDatFile("/nonexistent/x.dat", p, nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(PictureBitmap, LayoutIsExact) {
    const GeoPicture p = patterned();
    auto colours = platform::greyColourTable();
    // Entry 5 is changed so the written palette can be told apart from the grey table.
    colours[5] = {1, 2, 3, 0};
    const auto bmp = encodePictureBitmap(p, colours);
    ASSERT_EQ(bmp.size(), kPictureBitmapBytes);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    auto u32 = [&](std::size_t o) {
        return bmp[o] | (bmp[o + 1] << 8) | (bmp[o + 2] << 16) | (bmp[o + 3] << 24);
    };
    // 673078 bytes are 54 header bytes, 256 x 4 palette bytes and 840 x 800 pixels, so pixel data
    // starts at 1078. A width of 840 is a multiple of 4, so rows need no padding.
    EXPECT_EQ(u32(2), 673078);
    EXPECT_EQ(u32(10), 1078);
    EXPECT_EQ(u32(18), 840);
    EXPECT_EQ(u32(22), 800);
    EXPECT_EQ(bmp[28], 8);
    EXPECT_EQ(bmp[54 + 5 * 4 + 0], 1); // blue of entry 5
    EXPECT_EQ(bmp[54 + 5 * 4 + 2], 3); // red of entry 5
    // Rows in buffer order: bottom line first.
    EXPECT_EQ(bmp[1078], p.bufferRow(0)[0]);
    // The last pixel of the file is the last byte of buffer row 799, so rows are written
    // unflipped.
    EXPECT_EQ(bmp[1078 + 840 * 799 + 839], p.bufferRow(799)[839]);
}
