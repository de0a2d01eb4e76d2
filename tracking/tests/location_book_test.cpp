// Map clicks, the place list and the location book.

#include "tracking/location_book.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tracking {
namespace {

// Each case pairs a clicked pixel with the latitude and west longitude the test expects. On the
// ordinary projection the centre pixel (317,180) is 0,0 and the top-left corner is 90 N, 180 W.
// With the alternate flag set, the same centre pixel is expected at a west longitude of -153.3.
TEST(MapClick, PositionsOnBothProjections) {
    struct Case {
        int x, y;
        bool alternate;
        double latitude, westLongitude;
    };
    for (const Case& c : {
             Case{317, 180, false, 0.0, 0.0},
             Case{0, 0, false, 90.0, 180.0},
             Case{633, 359, false, -89.5, -179.4},
             Case{317, 180, true, 0.0, -153.3},
             Case{47, 90, true, 45.0, 0.0},
             Case{364, 1, true, 89.5, 180.0},
         }) {
        // Failure messages print the pixel so the failing case can be told apart.
        const MapPosition p = mapPosition(MapPixel{c.x, c.y}, c.alternate);
        EXPECT_DOUBLE_EQ(p.latitudeDeg, c.latitude) << c.x << "," << c.y;
        EXPECT_DOUBLE_EQ(p.westLongitudeDeg, c.westLongitude) << c.x << "," << c.y;
    }
}

TEST(MapClick, PixelUnderTheClickAllowsForCentring) {
    // A window exactly the picture's size, then one 100 wider and 60 higher.
    ASSERT_TRUE(mapPixelAt(317, 180, 634, 484));
    EXPECT_EQ(mapPixelAt(317, 180, 634, 484)->x, 317);
    // The window is 100 wider and 60 higher than the picture, so the picture sits 50 in and 30
    // down: the click (367,210) lands on pixel (367-50, 210-30) = (317,180), the same pixel as the
    // click in the exact-size window.
    const auto centred = mapPixelAt(367, 210, 734, 544);
    ASSERT_TRUE(centred);
    EXPECT_EQ(centred->x, 317);
    EXPECT_EQ(centred->y, 180);
    // The summary below the map and anything beside it are not the map.
    EXPECT_FALSE(mapPixelAt(100, 360, 634, 484));
    EXPECT_FALSE(mapPixelAt(634, 10, 634, 484));
    // A 734-wide window puts a 50-pixel margin left of the picture, so x 40 is outside the map.
    EXPECT_FALSE(mapPixelAt(40, 10, 734, 484));
    // When the window is smaller than the picture, a click on the far corner pixel is still
    // expected to count as a map pixel.
    EXPECT_TRUE(mapPixelAt(633, 359, 400, 300));
}

// The test expects underscores in names to become spaces, and expects lines without numbers, with
// a latitude of 95 or cut short to be dropped. For "UK" only Milton Keynes is left; "ALL" keeps
// the four good lines in file order, the unknown area XX included.
TEST(PlaceList, ReadsAreasSkipsBadLinesAndShowsSpaces) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LOCLIST.TXT"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("UK Milton_Keynes 52.04 0.76\n"
            "USC New_York 40.71 74.01\n"
            "this line is not a place\n"
            "Eur Paris 48.86 -2.35\n"
            "UK Nowhere 95.0 0.0\n"
            "XX Elsewhere 1.0 2.0\n"
            "UK Truncated\n");
    f.close();

    const std::vector<Place> uk = readPlaceList(path, "UK");
    ASSERT_EQ(uk.size(), 1u);
    EXPECT_EQ(uk[0].name, "Milton Keynes");
    EXPECT_DOUBLE_EQ(uk[0].latitudeDeg, 52.04);
    EXPECT_DOUBLE_EQ(uk[0].westLongitudeDeg, 0.76);

    const std::vector<Place> all = readPlaceList(path, "ALL");
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[1].name, "New York");
    EXPECT_EQ(all[3].area, "XX");

    // A file that does not exist gives an empty list rather than a failure.
    EXPECT_TRUE(readPlaceList(dir.filePath(QStringLiteral("missing.txt")), "ALL").empty());
}

TEST(PlaceList, TakesAtMostTwoHundredPlaces) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LOCLIST.TXT"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 250 lines of one area are written, more than the limit the test's name gives as two hundred.
    for (int i = 0; i < 250; ++i)
        f.write(QStringLiteral("Eur Place%1 50.0 -5.0\n").arg(i).toLatin1());
    f.close();
    EXPECT_EQ(readPlaceList(path, "Eur").size(), kMaxPlaces);
}

TEST(LocationBook, CurrentEntryStaysInTheBook) {
    LocationBook book;
    book.entries[kGpsLocation] = {"GPS", 51.5, 0.1};
    book.current = kGpsLocation;
    EXPECT_EQ(book.currentLocation().name, "GPS");
    // Slot 42 lies outside the book, yet the test expects the current location still to be the GPS
    // entry.
    book.current = 42;
    EXPECT_EQ(book.currentLocation().name, "GPS");
    // The range checks take -180 as a valid longitude and reject 90.01 for latitude and 180.5 for
    // longitude.
    EXPECT_FALSE(latitudeInRange(90.01));
    EXPECT_TRUE(longitudeInRange(-180.0));
    EXPECT_FALSE(longitudeInRange(180.5));
}

TEST(LocationBook, GpsPositionReplacesOnlyTheGpsEntryAndBecomesCurrent) {
    LocationBook book;
    book.entries[0] = {"Home", 52.0, 1.0};
    book.entries[kGpsLocation] = {"Old fix", 10.0, 10.0};
    // withGpsPosition leaves the given book untouched and returns a copy. In the copy the GPS
    // entry is named "GPS", holds the new fix and is current, and locationSet is true.
    const LocationBook after = withGpsPosition(book, -33.87, -151.21);
    EXPECT_EQ(after.entries[0], book.entries[0]);
    EXPECT_EQ(after.currentLocation(), (Location{"GPS", -33.87, -151.21}));
    EXPECT_TRUE(after.locationSet);
}

} // namespace
} // namespace tracking
