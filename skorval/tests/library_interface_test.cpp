// The exported functions, on the process's own library instance (private names
// and station directory, set up before the first call by test_support).

#include "skorval.h"
#include "skorval/database_actions.h"
#include "skorval/day_number.h"
#include "skorval/orbit_library.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace skorval::test {
namespace {

// Puts NOAA 19 into the instance's database (slot 1) by way of a two-line file.
void loadNoaa19() {
    OrbitLibrary& library = OrbitLibrary::instance();
    library.database().clear();
    ASSERT_EQ(library.database().add(makeRecord("NOAA 19", 33591)), AddOutcome::Added);
    NullProgress quiet;
    const std::string path = std::string(getenv("KELMORTH_HOME")) + "/weather.tle";
    writeFile(path, kRealTwoLineText);
    ASSERT_EQ(importElementsFile(library, path, ElementFormat::TwoLine, quiet), 1);
    SkorvalSetUserLocation(kDefaultLatitudeDeg, kDefaultWestLongitudeDeg);
}

TEST(LibraryInterface, SlotArgumentsOutOfRangeGiveNeutralResults) {
    loadNoaa19();
    for (int slot : {-1, 65, 1000, 40 /* empty */}) {
        const LookAngles a = SkorvalGetSatPosition(slot, 1611489600);
        EXPECT_EQ(a.azimuthDeg, 0.0);
        EXPECT_EQ(a.elevationDeg, 0.0);
        const PassInfo p = SkorvalGetNextPass(slot, 1611489600, 0.0, 1);
        EXPECT_GE(p.setTime - p.riseTime, 604800) << slot;
        EXPECT_EQ(SkorvalGetRiseTime(slot), 0) << slot;
        EXPECT_EQ(SkorvalGetSatPosLoc(slot, 10, 10, SkorvalSystemTime{}).elevationDeg, 0.0);
    }
    EXPECT_EQ(SkorvalGetSatIndex(nullptr), -1);
    EXPECT_EQ(SkorvalSelectSatellite(nullptr, 0), 0);
    for (int window : {-1, 20, 5})
        EXPECT_EQ(SkorvalCloseWindow(window), -1);
    SkorvalReloadMap(99, 0);
    SkorvalDrawTrackWindow(-3, 0, nullptr, 0, nullptr, nullptr);
}

TEST(LibraryInterface, WindowSlotsAndHeights) {
    std::vector<int> opened;
    for (int i = 0; i < 20; ++i)
        opened.push_back(SkorvalInitializeWindow(0));
    EXPECT_EQ(opened.front(), 0);
    EXPECT_EQ(opened.back(), 19);
    EXPECT_EQ(SkorvalInitializeWindow(0), -1);
    EXPECT_EQ(SkorvalCloseWindow(7), 7);
    EXPECT_EQ(SkorvalInitializeWindow(0), 7);
    for (int w : opened)
        SkorvalCloseWindow(w);

    // Without a QGuiApplication the picture is drawn without its texts.
    const int window = SkorvalInitializeWindow(SKORVAL_SHOW_GROUND_TRACK);
    std::vector<std::uint32_t> pixels(634 * 484, 0x12345678u);
    SkorvalSurface surface{nullptr, reinterpret_cast<uint8_t*>(pixels.data()), 634, 484, 634 * 4};
    const int sun[6] = {0, -1, -1, -1, -1, -1};
    SkorvalDrawTrackWindow(window, 0x1f0f, &surface, 1611489600, sun, nullptr);
    SkorvalDrawTrackWindow(window, 0x1f0f, &surface, 1611489660, sun, nullptr);
    EXPECT_EQ(pixels[0], 0xff000080u);             // sea
    EXPECT_EQ(pixels[634 * 484 - 1], 0xffffffffu); // summary
    EXPECT_EQ(SkorvalCloseWindow(window), window);

    EXPECT_EQ(SkorvalGetWindowHeight(0), 452);
    EXPECT_EQ(SkorvalGetWindowHeight(SKORVAL_ROW_LAT_LONG), 452);
    EXPECT_EQ(SkorvalGetWindowHeight(SKORVAL_CONFIGURABLE_SUMMARY), 407);
    EXPECT_EQ(SkorvalGetWindowHeight(0x1f00), 482);
}

TEST(LibraryInterface, DatabaseExports) {
    loadNoaa19();
    EXPECT_EQ(SkorvalGetSatIndex("SUN"), 0);
    EXPECT_EQ(SkorvalGetSatIndex("noaa 19"), 1);
    const SatElements e = SkorvalGetSatData("NOAA 19");
    EXPECT_EQ(e.catalogueNumber, 33591);
    EXPECT_EQ(e.epochYear, 21);
    EXPECT_STREQ(SkorvalGetSatData("unknown").name, "SUN");
    // Without the dialogs every interactive export ends as cancelled.
    char buffer[10] = "unchanged";
    EXPECT_EQ(SkorvalSelectSatellite(buffer, 0), 0);
    EXPECT_STREQ(buffer, "unchanged");
    EXPECT_EQ(SkorvalDelSatellite(), 0);
    EXPECT_EQ(SkorvalUpdateElements(SKORVAL_UPDATE_INTERNET | SKORVAL_UPDATE_AMSAT), 0);
    EXPECT_EQ(SkorvalUpdateElements(0), 0);
    SkorvalAddSatellite();
    SkorvalExportElements(1);
    EXPECT_EQ(SkorvalGetSatIndex("NOAA 19"), 1);
}

TEST(LibraryInterface, SunPassAndPositions) {
    loadNoaa19();
    const std::int64_t midnight = utcTime(2026, 12, 14, 0, 0, 0);
    const PassInfo day = SkorvalGetNextPass(0, midnight, 0.0, 1);
    EXPECT_NEAR(day.riseTime, utcTime(2026, 12, 14, 8, 6, 27), 60);
    EXPECT_NEAR(day.setTime, utcTime(2026, 12, 14, 15, 38, 18), 60);
    // Low in the south-east at rise in December.
    EXPECT_NEAR(day.riseAzimuthDeg, 130.0, 3.0);

    const std::int64_t noon = utcTime(2026, 12, 14, 12, 0, 0);
    const LookAngles a = SkorvalGetSatPosition(0, noon);
    SkorvalSystemTime st{2026, 12, 1, 14, 12, 0, 0, 0};
    const LookAngles b = SkorvalGetSatPosSys(0, st);
    EXPECT_DOUBLE_EQ(a.elevationDeg, b.elevationDeg);
    EXPECT_NEAR(a.elevationDeg, 14.6, 0.5); // 90 − 52.16 − 23.2
    // The same place given explicitly gives the same; another place differs and
    // leaves the user location alone.
    const LookAngles c = SkorvalGetSatPosLoc(0, kDefaultLatitudeDeg, kDefaultWestLongitudeDeg, st);
    EXPECT_DOUBLE_EQ(c.elevationDeg, a.elevationDeg);
    const LookAngles south = SkorvalGetSatPosLoc(0, -33.9, -18.4, st);
    EXPECT_GT(south.elevationDeg, 60.0);
    EXPECT_DOUBLE_EQ(SkorvalGetSatPosition(0, noon).elevationDeg, a.elevationDeg);
}

TEST(LibraryInterface, SlipEndRecomputesEveryNextEvent) {
    loadNoaa19();
    OrbitLibrary& library = OrbitLibrary::instance();
    const std::int64_t now = library.now();
    // A tracking update far ahead (fast mode) leaves next events in the future.
    const std::int64_t ahead = now + 3 * 86400;
    SkorvalSetSlip(1);
    library.trackingUpdate(ahead, false);
    EXPECT_GT(SkorvalGetRiseTime(1), ahead);
    EXPECT_GT(SkorvalGetRiseTime(0), ahead);
    library.trackingUpdate(now, false); // unforced: nothing has passed, nothing renewed
    EXPECT_GT(SkorvalGetRiseTime(1), ahead);

    SkorvalSetSlip(0);
    const std::int64_t rise = SkorvalGetRiseTime(1);
    EXPECT_GE(rise, now);
    const PassInfo next = SkorvalGetNextPass(1, now, 0.0, 1);
    // The stored event is the next rise (or the set of the pass in progress).
    EXPECT_TRUE(std::abs(rise - std::int64_t(next.riseTime)) <= 1 ||
                std::abs(rise - std::int64_t(next.setTime)) <= 1);
    EXPECT_NEAR(library.state(1).maxElevationDeg, next.maxElevationDeg, 0.01);
    EXPECT_LT(SkorvalGetRiseTime(0), now + 86400);
}

} // namespace
} // namespace skorval::test
