// The tracking window's geometry and texts without drawing: projection, lines
// across the map's edges, footprints, the summary rows and texts, beeps, and the
// selection grid of "Select Satellite ".

#include "skorval.h"
#include "skorval/day_number.h"
#include "skorval/selection_grid.h"
#include "skorval/track_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace skorval::test {
namespace {

TEST(TrackLayout, Projection) {
    struct Case {
        double westDeg, latDeg;
        bool alternate;
        MapPoint expected;
    };
    const Case cases[] = {
        {0, 0, false, {317, 180}},      {0, 0, true, {47, 180}},
        {180, 0, false, {0, 180}},      {-180, 0, false, {634, 180}},
        {90, 45, false, {159, 90}},     {0, -90, false, {317, 360}},
        {-153, 0, true, {316, 180}},    {10, 0, true, {30, 180}},
        {30, 0, true, {629, 180}},      // west of 26.7° W wraps round to the right
        {0, -1000, false, {317, 2180}}, // the "unknown" latitude lands below the map
    };
    for (const Case& c : cases)
        EXPECT_EQ(mapPoint(c.westDeg, c.latDeg, c.alternate), c.expected)
            << c.westDeg << " " << c.latDeg << " " << c.alternate;
    EXPECT_EQ(mapPointRad(0.0, 0.0, false), (MapPoint{317, 180}));
    EXPECT_EQ(mapPointRad(3.141592653589793 / 2, 3.141592653589793 / 4, false),
              (MapPoint{159, 90}));
}

TEST(TrackLayout, LinesWrapAtTheMapEdges) {
    // Short lines stay whole.
    EXPECT_EQ(wrappedLine({10, 20}, {300, 40}), (std::vector<MapSegment>{{{10, 20}, {300, 40}}}));
    // 630 → 5 leaves at the right edge and comes back at the left at one height.
    const auto pieces = wrappedLine({630, 100}, {5, 110});
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].from.x, 0);
    EXPECT_EQ(pieces[0].to, (MapPoint{5, 110}));
    EXPECT_EQ(pieces[1].from.x, kRightEdgeColumn);
    EXPECT_EQ(pieces[1].to, (MapPoint{630, 100}));
    EXPECT_EQ(pieces[0].from.y, pieces[1].from.y);
    EXPECT_EQ(pieces[0].from.y, (100 - 110) * 5 / (5 + 633 - 630) + 110);
    // An end on the right edge itself needs only the left piece.
    EXPECT_EQ(wrappedLine({634, 50}, {3, 60}), (std::vector<MapSegment>{{{0, 50}, {3, 60}}}));
}

TEST(TrackLayout, SunFootprintIsTheDayNightBoundary) {
    // The Sun over the equator at 30° E (equinox): the boundary runs along the
    // meridians 60° W and 120° E.
    const double r = 1.496e8;
    const double west = -30.0 * 3.141592653589793 / 180.0;
    const auto points = footprintPoints(r * std::cos(west), r * std::sin(west), 0.0, false);
    EXPECT_EQ(points.front(), points.back());
    const MapPoint west60 = mapPoint(60, 0, false);
    const MapPoint east120 = mapPoint(-120, 0, false);
    int onWest = 0, onEast = 0;
    for (const MapPoint& p : points) {
        onWest += std::abs(p.x - west60.x) <= 2;
        onEast += std::abs(p.x - east120.x) <= 2;
    }
    EXPECT_GE(onWest, 15);
    EXPECT_GE(onEast, 15);

    // A low satellite over 0°, 0° at 850 km: a circle of about 27° round it.
    const auto low = footprintPoints(6378.0 + 850.0, 0.0, 0.0, false);
    for (const MapPoint& p : low) {
        const double dx = (p.x - 317) * 180.0 / 317.0, dy = (p.y - 180) / 2.0;
        EXPECT_NEAR(std::hypot(dx, dy), 27.5, 2.5);
    }
}

TEST(TrackLayout, SummaryRowsAndHeights) {
    const std::uint32_t all = 0x1f00;
    EXPECT_EQ(trackWindowHeight(all), 482);
    const auto labels = summaryLabels(all);
    std::vector<std::pair<int, std::string>> rows;
    for (const TextBox& b : labels)
        rows.emplace_back(b.y, b.text);
    EXPECT_EQ(rows, (std::vector<std::pair<int, std::string>>{{375, "Az  :"},
                                                              {390, "El  :"},
                                                              {405, "Lat :"},
                                                              {420, "Long:"},
                                                              {435, "Rise:"},
                                                              {450, "Pass:"},
                                                              {465, "Max :"}}));
    // Every row fits the window's height.
    EXPECT_LE(labels.back().y + labels.back().height, trackWindowHeight(all));
    const auto pass = summaryLabels(0x1000 | SKORVAL_ROW_PASS);
    ASSERT_EQ(pass.size(), 3u);
    EXPECT_EQ(pass[2].y, 405);
    EXPECT_EQ(summaryLabels(0).back().text, "Rise:");
    EXPECT_EQ(summaryLabels(0).back().y, 435);
}

