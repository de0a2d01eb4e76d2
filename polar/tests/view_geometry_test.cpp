// The polar view's arithmetic: the size tables of the five zoom steps, the
// window-to-picture mapping with the shown half, the two-channel composite, the
// cubic interpolation and the element form of the picture's "Elements" dialog.

#include "polar/polar_elements_form.h"
#include "polar/polar_view_geometry.h"

#include <gtest/gtest.h>

#include <limits>

using namespace polar;

TEST(PolarViewGeometry, ZoomTablesOfTheThreeSatelliteTypes) {
    struct Row {
        int type;
        int zoom;
        int width;
        int height;
    };
    const Row rows[] = {
        {kNoaa, 0, 520, 600},     {kNoaa, 1, 520, 1200},    {kNoaa, 2, 1040, 2400},
        {kNoaa, 3, 2080, 4800},   {kNoaa, 4, 4160, 9600},   {kMeteor, 0, 600, 600},
        {kMeteor, 1, 600, 1200},  {kMeteor, 2, 1200, 2400}, {kMeteor, 3, 2400, 4800},
        {kMeteor, 4, 4800, 9600}, {kOkean, 0, 600, 600},    {kOkean, 1, 600, 2400},
        {kOkean, 2, 1200, 4800},  {kOkean, 3, 2400, 9600},  {kOkean, 4, 4800, 19200},
    };
    for (const Row& r : rows) {
        PolarViewGeometry g(r.type);
        g.setZoom(r.zoom);
        EXPECT_EQ(g.zoomedWidth(), r.width) << r.type << " zoom " << r.zoom;
        EXPECT_EQ(g.zoomedHeight(), r.height) << r.type << " zoom " << r.zoom;
        // The zoomed picture covers exactly the source columns and rows shown.
        EXPECT_EQ(g.zoomColumn(g.sourceColumns()), r.width);
        EXPECT_EQ(g.zoomRow(g.pictureHeight()), r.height);
    }
    PolarViewGeometry g(kNoaa);
    g.setZoom(9);
    EXPECT_EQ(g.zoom(), 4);
    // The frame follows the rows held: 500 lines at a quarter, Okean at an eighth.
    g.setZoom(0);
    EXPECT_EQ(g.heldHeight(500, 100), 125);
    EXPECT_EQ(g.heldHeight(40, 100), 100);
    PolarViewGeometry okean(kOkean);
    EXPECT_EQ(okean.heldHeight(800, 100), 100);
    EXPECT_EQ(okean.heldHeight(4800, 100), 600);
}

TEST(PolarViewGeometry, WindowPointsMapIntoTheShownHalf) {
    PolarViewGeometry g(kNoaa);
    // Zoom 0 shows the whole line: window x 300 lies in the right half.
    EXPECT_EQ(g.windowToPicture(300, 10, 0, 0, 520, 600), (PicturePoint{1200, 40}));
    g.setZoom(1);
    g.setShownHalf(kNoaaHalfWidth);
    EXPECT_EQ(g.windowToPicture(10, 10, 0, 0, 520, 600), (PicturePoint{1060, 20}));
    g.setShownHalf(0);
    EXPECT_EQ(g.windowToPicture(10, 10, 0, 100, 520, 600), (PicturePoint{20, 220}));
    // Left of a picture centred in a wide window: never folded onto column 0.
    g.setZoom(1);
    const PicturePoint outside = g.windowToPicture(5, 5, 0, 0, 800, 600);
    EXPECT_LT(outside.x, 0);
    EXPECT_FALSE(g.contains(outside));
    // A half's columns only are inside.
    g.setShownHalf(kNoaaHalfWidth);
    EXPECT_FALSE(g.contains({100, 10}));
    EXPECT_TRUE(g.contains({1100, 10}));
    // Channel A is on the left of a descending picture, on the right of an
    // ascending one (turned by 180 degrees).
    EXPECT_EQ(channelAHalf(false), 0);
    EXPECT_EQ(channelAHalf(true), kNoaaHalfWidth);
}

