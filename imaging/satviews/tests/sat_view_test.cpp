/*
 * Checks the satviews projections by placing known cities in the pictures that should show them.
 * projectionForPicture turns a family and picture name into a PictureProjection, and
 * projectionForOverlay turns an overlay file name into one. The two lookups must agree on column0,
 * row0 and pixelsPerMapUnit for every name that has a view. sectorViews() lists each view with its
 * overlay file, and each entry must be found again by its own picture name.
 */
#include "sat_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

using namespace satviews;

namespace {

// A point counts only when toPicture gives a position, its floored column is one the view holds,
// and its row lies in [0, kPictureHeight). Flooring puts a column of 39.9 in column 39, so a
// fractional column just left of the first held column is refused.
bool inPicture(const PictureProjection& view, LatLon point) {
    const auto p = view.toPicture(point);
    if (!p)
        return false;
    const int column = static_cast<int>(std::floor(p->column));
    return view.holdsColumn(column) && p->row >= 0.0 && p->row < kPictureHeight;
}

TEST(SatView, WholeDiscCentresAsTheBoundaryMapDoes) {
    const auto dtot = projectionForPicture(GeoFamily::Meteosat, "DTOT");
    ASSERT_TRUE(dtot);
    // The ground point at latitude 0, longitude 0 must land at column 400, row 401, to within
    // 1e-9.
    const auto centre = dtot->toPicture({0.0, 0.0});
    EXPECT_NEAR(centre->column, 400.0, 1e-9);
    EXPECT_NEAR(centre->row, 401.0, 1e-9);
    // The disc just fills the picture.
    EXPECT_TRUE(inPicture(*dtot, {0.0, 70.0}));
    EXPECT_TRUE(inPicture(*dtot, {75.0, 0.0}));
    EXPECT_TRUE(inPicture(*dtot, {-75.0, 0.0}));
}

// Each named sector must show its listed place. D2 is checked twice, once for a central place and
// once for one near its western side.
TEST(SatView, MeteosatSectorsHoldTheirPlaces) {
    struct Case {
        const char* name;
        LatLon place;
    };
    const Case cases[] = {
        {"D1", {64.2, -51.7}}, // Nuuk
        {"D2", {48.9, 2.35}},  // Paris
        {"D2", {64.1, -21.9}}, // Reykjavik
        {"D3", {55.75, 37.6}}, // Moscow
        {"D4", {14.7, -17.4}}, // Dakar
        {"D5", {12.0, 8.5}},   // Kano
        {"D6", {2.0, 45.3}},   // Mogadishu
        {"D8", {-33.9, 18.4}}, // Cape Town
        {"D9", {-20.2, 57.5}}, // Mauritius
        {"C02", {51.5, -0.1}}, // London
        {"C03", {41.9, 12.5}}, // Rome
    };
    for (const auto& c : cases) {
        const auto view = projectionForPicture(GeoFamily::Meteosat, c.name);
        ASSERT_TRUE(view) << c.name;
        EXPECT_TRUE(inPicture(*view, c.place)) << c.name;
    }
    // Paris is not in the western sector, nor London in the eastern one.
    EXPECT_FALSE(inPicture(*projectionForPicture(GeoFamily::Meteosat, "D1"), {48.9, 2.35}));
    EXPECT_FALSE(inPicture(*projectionForPicture(GeoFamily::Meteosat, "C03"), {51.5, -0.1}));
}

TEST(SatView, OtherFamiliesShowTheirRegions) {
    EXPECT_TRUE(inPicture(*projectionForPicture(GeoFamily::Goes, "GOES8_USIR"), {39.1, -94.6}));
    EXPECT_TRUE(inPicture(*projectionForPicture(GeoFamily::Goes, "GOES10USVS"), {39.1, -94.6}));
    EXPECT_TRUE(inPicture(*projectionForPicture(GeoFamily::Goes, "GOES8_SEIR"), {-23.0, -43.2}));
    EXPECT_TRUE(inPicture(*projectionForPicture(GeoFamily::Goes, "GOES9_NWWV"), {21.3, -157.8}));
    EXPECT_TRUE(inPicture(*projectionForPicture(GeoFamily::Gms, "A"), {35.7, 139.7}));
    EXPECT_TRUE(inPicture(*projectionForPicture(GeoFamily::Gms, "B"), {21.3, -157.8}));
    EXPECT_TRUE(inPicture(*projectionForPicture(GeoFamily::Gms, "D"), {-33.9, 151.2}));
    EXPECT_TRUE(inPicture(*projectionForPicture(GeoFamily::Meteosat, "LR"), {19.1, 72.9}));
    EXPECT_TRUE(inPicture(*projectionForPicture(GeoFamily::Meteosat, "GMSS"), {-33.9, 151.2}));
}

// A GOES picture holds the 800 columns 40..839, so longitude -75 on the equator maps to 440, which
// is 40 + 400.
TEST(SatView, GoesPicturesStartAtColumnForty) {
    const auto fd = projectionForPicture(GeoFamily::Goes, "GOES8_FDIR");
    ASSERT_TRUE(fd);
    EXPECT_EQ(fd->firstColumn(), 40);
    EXPECT_FALSE(fd->holdsColumn(39));
    EXPECT_TRUE(fd->holdsColumn(839));
    EXPECT_NEAR(fd->toPicture({0.0, -75.0})->column, 440.0, 1e-9);
}

TEST(SatView, NamesChooseViewsAsTheOverlayTablesDo) {
    struct Case {
        GeoFamily family;
        const char* name;
        const char* overlay; // empty: no view
    };
    // The name is matched after trailing spaces are dropped. A single-digit sector under C or E
    // takes the D overlay, and C02 keeps its own. An empty overlay means projectionForPicture must
    // give no view.
    const Case cases[] = {
        {GeoFamily::Meteosat, "D2  ", "D2X.ORL"},
        {GeoFamily::Meteosat, "C7", "D7X.ORL"},
        {GeoFamily::Meteosat, "E5", "D5X.ORL"},
        {GeoFamily::Meteosat, "ETOT", "DTOTX.ORL"},
        {GeoFamily::Meteosat, "C02 ", "C02X.ORL"},
        {GeoFamily::Meteosat, "LZ", "LZX.ORL"},
        {GeoFamily::Meteosat, "GMSN", "MET_GMSN.ORL"},
        {GeoFamily::Meteosat, "CTH", ""},
        {GeoFamily::Meteosat, "C0", ""},
        {GeoFamily::Meteosat, "ASYNC", ""},
        {GeoFamily::Goes, "GOES9_NEVS", "GOES9_NE.ORL"},
        {GeoFamily::Goes, "GOES8_TEIR", ""},
        {GeoFamily::Goes, "GOES", ""},
        {GeoFamily::Gms, "L", "GMSB.ORL"},
        {GeoFamily::Gms, "J", "GMSH.ORL"},
        {GeoFamily::Gms, "MANAM", ""},
        {GeoFamily::Gms, "E", ""},
    };
    for (const auto& c : cases) {
        const auto view = projectionForPicture(c.family, c.name);
        const std::string overlay = c.overlay;
        if (overlay.empty()) {
            EXPECT_FALSE(view) << c.name;
            continue;
        }
        ASSERT_TRUE(view) << c.name;
        const auto expected = projectionForOverlay(overlay);
        ASSERT_TRUE(expected) << overlay;
        // The projections are compared by their three placement parameters rather than by object
        // identity.
        EXPECT_EQ(view->column0(), expected->column0()) << c.name;
        EXPECT_EQ(view->row0(), expected->row0()) << c.name;
        EXPECT_EQ(view->pixelsPerMapUnit(), expected->pixelsPerMapUnit()) << c.name;
    }
}

TEST(SatView, EveryMaskNameIsListedOnce) {
    std::set<std::string> names;
    for (const auto& view : sectorViews()) {
        // insert().second is false for an overlay name already seen, so a duplicate fails here.
        EXPECT_TRUE(names.insert(view.overlayFile).second) << view.overlayFile;
        const auto again = projectionForPicture(view.family, view.pictureName);
        ASSERT_TRUE(again) << view.pictureName;
        EXPECT_EQ(again->column0(), view.projection.column0()) << view.pictureName;
    }
    // The table holds exactly 47 distinct overlay files, and the lower-case lookup below shows
    // that overlay names match without regard to case.
    EXPECT_EQ(names.size(), 47u);
    EXPECT_TRUE(projectionForOverlay("d2x.orl"));
}

TEST(SatView, PicturePointsRoundTrip) {
    for (const auto& view : sectorViews()) {
        const auto& p = view.projection;
        // The middle of each picture sits 400 columns past its first column, at row 400. Views
        // whose middle shows no ground are skipped, and every other view must map back to within
        // 1e-6.
        const PicturePoint middle{p.firstColumn() + 400.0, 400.0};
        const auto ground = p.fromPicture(middle);
        if (!ground)
            continue;
        const auto back = p.toPicture(*ground);
        ASSERT_TRUE(back) << view.overlayFile;
        EXPECT_NEAR(back->column, middle.column, 1e-6) << view.overlayFile;
        EXPECT_NEAR(back->row, middle.row, 1e-6) << view.overlayFile;
    }
}

} // namespace
