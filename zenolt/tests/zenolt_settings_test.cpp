// zenolt's settings: first-start defaults, the round trip through the store, the
// stored texts of blocks and positions, and Save Block.

#include "zenolt/zenolt_settings.h"

#include "platform/settings_store.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zenolt {
namespace {

// Each test points user-scope INI settings at its own fresh temporary directory, so every test
// reads a store that starts empty and nothing reaches the user's real settings. The file covers
// the first-start defaults, a full write-then-read round trip, the exact stored texts that other
// programs read, damaged stored values, the block place-name table, and Save Block. ASSERT_TRUE in
// SetUp stops the test when the directory could not be made.
class ZenoltSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    }
    QTemporaryDir m_dir;
};

TEST_F(ZenoltSettingsTest, AFirstStartHasNoSatellitesLabelsAndFootprintAndEverySummaryRow) {
    platform::SettingsStore store(QString::fromLatin1(kZenoltSettingsTitle));
    const ZenoltSettings s = readZenoltSettings(store);
    for (const SatelliteBlock& block : s.blocks) {
        for (const std::string& name : block)
            EXPECT_TRUE(name.empty());
    }
    EXPECT_TRUE(s.display.nameLabels);
    EXPECT_TRUE(s.display.footprint);
    EXPECT_FALSE(s.display.groundTrack);
    EXPECT_FALSE(s.display.sounds);
    EXPECT_FALSE(s.display.alternateMap);
    EXPECT_EQ(s.display.summaryFlags, 0x1F00u);
    EXPECT_FALSE(s.locations.locationSet);
    EXPECT_EQ(s.locations.current, 0);
    EXPECT_FALSE(s.displayLocalTime);
}

TEST_F(ZenoltSettingsTest, EverySettingSurvivesTheRoundTripInItsStoredForm) {
    ZenoltSettings s;
    s.locations.entries[0] = {"Kelmorth", 57.25, 3.5};
    s.locations.entries[5] = {"Far East", -33.87, -151.21};
    s.locations.current = 5;
    s.locations.locationSet = true;
    s.blocks[0] = {"NOAA 19", "NOAA 18", "", "", "", ""};
    s.blocks[2] = {"", "METEOR 3", "", "", "", "NOAA 15"};
    s.multiSchElv = 20.5;
    s.multiSchLength = 1.25;
    s.displayLocalTime = true;
    s.display = {true, true, false, false, true, 0x0500};
    {
        platform::SettingsStore store(QString::fromLatin1(kZenoltSettingsTitle));
        writeZenoltSettings(store, s);
        store.sync();
    }
    platform::SettingsStore store(QString::fromLatin1(kZenoltSettingsTitle));
    EXPECT_EQ(readZenoltSettings(store), s);

    // The texts other programs and older versions read.
    EXPECT_EQ(store.readText("Block0", "Satellite3"), "NONE");
    EXPECT_EQ(store.readText("Block2", "Satellite6"), "NOAA 15");
    EXPECT_EQ(store.readText("UserLocation", "Latitude6"), "-33.87");
    EXPECT_EQ(store.readText("UserLocation", "Longitude1"), "3.50");
    // current 5 is stored as LocationNumber 6, one more than the index.
    EXPECT_EQ(store.readInt("UserLocation", "LocationNumber", 0), 6);
    EXPECT_EQ(store.readText("TrackingOptions", "MultiSchElv"), "20.5");
    EXPECT_EQ(store.readText("TrackingOptions", "MultiSchLength"), "1.250");
    EXPECT_EQ(store.readInt("TrackingOptions", "ExtDispFlags", 0), 0x0500);
    EXPECT_EQ(store.readInt("TrackingOptions", "GroundTrace", 0), 1);
    EXPECT_EQ(store.readInt("TimeZones", "DisplayLocalTime", 0), 1);
}

TEST_F(ZenoltSettingsTest, DamagedValuesReadAsSomethingUsable) {
    {
        platform::SettingsStore store(QString::fromLatin1(kZenoltSettingsTitle));
        store.writeText("UserLocation", "Latitude1", "north");
        store.writeInt("UserLocation", "LocationNumber", 99);
        store.writeText("Block1", "Satellite1", "A NAME FAR TOO LONG");
        store.writeText("Block1", "Satellite2", "none");
        store.writeInt("TrackingOptions", "ExtDispFlags", -1);
    }
    platform::SettingsStore store(QString::fromLatin1(kZenoltSettingsTitle));
    const ZenoltSettings s = readZenoltSettings(store);
    // A latitude that is not a number reads as 0.0. A LocationNumber of 99 reads as index 5. A
    // ten-or-more-character name is cut to nine characters. "none" in any case reads as an empty
    // place, and flags of -1 fall back to the default 0x1F00.
    EXPECT_EQ(s.locations.entries[0].latitudeDeg, 0.0);
    EXPECT_EQ(s.locations.current, 5);
    EXPECT_EQ(s.blocks[1][0], "A NAME FA");
    EXPECT_EQ(s.blocks[1][1], "");
    EXPECT_EQ(s.display.summaryFlags, 0x1F00u);
}

TEST(ZenoltBlocks, PlaceNamesTable) {
    struct Case {
        const char* stored;
        const char* place;
    };
    for (const Case& c :
         {Case{"NONE", ""}, Case{"None", ""}, Case{"", ""}, Case{"NOAA 19", "NOAA 19"},
          Case{"NINECHARS", "NINECHARS"}, Case{"TENCHARS10", "TENCHARS1"}}) {
        // Reading: "NONE" in either case, and the empty text, give an empty place. A name is cut
        // to nine characters, so "TENCHARS10" becomes "TENCHARS1". Writing: storedPlaceName maps
        // the empty place back to "NONE".
        EXPECT_EQ(blockPlaceName(c.stored), c.place) << c.stored;
    }
    EXPECT_EQ(storedPlaceName(""), "NONE");
    EXPECT_EQ(storedPlaceName("NOAA 19"), "NOAA 19");
}

TEST(ZenoltBlocks, SaveBlockCopiesTheWindowsBlockAndRefusesOtherNumbers) {
    ZenoltSettings s;
    s.blocks[0] = {"NOAA 19", "", "NOAA 18", "", "", ""};
    // saveBlock copies block 0, the window's own block, into the numbered block. It refuses block
    // 0 itself and any number outside 1-4, returning false.
    ASSERT_TRUE(saveBlock(s, 2));
    EXPECT_EQ(s.blocks[2], s.blocks[0]);
    s.blocks[0] = {};
    // Clearing block 0 afterwards leaves block 2 intact, which shows the copy holds its own names.
    EXPECT_EQ(s.blocks[2][2], "NOAA 18"); // a copy, not the same list
    EXPECT_FALSE(saveBlock(s, 0));
    EXPECT_FALSE(saveBlock(s, 5));
    EXPECT_FALSE(saveBlock(s, -1));
}

} // namespace
} // namespace zenolt
