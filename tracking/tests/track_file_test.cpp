// The .trk file and the document's satellite places.

#include "tracking/track_file.h"

#include <gtest/gtest.h>

namespace tracking {
namespace {

TrackData sampleDocument() {
    // Every field is set away from its default and differs from place to place, so a field dropped
    // or swapped in a round trip shows up. Places 3 to 5 have no name but still hold reception
    // data.
    TrackData d = TrackData::defaults("NOAA");
    d.names = {"NOAA 19", "MET-M2-3", "METOP-B", "", "", ""};
    for (int k = 0; k < kPlaceCount; ++k) {
        PlaceReception& r = d.reception[k];
        r.enabled = k % 2;
        r.channel = 10 + k;
        r.priority = 5 - k;
        r.satelliteType = 3 + k % 3;
        r.syncMode = k;
        r.syncVariant = 2 * k;
        r.levelName = "Level " + std::to_string(k);
    }
    d.groundTrack = true;
    d.sounds = true;
    d.nameLabels = false;
    d.footprint = false;
    d.minMaxElevationDeg = 25.5;
    d.startStopElevationDeg = 3.25;
    d.startStopAtElevation = true;
    d.summaryFlags = kSummaryLatLong | kSummaryTimeOfRise;
    return d;
}

TEST(TrackFile, RoundTripKeepsEveryField) {
    const TrackData d = sampleDocument();
    const std::vector<std::uint8_t> bytes = writeTrackFile(d);
    ASSERT_EQ(bytes.size(), kTrackFileSize);
    std::string error;
    // Passing a different default level name ("other") means that equality can only hold if every
    // level name was read from the bytes.
    const auto back = readTrackFile(bytes, "other", &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, d);
}

// Files cut to older lengths: at the base size the marker is 0 and the level names come from the
// default argument. Up to the marker's end the marker reads 1 but the levels still take the
// default. Up to the levels' end the names are read but the summary flags keep their default.
// Extra bytes past the full size are ignored. Names, elevation and priority 5-5 = 0 are read in
// every case.
TEST(TrackFile, OlderShorterFilesTakeTheirDefaults) {
    const std::vector<std::uint8_t> full = writeTrackFile(sampleDocument());
    struct Case {
        std::size_t size;
        std::uint32_t marker;
        std::uint32_t summary;
        const char* level0;
    };
    for (const Case& c :
         {Case{kTrackFileBaseSize, 0, kDefaultSummaryFlags, "NOAA default"},
          Case{kTrackFileMarkerEnd, 1, kDefaultSummaryFlags, "NOAA default"},
          Case{kTrackFileLevelsEnd, 1, kDefaultSummaryFlags, "Level 0"},
          Case{kTrackFileSize + 100, 1, kSummaryLatLong | kSummaryTimeOfRise, "Level 0"}}) {
        // Copy as many bytes as the case wants, then pad with 0xEE when the case is longer than a
        // whole file.
        std::vector<std::uint8_t> bytes(full.begin(), full.begin() + std::min(c.size, full.size()));
        bytes.resize(c.size, 0xEE);
        const auto d = readTrackFile(bytes, "NOAA default", nullptr);
        ASSERT_TRUE(d) << c.size;
        EXPECT_EQ(d->names[1], "MET-M2-3") << c.size;
        EXPECT_EQ(d->minMaxElevationDeg, 25.5) << c.size;
        EXPECT_EQ(d->extensionMarker, c.marker) << c.size;
        EXPECT_EQ(d->summaryFlags, c.summary) << c.size;
        EXPECT_EQ(d->reception[0].levelName, c.level0) << c.size;
        EXPECT_EQ(d->reception[5].priority, 0) << c.size;
    }
}

TEST(TrackFile, DamagedFilesNeverReadPastTheirFields) {
    std::string error;
    // A 239-byte file is refused, and the error names its size. An empty file is refused too, and
    // a null error pointer is accepted.
    EXPECT_FALSE(readTrackFile(std::vector<std::uint8_t>(239, 0), "NOAA", &error));
    EXPECT_NE(error.find("239"), std::string::npos);
    EXPECT_FALSE(readTrackFile({}, "NOAA", nullptr));

    // Text fields without a terminator, impossible elevations, stray flag bits.
    std::vector<std::uint8_t> bytes(kTrackFileSize, 'X');
    const auto d = readTrackFile(bytes, "NOAA", nullptr);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->names[0], "XXXXXXXXX");
    EXPECT_EQ(d->reception[5].levelName, std::string(39, 'X'));
    EXPECT_EQ(d->minMaxElevationDeg, 10.0);
    EXPECT_EQ(d->startStopElevationDeg, 0.0);
    EXPECT_EQ(d->summaryFlags & ~kSummaryMask, 0u);
    EXPECT_TRUE(d->groundTrack);
}

TEST(TrackFile, RemovingTheSecondOfFourMovesTheRestButNotThePriorities) {
    TrackData d = TrackData::defaults("NOAA");
    for (const char* name : {"A", "B", "C", "D"})
        d.addSatellite(d.firstFreePlace(), name, "NOAA");
    for (int k = 0; k < 4; ++k) {
        d.reception[k].enabled = 1;
        d.reception[k].channel = 20 + k;
        d.reception[k].priority = 40 + k;
        d.reception[k].syncMode = 60 + k;
        d.reception[k].levelName = "L" + std::to_string(k);
    }
    // Removing place 1 shifts the names, channels, sync modes and level names of the later places
    // down by one. The priorities stay with their places: 40 to 43 in places 0 to 3.
    d.removeSatellite(1);
    EXPECT_EQ(d.names, (std::array<std::string, 6>{"A", "C", "D", "", "", ""}));
    EXPECT_EQ(d.satelliteCount(), 3);
    for (int k = 1; k <= 2; ++k) {
        EXPECT_EQ(d.reception[k].channel, 21 + k);
        EXPECT_EQ(d.reception[k].syncMode, 61 + k);
        EXPECT_EQ(d.reception[k].levelName, "L" + std::to_string(k + 1));
    }
    for (int k = 0; k <= 3; ++k)
        EXPECT_EQ(d.reception[k].priority, 40 + k);
    // The emptied place: enabled 0, channel 5, the rest as it was.
    EXPECT_EQ(d.reception[3].enabled, 0);
    EXPECT_EQ(d.reception[3].channel, 5);
    EXPECT_EQ(d.reception[3].syncMode, 63);
    EXPECT_EQ(d.reception[3].levelName, "L3");
}

TEST(TrackFile, AddingSatellitesStopsAtSix) {
    TrackData d = TrackData::defaults("NOAA");
    // Each add takes the next free place and gives it priority k+1. A name longer than nine
    // characters keeps only its first nine, "SATELLITE".
    for (int k = 0; k < kPlaceCount; ++k) {
        ASSERT_EQ(d.firstFreePlace(), k);
        d.addSatellite(k, "SATELLITE NAME TOO LONG", "NOAA");
        EXPECT_EQ(d.reception[k].priority, k + 1);
    }
    EXPECT_EQ(d.names[0], "SATELLITE");
    // Once all six places are taken there is no free place (-1), and the last occupied place is 5.
    EXPECT_EQ(d.firstFreePlace(), -1);
    EXPECT_EQ(d.lastOccupiedPlace(), 5);
}

TEST(TrackFile, DisplayFlagsFollowTheSwitches) {
    TrackData d = TrackData::defaults("NOAA");
    // The whole flag word is compared. The trailing comment on the third call links its third
    // argument to a minimised window, where no footprint is drawn.
    EXPECT_EQ(displayFlags(d, false, false, false, false), 0x1F06u);
    d.groundTrack = true;
    d.sounds = true;
    d.summaryFlags = kSummaryMaxElevation;
    EXPECT_EQ(displayFlags(d, true, true, false, true), 0x027Fu);
    EXPECT_EQ(displayFlags(d, false, false, true, false), 0x020Du); // no footprint when minimised
}

TEST(TrackFile, ViewSettingsLineRoundTrip) {
    ViewSettings s;
    s.left = -60;
    s.top = 20;
    s.right = 700;
    s.bottom = 540;
    s.scrollX = 3;
    s.scrollY = 4;
    s.designated = true;
    s.minMaxElevationDeg = 12.5;
    s.satellites = std::array<std::string, 6>{"NOAA 19", "MET-M2-3", "", "", "", ""};
    s.showState = 3;
    const std::string line = formatViewSettings(s);
    // The line holds the four edges, the two scroll values, designated as 1, a 0, the elevation
    // and " 0.0", then the names joined by '+' with empty places left empty, then the show state
    // and a newline.
    EXPECT_EQ(line, "-60 20 700 540 3 4 1 0 12.5  0.0NOAA 19+MET-M2-3++ 3\n");
    const auto back = parseViewSettings(line);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->left, -60);
    EXPECT_TRUE(back->designated);
    EXPECT_EQ(back->showState, 3);
    ASSERT_TRUE(back->satellites);
    EXPECT_EQ(*back->satellites, *s.satellites);

    // A satellite list of only '+' parses as no list at all.
    const auto none = parseViewSettings("1 2 3 4 5 6 0 0 10.0  0.0+ 1\n");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->satellites);
    // More than six names keeps the first six, so place 5 is "F" and G and the long name are
    // dropped. One space before 0.0 and no final newline still parse.
    const auto many = parseViewSettings("1 2 3 4 5 6 0 0 10.0 0.0A+B+C+D+E+F+G+TOOLONGNAME++ 1");
    ASSERT_TRUE(many && many->satellites);
    EXPECT_EQ((*many->satellites)[5], "F");
    // A line that does not hold the fields gives no settings at all.
    EXPECT_FALSE(parseViewSettings("garbage"));
}

} // namespace
} // namespace tracking
