/*
 * Tests the level control's command bytes and automatic search, and the level list's parsing,
 * saving and lookup. A sink records every byte the control sends. The control is driven by
 * processBlock calls with 600-byte blocks, and pending steps and search moves reach the sink
 * during those calls.
 */
#include "receiver/level_control.h"
#include "receiver/level_list.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using receiver::LevelControl;
using receiver::LevelList;

namespace {

struct RecordingSink : receiver::LevelCommandSink {
    std::vector<std::uint8_t> sent;
    void sendLevelCommand(std::uint8_t b) override { sent.push_back(b); }
};

// The expected run is 13 copies of 0x88, then ups copies of 0x89, then the final byte. For level 9
// that is 15 bytes, with one 0x89 and a final 0x19.
std::vector<std::uint8_t> expectedSequence(int ups, std::uint8_t last) {
    std::vector<std::uint8_t> v(13, 0x88);
    v.insert(v.end(), static_cast<std::size_t>(ups), 0x89);
    v.push_back(last);
    return v;
}

} // namespace

TEST(SetLevel, DrivesToTheBottomThenStepsUp) {
    struct Case {
        int level;
        int ups;
        std::uint8_t last;
    };
    // In this table ups equals (level − 1) / 8, rounded down. Level 36 gives 4 and level 99 gives
    // 12.
    for (const Case& c : {Case{8, 0, 0x89}, Case{9, 1, 0x19}, Case{36, 4, 0x49}, Case{50, 6, 0x29},
                          Case{1, 0, 0x19}, Case{99, 12, 0x39}}) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(receiver::setLevelSequence(c.level), expectedSequence(c.ups, c.last));
        LevelControl control;
        RecordingSink sink;
        control.setLevel(c.level, sink);
        EXPECT_EQ(sink.sent, expectedSequence(c.ups, c.last));
        EXPECT_EQ(control.level(), c.level);
    }
}

TEST(LevelMeter, AutomaticSearchFromOverloadAtLevelThreeEndsAtOneAfterOneStepDown) {
    LevelControl control;
    RecordingSink sink;
    control.setLevelRecord(3);
    control.setMeterActive(true);
    control.requestAutoSearch();
    // Every sample is 255, so each reading shows overload. The loop stops when the search ends and
    // feeds at most eight blocks.
    const std::vector<std::uint8_t> block(600, 255);
    // A reading needs more than 1200 pairs: five blocks of 299 pairs.
    for (int i = 0; i < 8 && control.autoSearchRunning(); ++i)
        control.processBlock(block, sink);
    EXPECT_EQ(control.displayedPeak(), 255);
    EXPECT_EQ(sink.sent, std::vector<std::uint8_t>{0x58});
    EXPECT_EQ(control.level(), 1);
    EXPECT_FALSE(control.autoSearchRunning());
}

TEST(LevelMeter, SearchClimbsByFiveThenByOneAndStopsInTheWindow) {
    LevelControl control;
    RecordingSink sink;
    control.setLevelRecord(40);
    control.setMeterActive(true);
    control.requestAutoSearch();
    // A signal whose peak follows the level: 4 per level step.
    for (int i = 0; i < 400 && control.autoSearchRunning(); ++i) {
        // The peak rises by 4 per level, so the window 245 to 254 holds only levels 59, 60 and 61.
        // At the starting level of 40 the peak is 170.
        const int peak = std::min(255, 4 * control.level() + 10);
        control.processBlock(std::vector<std::uint8_t>(600, static_cast<std::uint8_t>(peak)), sink);
    }
    EXPECT_FALSE(control.autoSearchRunning());
    const int peak = 4 * control.level() + 10;
    EXPECT_GE(peak, 245);
    EXPECT_LE(peak, 254);
    EXPECT_EQ(sink.sent.front(), 0x59);
    EXPECT_EQ(sink.sent.back(), 0x19);
}

TEST(LevelMeter, StepRequestsAreTakenOncePerBlockAndOnlyOneAtATime) {
    LevelControl control;
    RecordingSink sink;
    control.setMeterActive(true);
    EXPECT_TRUE(control.requestStep(+1));
    EXPECT_FALSE(control.requestStep(+1)); // still pending
    const std::vector<std::uint8_t> block(600, 100);
    // Two blocks are processed but only one byte is expected, so the single request is used up by
    // the first block. It takes the starting level of 36 to 37.
    control.processBlock(block, sink);
    control.processBlock(block, sink);
    EXPECT_EQ(sink.sent, std::vector<std::uint8_t>{0x19});
    EXPECT_EQ(control.level(), 37);
    control.setLevelRecord(1);
    control.requestStep(-1);
    control.processBlock(block, sink);
    EXPECT_EQ(control.level(), 1); // already at the bottom: nothing sent
    EXPECT_EQ(sink.sent.size(), 1u);
}

TEST(LevelList, ReadsPairsCutsLongLinesAndKeepsAtMostFifty) {
    QByteArray text = "Meteosat\r\n41\r\nNOAA\n  27 dB\nabc\nxyz\n";
    text += QByteArray(60, 'N') + "\n" + QByteArray(30, '7') + "\n";
    text += "dangling name";
    // Pairs are a name line then a level line, ending in CRLF or LF. The trailing name with no
    // level is dropped, leaving 4 entries, and the 60-letter name is cut to 38 characters.
    const auto entries = LevelList::parse(text);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].name, "Meteosat");
    EXPECT_EQ(entries[0].level, 41);
    EXPECT_EQ(entries[1].level, 27);
    EXPECT_EQ(entries[2].level, 0); // not a number
    EXPECT_EQ(entries[3].name.size(), 38);
    EXPECT_GT(entries[3].level, 0); // the level line is cut, not shifted into the next pair

    QByteArray many;
    for (int i = 0; i < 70; ++i)
        many += "L" + QByteArray::number(i) + "\n" + QByteArray::number(i) + "\n";
    EXPECT_EQ(LevelList::parse(many).size(), 50u);
}

TEST(LevelList, SavesAndLoadsAndLooksUpWithTheDefault) {
    QTemporaryDir dir;
    const QString path = dir.filePath("LEVELS.TXT");
    LevelList list;
    // A missing file loads as success with an empty list, and a name without an entry gets 36.
    EXPECT_TRUE(list.load(path)); // missing file: empty list
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(list.levelFor("Meteosat"), 36);
    // Duplicate names are kept and saved in order, one LF-ended line for each name and each level.
    list.setEntries({{"Meteosat", 44}, {"GOES", 12}, {"Meteosat", 3}});
    ASSERT_TRUE(list.save(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Meteosat\n44\nGOES\n12\nMeteosat\n3\n"));
    LevelList again;
    ASSERT_TRUE(again.load(path));
    EXPECT_EQ(again.levelFor("Meteosat"), 44); // the first match
    EXPECT_EQ(again.levelFor("meteosat"), 36); // names match exactly
}
