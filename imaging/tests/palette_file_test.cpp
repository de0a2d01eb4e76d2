#include "imaging/palette_file.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace imaging;

namespace {

CColourTable colourful() {
    CColourTable t;
    for (int i = 0; i < 256; ++i) {
        t.setColour(i, i * 3, 255 - i, i ^ 0x5A);
        t[i].transition = (i % 7 == 0) ? 1 : 0;
    }
    return t;
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

TEST(PaletteFile, SaveAndLoadRestoresColoursAndFlags) {
    QTemporaryDir dir;
    const QString path = dir.filePath("test.plt");
    const CColourTable saved = colourful();
    ASSERT_TRUE(savePaletteFile(path, saved));
    EXPECT_EQ(QFile(path).size(), 1024);
    CColourTable loaded;
    loaded.setColourOn(true);
    ASSERT_TRUE(loadPaletteFile(path, loaded));
    EXPECT_TRUE(loaded.colourOn()); // loading sets entries only; the view applies
    loaded.setColourOn(false);
    EXPECT_EQ(loaded, saved);
}

TEST(PaletteFile, HostileLengths) {
    QTemporaryDir dir;
    const CColourTable grey;
    // Too short: nothing changes.
    for (int size : {0, 1, 1023}) {
        SCOPED_TRACE(size);
        const QString path = dir.filePath(QStringLiteral("short%1.plt").arg(size));
        ASSERT_TRUE(writeBytes(path, QByteArray(size, '\x7F')));
        CColourTable t;
        EXPECT_FALSE(loadPaletteFile(path, t));
        EXPECT_EQ(t, grey);
    }
    // Too long: the first 1024 bytes are the palette, the rest is ignored.
    QByteArray longFile(1024 * 64, '\x01');
    longFile[0] = '\x10';
    longFile[3] = '\xFF'; // a flag byte of 255 is still a transition
    const QString path = dir.filePath("long.plt");
    ASSERT_TRUE(writeBytes(path, longFile));
    CColourTable t;
    ASSERT_TRUE(loadPaletteFile(path, t));
    EXPECT_EQ(t[0].red, 0x10);
    EXPECT_EQ(t[0].transition, 255);
    EXPECT_TRUE(t[0].isTransition());
    EXPECT_EQ(t[255].blue, 1);
    // Saved back, the flag keeps its low byte.
    EXPECT_EQ(encodePalette(t)[3], 0xFF);
    // A file that does not exist changes nothing.
    CColourTable untouched;
    EXPECT_FALSE(loadPaletteFile(dir.filePath("missing.plt"), untouched));
    EXPECT_EQ(untouched, grey);
}

TEST(PaletteFile, DefaultPaletteNames) {
    EXPECT_EQ(defaultPalettePath("/data/pics/D2.DAT"), "/data/pics/D2.PLT");
    EXPECT_EQ(defaultPalettePath("/data/pics/D2"), "/data/pics/D2.PLT");
    // Dots in folder names belong to the folder.
    EXPECT_EQ(defaultPalettePath("/home/u/.local/share/kelmorth/C3.x.DAT"),
              "/home/u/.local/share/kelmorth/C3.PLT");
    EXPECT_EQ(defaultPalettePath("", "New Image"), "New Image.PLT");
}

TEST(ColourTable, ResetStateAndColourOff) {
    CColourTable t;
    EXPECT_FALSE(t.colourOn());
    EXPECT_TRUE(t[0].isTransition());
    EXPECT_TRUE(t[255].isTransition());
    EXPECT_FALSE(t[128].isTransition());
    EXPECT_EQ(t[128].red, 128);

    t.setColour(10, 200, 0, 0);
    EXPECT_EQ(t.displayColours()[10], 0xFF0A0A0Au); // colour off shows grey
    t.setColourOn(true);
    EXPECT_EQ(t.displayColours()[10], 0xFFC80000u);
    EXPECT_EQ(t.bmpColours()[10].red, 200);
    EXPECT_EQ(t.bmpColours()[10].blue, 0);
    t.setColourOn(false);
    t.setColourOn(true);
    EXPECT_EQ(t[10].red, 200); // turning colour off never loses entries
}
