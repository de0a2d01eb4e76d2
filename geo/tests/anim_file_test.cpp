/*
 * Checks the text form of an animation sequence's settings and its two companion files. Settings
 * go through encodeAnm/decodeAnm and the file wrappers unchanged. Reception times are stored as a
 * list of H:MM lines, and the bar layout as raw bytes, each beside the sequence file at a path
 * that companionPath derives from it. Broken input shows that a bad line leaves only its own field
 * at the default, that names and counts are bounded, and that the start slot always lies inside
 * the ring.
 */
#include "geo/anim_file.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using anim::AnimSettings;

TEST(AnimFile, SettingsSurviveWriteAndReadWithCompanionFiles) {
    QTemporaryDir dir;
    AnimSettings s;
    s.maxImages = 40;
    s.currentImages = 12;
    s.startImage = 3;
    s.slideShow = true;
    s.keepInMemory = false;
    s.imageName = "C03";
    s.saveName = "WV";
    s.overlayName = "(NONE)";
    s.paletteName = "RAINBOW.PLT";
    s.imageDelayMs = 83;
    s.receiveEnabled = true;
    s.zoom = 2;
    s.scrollX = -5;
    s.showBoundaries = false;
    s.timedSchedule = true;
    s.tempMin = -60;
    s.satelliteType = 2;
    const QString path = dir.filePath("SEQ.ANM");
    ASSERT_TRUE(anim::writeAnmFile(path, s));
    AnimSettings back;
    ASSERT_TRUE(anim::readAnmFile(path, back));
    EXPECT_EQ(back, s);

    // The encoder writes Key=Value lines ending in CR LF and booleans as YES or NO. It also writes
    // fields the test never sets, such as RenderOffscreen, at their defaults.
    const std::string text = anim::encodeAnm(s);
    EXPECT_EQ(text.substr(0, 29), "MaxImages=40\r\nCurrentImages=1");
    EXPECT_NE(text.find("SlideShow=YES\r\nRenderOffscreen=NO\r\n"), std::string::npos);
    EXPECT_NE(text.find("ScrollX=-5\r\n"), std::string::npos);

    anim::ReceptionTimes times;
    times.set(0);
    times.set(9 * 60 + 5);
    times.set(23 * 60 + 59);
    const QString tim = anim::companionPath(path, ".TIM");
    EXPECT_EQ(tim, dir.filePath("SEQ.TIM"));
    ASSERT_TRUE(anim::writeTimFile(tim, times));
    // Each time goes on its own line, with the hour right-aligned in two places and two-digit
    // minutes, ending in a bare LF unlike the .ANM lines.
    EXPECT_EQ(anim::encodeTim(times), " 0:00\n 9:05\n23:59\n");
    EXPECT_EQ(anim::readTimFile(tim), times);

    const QString bar = anim::companionPath(path, ".BAR");
    // The layout holds a NUL and a high byte, so the round trip shows the bar file is copied byte
    // for byte rather than as text.
    const QByteArray layout("\x00\x01layout\xff", 10);
    ASSERT_TRUE(anim::writeBarFile(bar, layout));
    EXPECT_EQ(anim::readBarFile(bar), layout);
    // A bar file that does not exist reads as empty instead of failing.
    EXPECT_TRUE(anim::readBarFile(dir.filePath("NONE.BAR")).isEmpty());
}

TEST(AnimFile, CompanionPathReplacesOnlyTheFileNamesExtension) {
    EXPECT_EQ(anim::companionPath("/a.b/SEQ", ".BAR"), "/a.b/SEQ.BAR");
    EXPECT_EQ(anim::companionPath("/a/seq.x.anm", ".TIM"), "/a/seq.x.TIM");
}

TEST(AnimFile, HostileSequenceFileKeepsDefaultsWhereLinesAreBad) {
    QByteArray bytes;
    bytes += "maximages=20\n";     // case-blind key
    bytes += "Zoom=abc\r\n";       // not a number
    bytes += "ImageDelay\r\n";     // key without a value
    bytes += "KeepInMemory=yes";   // any case of YES
    bytes += '\0';                 // control byte ends a line
    bytes += "SlideShow=TRUE\x80"; // only YES is true; 0x80 ends a line
    bytes += "Garbage line=1\n\n\n";
    bytes += "ImageName=ABCDEFGHIJKLMNOPQRSTUVWXYZ\n"; // longer than a name holds
    bytes += "SaveName" + QByteArray(200, 'x') + "\n"; // longer than a line holds
    bytes += "CurrentImages=99999\n";
    bytes += "StartImage=4000000000\n";
    const AnimSettings s = anim::decodeAnm(bytes);
    const AnimSettings d;
    EXPECT_EQ(s.maxImages, 20u);
    EXPECT_EQ(s.zoom, 0);
    EXPECT_EQ(s.imageDelayMs, 0u);
    EXPECT_TRUE(s.keepInMemory);
    EXPECT_FALSE(s.slideShow);
    EXPECT_EQ(s.imageName, "ABCDEFGHIJKL");
    EXPECT_LE(s.saveName.size(), 12u);
    EXPECT_EQ(s.currentImages, 20u); // lowered to the maximum
    // StartImage 4000000000 lies past a ring of 20, so it falls back to slot 0.
    EXPECT_EQ(s.startImage, 0u);     // never a slot past the ring
    EXPECT_EQ(s.paletteName, d.paletteName);
    EXPECT_EQ(s.tempMax, d.tempMax);

    // MaxImages 5000 is capped at kMaxFrames, and StartImage 999 survives because it still lies
    // below that cap.
    const AnimSettings big = anim::decodeAnm("MaxImages=5000\nStartImage=999\nCurrentImages=999");
    EXPECT_EQ(big.maxImages, anim::kMaxFrames);
    EXPECT_EQ(big.startImage, 999u);
    // A maximum of zero is raised to one, so a ring always has at least one slot.
    EXPECT_EQ(anim::decodeAnm("MaxImages=0").maxImages, 1u);
}

TEST(AnimFile, ReceptionTimesIgnoreImpossibleTimes) {
    // Only hours 0..23 with minutes 0..59 are kept. "7:5" is read as 7:05, while 24:00, 12:60, a
    // negative hour, text and an overflowing hour are dropped without stopping the rest.
    const anim::ReceptionTimes t =
        anim::decodeTim(" 6:30\n24:00\n12:60\n-1:10\n7:5\nrubbish\n123456789:1\n23:59");
    anim::ReceptionTimes want;
    want.set(6 * 60 + 30);
    want.set(7 * 60 + 5);
    want.set(23 * 60 + 59);
    EXPECT_EQ(t, want);
}