// A 1342-line ascending pass lies in rows 1058..2399 of the picture space: the
// window shows those rows and nothing of the empty space above them.
TEST(PolarViewGeometry, AHeldPictureShowsItsOwnLines) {
    PolarViewGeometry g(kNoaa);
    g.setShownRows(2400 - 1342, 1342);
    const struct {
        int zoom;
        int height;
    } heights[] = {{0, 335}, {1, 671}, {2, 1342}, {3, 2684}, {4, 5368}};
    for (const auto& h : heights) {
        g.setZoom(h.zoom);
        EXPECT_EQ(g.zoomedHeight(), h.height) << "zoom " << h.zoom;
        EXPECT_EQ(g.zoomRow(1058), 0) << "zoom " << h.zoom;
        EXPECT_EQ(g.rowAt(0), 1058) << "zoom " << h.zoom;
    }
    g.setZoom(2);
    g.setShownHalf(0);
    // The window's top left corner is the pass's first line; a point beyond the
    // last line is outside the picture, one above the first is too.
    EXPECT_EQ(g.windowToPicture(0, 0, 0, 0, 1040, 1342), (PicturePoint{0, 1058}));
    EXPECT_TRUE(g.contains({10, 2399}));
    EXPECT_FALSE(g.contains({10, 1057}));
    EXPECT_FALSE(g.contains(g.windowToPicture(10, 1342, 0, 0, 1040, 1342)));
    // A count of 0 shows the whole space again, as a reception window does.
    g.setShownRows(0, 0);
    EXPECT_EQ(g.zoomedHeight(), 2400);
    EXPECT_EQ(g.firstShownRow(), 0);
    // Rows beyond the space are held to it, whatever is asked.
    g.setShownRows(2300, 500);
    EXPECT_EQ(g.shownRowCount(), 100);
    g.setSatelliteType(kMeteor);
    EXPECT_EQ(g.firstShownRow(), 2300);
    EXPECT_EQ(g.shownRowCount(), 100);
}

TEST(PolarComposite, ChannelAInYellowAndTheOtherInBlue) {
    const BandTables identity = BandTables::identity();
    EXPECT_EQ(compositeColour(identity, 200, 50), 0xffc8c832u);
    BandTables t = identity;
    for (int i = 0; i < 256; ++i) {
        t.red[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 - i);
        t.green[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i / 2);
        t.blue[static_cast<std::size_t>(i)] = 7;
    }
    EXPECT_EQ(compositeColour(t, 200, 50), 0xff376407u);
}

TEST(CubicInterpolation, KeepsFlatPicturesFlatAndPassesThroughSamples) {
    // The weights sum to one at any fraction, so a uniform picture stays uniform.
    for (double t : {0.0, 0.25, 0.5, 0.9}) {
        EXPECT_EQ(cubicSample({77, 77, 77, 77}, t), 77) << t;
        const auto w = cubicWeights(t);
        EXPECT_NEAR(w[0] + w[1] + w[2] + w[3], 1.0, 1e-12);
    }
    // At t = 0 the result is the sample itself; overshoot is held to 0..255.
    EXPECT_EQ(cubicSample({0, 200, 10, 0}, 0.0), 200);
    EXPECT_EQ(cubicSample({0, 0, 255, 255}, 0.5), 128);
    EXPECT_EQ(cubicSample({255, 0, 0, 255}, 0.5), 0);
    EXPECT_EQ(cubicSample({0, 255, 255, 0}, 0.5), 255);

    std::vector<std::uint8_t> row(100, 90);
    std::vector<std::uint8_t> out(400);
    cubicResampleRow(row, 0, 0.25, out);
    for (std::uint8_t v : out)
        EXPECT_EQ(v, 90);
    // A ramp is followed between its samples.
    for (int i = 0; i < 100; ++i)
        row[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(2 * i);
    cubicResampleRow(row, 0, 0.5, out);
    EXPECT_EQ(out[20], 20);
    EXPECT_EQ(out[21], 21);
}

TEST(PolarElementsForm, RangesDefaultsAndEpochText) {
    PolarPicture picture(kNoaa);
    const ElementValues defaults = elementValuesOf(picture);
    EXPECT_DOUBLE_EQ(defaults[0], 95001.0);
    EXPECT_DOUBLE_EQ(defaults[1], 98.0);
    EXPECT_DOUBLE_EQ(defaults[6], 14.0);
    EXPECT_FALSE(firstFieldOutOfRange(defaults));

    const struct {
        ElementField field;
        double value;
        bool ok;
    } cases[] = {
        {ElementField::Epoch, 0.5, false},         {ElementField::Epoch, 99367, true},
        {ElementField::Inclination, 180.5, false}, {ElementField::Eccentricity, 1.0, true},
        {ElementField::MeanMotion, 20.01, false},  {ElementField::Decay, -1.0, true},
        {ElementField::Decay, 1.5, false},
    };
    for (const auto& c : cases) {
        ElementValues v = defaults;
        v[static_cast<std::size_t>(c.field)] = c.value;
        EXPECT_EQ(!firstFieldOutOfRange(v).has_value(), c.ok) << c.value;
    }
    ElementValues nan = defaults;
    nan[3] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(firstFieldOutOfRange(nan), ElementField::Eccentricity);

    ElementValues v = defaults;
    v[0] = 24123.5;
    const PolarElements e = elementsFrom(v);
    EXPECT_EQ(e.epochYear, 24);
    EXPECT_DOUBLE_EQ(e.epochDay, 123.5);
    picture.setElements(e);
    EXPECT_DOUBLE_EQ(elementValuesOf(picture)[0], 24123.5);

    EXPECT_EQ(epochDateText(95001.0), "01/01/1995 00:00:00.00");
    EXPECT_EQ(epochDateText(24060.75), "29/02/2024 18:00:00.00");
    EXPECT_EQ(epochDateText(23366.0), "");
}