TEST(TrackLayout, ColumnTextsAndFonts) {
    ColumnValues v;
    v.name = "METEOR-M2-3";
    v.latitudeDeg = -12.345;
    v.westLongitudeDeg = -100.5;
    v.azimuthDeg = 123.456;
    v.elevationDeg = -3.0;
    v.maxElevationDeg = 45.25;
    v.dayNumber = dayNumberFromCalendarTime(946728000); // 1 January 2000, 12:00 UTC
    v.nextEventDayNumber = v.dayNumber + (3600.0 + 2 * 60 + 3) / 86400.0;
    const auto texts = summaryColumn(2, v, 0x1f00, false);
    ASSERT_EQ(texts.size(), 8u);
    EXPECT_EQ(texts[0].text, "METEOR-M");
    EXPECT_EQ(texts[0].style, TextStyle::Name);
    EXPECT_EQ(texts[0].x, 40 + 144 + 8);
    EXPECT_EQ(texts[1].text, " 123.46\xb0");
    EXPECT_EQ(texts[1].style, TextStyle::Value); // down: azimuth normal
    EXPECT_EQ(texts[3].text, "  12.35\xb0S");
    EXPECT_EQ(texts[4].text, " 100.50\xb0"
                             "E");
    EXPECT_EQ(texts[5].text, "  1:02:03");
    EXPECT_EQ(texts[5].style, TextStyle::Bold); // down: the times bold
    EXPECT_EQ(texts[6].text, " 13:02:03");
    EXPECT_EQ(texts[7].text, "  45.2\xb0");

    // Up: azimuth and elevation bold, the pass rows normal.
    v.elevationDeg = 10.0;
    const auto up = summaryColumn(0, v, 0x1f00, false);
    EXPECT_EQ(up[1].style, TextStyle::Bold);
    EXPECT_EQ(up[5].style, TextStyle::Value);

    // Slip mode leaves the three pass rows empty; the fixed summary loses its
    // countdown.
    EXPECT_EQ(summaryColumn(0, v, 0x1f00, true).size(), 5u);
    EXPECT_EQ(summaryColumn(0, v, 0, true).size(), 5u);
    EXPECT_EQ(summaryColumn(0, v, 0, false).back().y, 435);

    v.latitudeDeg = -1000.0; // not yet known after a reload
    EXPECT_EQ(summaryColumn(0, v, 0x1f00, false)[3].text, "");
}

TEST(TrackLayout, EventsBeyondFourDaysAreUnknown) {
    const double now = 20000.0;
    struct Case {
        double days;
        bool slip;
        const char* countdown;
    };
    const Case cases[] = {
        {4.5, false, " Unknown "}, {4.0, false, " Unknown "},  {-0.001, false, " Unknown "},
        {0.5, true, " Unknown "},  {3.99, false, " 95:45:36"}, {0.0, false, "  0:00:00"},
    };
    for (const Case& c : cases) {
        const EventTexts t = eventTexts(now + c.days, now, c.slip, false);
        EXPECT_EQ(t.countdown, c.countdown) << c.days;
        if (std::string(c.countdown) == " Unknown ") {
            EXPECT_EQ(t.clock, " Unknown ");
        }
    }
    EXPECT_EQ(printedDateText(946728000, false), "12:00:00\n 1/01/2000");
}

TEST(TrackLayout, BeepsOnlyAfterTheFirstLook) {
    BeepState s;
    EXPECT_EQ(beepsFor(s, 20.0), 0); // up on the first drawing: no beep
    EXPECT_EQ(beepsFor(s, 10.0), 0);
    EXPECT_EQ(beepsFor(s, -1.0), 1); // set
    EXPECT_EQ(beepsFor(s, -5.0), 0);
    EXPECT_EQ(beepsFor(s, 0.0), 2); // rise
}

TEST(SelectionGrid, ScrollRangeAndKeys) {
    const SelectionGrid full(24);
    EXPECT_FALSE(full.scrollEnabled());
    EXPECT_EQ(full.scrollMaximum(), 0);
    SelectionGrid one(25);
    EXPECT_TRUE(one.scrollEnabled());
    EXPECT_EQ(one.scrollMaximum(), 1);
    EXPECT_EQ(SelectionGrid(29).scrollMaximum(), 2);

    SelectionGrid g(40); // rows to scroll: 0..4
    EXPECT_EQ(g.scrollMaximum(), 4);
    g.press(SelectionGrid::Key::Up); // top row at the top: stays
    EXPECT_EQ(g.position(), 0);
    EXPECT_EQ(g.selectedCell(), 0);
    g.press(SelectionGrid::Key::Left); // cannot scroll up: stays
    EXPECT_EQ(g.selectedCell(), 0);
    for (int i = 0; i < 5; ++i)
        g.press(SelectionGrid::Key::Down);
    EXPECT_EQ(g.selectedCell(), 20);
    g.press(SelectionGrid::Key::Down); // bottom row: scrolls, keeps the cell
    EXPECT_EQ(g.position(), 1);
    EXPECT_EQ(g.selectedCell(), 20);
    EXPECT_EQ(g.selectedEntry(), 24);
    g.press(SelectionGrid::Key::Right);
    g.press(SelectionGrid::Key::Right);
    g.press(SelectionGrid::Key::Right); // across the row end into the next row
    EXPECT_EQ(g.selectedCell(), 23);
    g.press(SelectionGrid::Key::Right); // the last cell: to cell 20, one row down
    EXPECT_EQ(g.selectedCell(), 20);
    EXPECT_EQ(g.position(), 2);
    g.scrollTo(0);
    g.click(0);
    g.scrollBy(1);
    g.press(SelectionGrid::Key::Left); // the first cell: to cell 3, one row up
    EXPECT_EQ(g.selectedCell(), 3);
    EXPECT_EQ(g.position(), 0);
    EXPECT_EQ(g.selectedEntry(), 3);

    // Blank cells past the last entry are never selected.
    SelectionGrid few(6);
    EXPECT_FALSE(few.click(6));
    few.click(5);
    few.press(SelectionGrid::Key::Right);
    few.press(SelectionGrid::Key::Down);
    EXPECT_EQ(few.selectedEntry(), 5);
    SelectionGrid partly(30); // the last row at the bottom shows 28, 29
    partly.click(23);
    partly.scrollTo(2);
    EXPECT_EQ(partly.selectedEntry(), 29);
}

} // namespace
} // namespace skorval::test
