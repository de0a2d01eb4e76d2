// Reads back every shipped data file as the programs will, and checks that it
// holds what a person who knows a world map would expect.

#include "boundary_map.h"
#include "data_files.h"
#include "orl_mask.h"
#include "outline_map.h"
#include "palette_file.h"

#include "apt_ir_model.h"
#include "earth_raster.h"
#include "meteosat_ir_scale.h"
#include "platform/byte_io.h"
#include "sat_view.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdio>
#include <set>
#include <sstream>

using namespace mapgen;
using satviews::GeoFamily;

namespace {

// Reads and decodes one overlay mask. An empty file or a wrong bit count is recorded as a failure,
// but the mask is still returned so the loop over the masks can go on.
OrlMask loadMask(const std::string& name) {
    const auto runs = test::readData(QString::fromStdString(name));
    EXPECT_FALSE(runs.empty()) << name;
    const auto decoded = OrlMask::decode(runs);
    EXPECT_EQ(decoded.bitsDescribed, kMaskBits) << name;
    return decoded.mask;
}

// Rounds the projected position to the nearest mask pixel before it reads that pixel.
bool landAt(const OrlMask& mask, const satviews::PictureProjection& view, satviews::LatLon place) {
    const auto p = view.toPicture(place);
    EXPECT_TRUE(p);
    return mask.at(static_cast<int>(std::lround(p->column)), static_cast<int>(std::lround(p->row)));
}

TEST(ProductData, EveryMaskDecodesToExactlyThePictureAndOnlyTheEarthHoldsLand) {
    for (const auto& view : satviews::sectorViews()) {
        const auto mask = loadMask(view.overlayFile);
        // The share is taken over the whole mask, kMaskBits bits, space included.
        const double share = static_cast<double>(mask.landCount()) / kMaskBits;
        // The south-west quadrant from 135 W is nearly all Pacific.
        EXPECT_GT(share, 0.003) << view.overlayFile;
        EXPECT_LT(share, 0.75) << view.overlayFile;
        // Samples every 7th line and every 3rd column. Any land found must lie in a column the
        // projection holds and must map back to a place on the Earth.
        for (int line = 0; line < kMaskHeight; line += 7) {
            for (int column = 0; column < kMaskWidth; column += 3) {
                if (!mask.at(column, line))
                    continue;
                EXPECT_TRUE(view.projection.holdsColumn(column)) << view.overlayFile;
                EXPECT_TRUE(view.projection.fromPicture({double(column), double(line)}))
                    << view.overlayFile << " " << column << "," << line;
            }
        }
    }
}

TEST(ProductData, MasksShowLandAndSeaWhereTheyAre) {
    struct Case {
        const char* mask;
        satviews::LatLon place;
        bool land;
    };
    const Case cases[] = {
        {"D2X.ORL", {48.9, 2.35}, true},                                           // Paris
        {"D2X.ORL", {45.0, -5.0}, false},                                          // Bay of Biscay
        {"D2X.ORL", {43.0, 5.0}, false},                                           // Gulf of Lion
        {"D2X.ORL", {60.0, 15.0}, true},                                           // Sweden
        {"DTOTX.ORL", {0.0, 20.0}, true},                                          // Congo basin
        {"DTOTX.ORL", {0.0, 0.0}, false},                                          // Gulf of Guinea
        {"DTOTX.ORL", {-1.0, 33.0}, false},                                        // Lake Victoria
        {"C02X.ORL", {52.5, -1.5}, true},                                          // the Midlands
        {"C02X.ORL", {53.5, -5.0}, false},                                         // Irish Sea
        {"C03X.ORL", {42.0, 13.0}, true},                                          // Italy
        {"C03X.ORL", {43.0, 15.0}, false},                                         // Adriatic
        {"GOES8_US.ORL", {39.0, -98.0}, true},                                     // Kansas
        {"GOES8_US.ORL", {26.0, -90.0}, false},                                    // Gulf of Mexico
        {"GOES8_US.ORL", {44.5, -87.0}, false},                                    // Lake Michigan
        {"GOES10FD.ORL", {40.0, -120.0}, true}, {"GMSA.ORL", {36.0, 138.0}, true}, // Honshu
        {"GMSD.ORL", {-25.0, 145.0}, true},                                        // Queensland
        {"GMSD.ORL", {-20.0, 160.0}, false},                                       // Coral Sea
        {"LRX.ORL", {22.0, 79.0}, true},                                           // India
        {"LRX.ORL", {15.0, 65.0}, false},                                          // Arabian Sea
    };
    for (const auto& c : cases) {
        // Each case looks up the view through the overlay file name, so a mask with no view fails
        // at once.
        const auto view = satviews::projectionForOverlay(c.mask);
        ASSERT_TRUE(view) << c.mask;
        const auto mask = loadMask(c.mask);
        EXPECT_EQ(landAt(mask, *view, c.place), c.land)
            << c.mask << " " << c.place.latDeg << "," << c.place.lonEastDeg;
    }
}

TEST(ProductData, OutlineMapHoldsAboutOneHundredThousandPointsInThreeDetails) {
    const auto lines = decodeOutlineMap(test::readData(QStringLiteral("MAPDATA.MAP")));
    ASSERT_TRUE(lines);
    std::size_t points = 0;
    // drawn[d] counts the points drawn at detail d, with the first and last point of each line
    // always drawn.
    std::array<std::size_t, 3> drawn{};
    std::set<int> types;
    for (const auto& line : *lines) {
        ASSERT_GE(line.points.size(), 2u);
        types.insert(line.type);
        points += line.points.size();
        for (std::size_t i = 0; i < line.points.size(); ++i) {
            const auto& p = line.points[i];
            EXPECT_LE(std::abs(p.latMinutes), 90 * 60);
            EXPECT_LE(std::abs(p.lonMinutes), 180 * 60);
            // The end points carry line types rather than detail levels (the last one holds the
            // next line's type), so their levels are not range-checked.
            const bool end = i == 0 || i + 1 == line.points.size();
            if (!end) {
                EXPECT_GE(p.level, kLowestLevel);
                EXPECT_LE(p.level, kHighestLevel);
            }
            for (int detail = 0; detail < 3; ++detail)
                drawn[detail] += (end || drawnAtDetail(p.level, detail)) ? 1 : 0;
        }
    }
    EXPECT_GT(points, 90000u);
    EXPECT_LT(points, 110000u);
    // The finest detail must draw every point. Each coarser detail must draw under 70% of the
    // next: with 100000 points, detail 1 stays under 70000 points and detail 0 under 0.7 times
    // whatever detail 1 drew.
    EXPECT_EQ(drawn[2], points);
    EXPECT_LT(drawn[1], drawn[2] * 7 / 10);
    EXPECT_LT(drawn[0], drawn[1] * 7 / 10);
    EXPECT_TRUE(types.count(kCoastlineType));
    EXPECT_TRUE(types.count(kLakeShoreType));
    EXPECT_TRUE(types.count(kBorderType));
}

TEST(ProductData, BoundaryMapFitsTheTableAndTheDisc) {
    const auto bytes = test::readData(QStringLiteral("METEOSAT.MAP"));
    // Each record is eight bytes, four values; the length must be a whole number of records, and
    // decoding must keep all of them.
    ASSERT_EQ(bytes.size() % 8, 0u);
    const auto segments = decodeBoundaryMap(bytes);
    EXPECT_EQ(segments.size(), bytes.size() / 8);
    EXPECT_LE(segments.size(), static_cast<std::size_t>(kMaxBoundarySegments));
    EXPECT_GT(segments.size(), 2000u);
    for (const auto& s : segments) {
        for (int v : {s.xa, s.ya, s.xb, s.yb})
            EXPECT_LE(std::abs(v), 6400);
    }
}

TEST(ProductData, OverlayPalettesTellSeaFromLand) {
    for (const char* name : {"over_ir.plt", "over_vis.plt"}) {
        const auto p = decodePalette(test::readData(QString::fromLatin1(name)));
        ASSERT_TRUE(p) << name;
        // A clear-sky value: blue over sea, green or brown over land; the brightest
        // values white over both.
        const auto& sea = (*p)[30];
        // Entries 0..127 serve sea and 128..255 serve land, so 30 and 158 are the same clear-sky
        // value over sea and over land.
        const auto& land = (*p)[128 + 30];
        EXPECT_GT(sea.blue, sea.green) << name;
        EXPECT_GT(land.green, land.blue) << name;
        EXPECT_EQ((*p)[127].red, 255) << name;
        EXPECT_EQ((*p)[255].red, 255) << name;
        // Entry 128, where the land half begins, must be marked as a transition.
        EXPECT_TRUE((*p)[128].transition) << name;
    }
    for (const char* name : {"grey.plt", "rainbow.plt", "cloudtop.plt"})
        EXPECT_TRUE(decodePalette(test::readData(QString::fromLatin1(name)))) << name;
}

TEST(ProductData, CalibrationFilesMatchTheModels) {
    const auto trx = test::readData(QStringLiteral("HALVEX.TRX"));
    // 1600 bytes is 200 little-endian doubles.
    ASSERT_EQ(trx.size(), 1600u);
    platform::ByteReader r(trx);
    const auto table = satviews::meteosatCalibrationTable();
    double previous = 0.0;
    for (int k = 0; k < 200; ++k) {
        const double v = r.readF64le();
        EXPECT_DOUBLE_EQ(v, table[k]);
        // Starting from 0, this requires a strictly rising table whose first value is positive.
        EXPECT_GT(v, previous);
        previous = v;
    }
    for (int group : {0, 1}) {
        // Reads whitespace-separated integers until the first token that is not a number, and
        // stops there without reporting it.
        const auto readInts = [](const QString& name) {
            std::vector<int> values;
            const auto bytes = test::readData(name);
            std::istringstream in(std::string(bytes.begin(), bytes.end()));
            int v = 0;
            while (in >> v)
                values.push_back(v);
            return values;
        };
        const auto temps = readInts(QStringLiteral("TEMP%1.NUM").arg(group));
        const auto pos = readInts(QStringLiteral("POS%1.NUM").arg(group));
        const auto wantTemps = satviews::apt::temperatureTable(group);
        const auto wantPos = satviews::apt::positionTable(group);
        EXPECT_EQ(temps, std::vector<int>(wantTemps.begin(), wantTemps.end()));
        EXPECT_EQ(pos, std::vector<int>(wantPos.begin(), wantPos.end()));
    }
}

TEST(ProductData, PlaceListHoldsRealPlacesOfEveryArea) {
    const auto lines = test::readLines(QStringLiteral("LOCLIST.TXT"));
    EXPECT_LE(lines.size(), 200u);
    EXPECT_GT(lines.size(), 150u);
    std::set<std::string> areas;
    bool london = false;
    for (const auto& line : lines) {
        EXPECT_LE(line.size(), 78u);
        char area[80] = {};
        char name[80] = {};
        double lat = 0.0;
        double lonWest = 0.0;
        // %79s leaves room for the terminator in the 80-byte buffers. Since %s stops at
        // whitespace, names with spaces must be written with underscores, such as New_York.
        ASSERT_EQ(std::sscanf(line.c_str(), "%79s %79s %lf %lf", area, name, &lat, &lonWest), 4)
            << line;
        EXPECT_LE(std::abs(lat), 90.0);
        EXPECT_LE(std::abs(lonWest), 180.0);
        areas.insert(area);
        if (std::string(name) == "London") {
            london = true;
            EXPECT_NEAR(lat, 51.5, 0.1);
            // Longitude is stored positive to the west, so London sits at about 0.12 and New York
            // at about 74.
            EXPECT_NEAR(lonWest, 0.12, 0.1);
        }
        if (std::string(name) == "New_York") {
            EXPECT_NEAR(lonWest, 74.0, 0.1); // west positive
        }
    }
    EXPECT_TRUE(london);
    for (const char* a : {"UK", "USC", "Eur"})
        EXPECT_TRUE(areas.count(a)) << a;
}

TEST(ProductData, ListsAreReadableByTheirReaders) {
    const auto urls = test::readLines(QStringLiteral("URLLIST.TXT"));
    ASSERT_FALSE(urls.empty());
    for (const auto& url : urls) {
        // With the terminator counted, a line must be 4 to 77 characters long.
        EXPECT_GT(url.size() + 1, 4u);
        EXPECT_LE(url.size() + 1, 78u);
        // A folder a file name is appended to, or a whole feed address (a query)
        // offered as it stands.
        EXPECT_TRUE(url.back() == '/' || url.find('?') != std::string::npos) << url;
    }
    struct List {
        const char* file;
        GeoFamily family;
    };
    for (const auto& list : {List{"METEOSAT.IMG", GeoFamily::Meteosat},
                             List{"GOES.IMG", GeoFamily::Goes}, List{"GMS.IMG", GeoFamily::Gms}}) {
        const auto names = test::readLines(QString::fromLatin1(list.file));
        ASSERT_GT(names.size(), 5u) << list.file;
        int withView = 0;
        for (const auto& name : names) {
            EXPECT_LE(name.size(), 12u);
            withView += satviews::projectionForPicture(list.family, name) ? 1 : 0;
        }
        // Every name but a product without a view (CTH) or the headerless GOES.
        EXPECT_GE(withView + 1, static_cast<int>(names.size())) << list.file;
    }
    const auto levels = test::readLines(QStringLiteral("LEVELS.TXT"));
    // LEVELS.TXT is read as pairs of lines; the second line of each pair must be a positive
    // integer, and std::stoi throws if it is not a number.
    ASSERT_EQ(levels.size() % 2, 0u);
    for (std::size_t i = 1; i < levels.size(); i += 2)
        EXPECT_GT(std::stoi(levels[i]), 0);
}

struct Bitmap {
    int width = 0;
    int height = 0;
    int bits = 0;
    std::vector<std::uint8_t> bytes;
    std::uint32_t pixelOffset = 0;
};

// Reads the BMP file header and the start of the info header: 'BM', a file size that must equal
// the bytes read, the pixel offset, width, height and bits per pixel. The skipped fields are the
// reserved bytes, the info header size and the plane count.
Bitmap readBitmap(const QString& name) {
    Bitmap bmp;
    bmp.bytes = test::readData(name);
    platform::ByteReader r(bmp.bytes);
    EXPECT_EQ(r.readU8(), 'B');
    EXPECT_EQ(r.readU8(), 'M');
    EXPECT_EQ(r.readU32le(), bmp.bytes.size());
    r.skip(4);
    bmp.pixelOffset = r.readU32le();
    r.skip(4);
    bmp.width = r.readI32le();
    bmp.height = r.readI32le();
    r.skip(2);
    bmp.bits = r.readU16le();
    EXPECT_TRUE(r.ok());
    return bmp;
}

// Colour index of a 4-bit bitmap pixel, y from the top.
int nibble(const Bitmap& bmp, int x, int y) {
    // Two 4-bit pixels fit in each byte, and each row is padded to a multiple of 4 bytes: width
    // 634 gives 317 bytes, padded to 320.
    const int rowBytes = ((bmp.width + 1) / 2 + 3) & ~3;
    // Rows are stored bottom-up, so line y counted from the top is stored row height - 1 - y.
    const std::uint8_t b =
        bmp.bytes[bmp.pixelOffset + static_cast<std::size_t>(bmp.height - 1 - y) * rowBytes +
                  x / 2];
    // The even pixel of each pair is in the high nibble.
    return x % 2 == 0 ? b >> 4 : b & 15;
}

TEST(ProductData, TrackingMapsAreWorldMapsInSixteenColours) {
    const auto normal = readBitmap(QStringLiteral("TRACKMAP.BMP"));
    const auto alternate = readBitmap(QStringLiteral("TRACKALT.BMP"));
    for (const auto* bmp : {&normal, &alternate}) {
        EXPECT_EQ(bmp->width, 634);
        EXPECT_EQ(bmp->height, 484);
        EXPECT_EQ(bmp->bits, 4);
        for (int x = 0; x < 634; x += 17)
            EXPECT_EQ(nibble(*bmp, x, 420), 15); // white summary area
    }
    constexpr int kNavy = 4;
    // 317 columns per 180 degrees with 0 degrees at column 317, and two rows per degree with the
    // equator at row 180: px(-30) is 264 and py(30) is 120.
    const auto px = [](double lonEast) { return static_cast<int>(317 + lonEast * 317 / 180); };
    const auto py = [](double lat) { return static_cast<int>(180 - 2 * lat); };
    EXPECT_EQ(nibble(normal, px(0.0), py(0.0)), kNavy);    // Gulf of Guinea
    EXPECT_EQ(nibble(normal, px(-30.0), py(30.0)), kNavy); // Atlantic
    EXPECT_EQ(nibble(normal, px(-160.0), py(0.0)), kNavy); // Pacific
    for (const auto& land :
         {std::pair{20.0, 10.0}, {100.0, 60.0}, {-100.0, 40.0}, {135.0, -25.0}}) {
        const int c = nibble(normal, px(land.first), py(land.second));
        EXPECT_TRUE(c == 2 || c == 3 || c == 5 || c == 6 || c == 7) << land.first << " " << c;
    }
    // The alternate map puts 0 degrees at column 47.
    for (int y = 0; y < 360; y += 11)
        for (int x = 0; x < 634; x += 13)
            EXPECT_EQ(nibble(alternate, x, y), nibble(normal, (x + 270) % 634, y));
}

TEST(ProductData, StartUpPictureIsABitmap) {
    const auto bmp = readBitmap(QStringLiteral("HALVEX.SPB"));
    EXPECT_GT(bmp.width, 200);
    EXPECT_GT(bmp.height, 150);
    // Only the header is checked, not the picture itself.
    EXPECT_EQ(bmp.bits, 8);
}

TEST(ProductData, EarthRasterKnowsSurfacesAndClimates) {
    const auto earth = satviews::EarthRaster::load(test::dataPath(QStringLiteral("EARTH.RAS")));
    ASSERT_TRUE(earth);
    using satviews::Surface;
    EXPECT_EQ(earth->surface({23.0, 10.0}), Surface::Land); // Sahara
    EXPECT_EQ(earth->surface({0.0, -140.0}), Surface::Sea); // Pacific
    EXPECT_EQ(earth->surface({-80.0, 0.0}), Surface::Ice);  // Antarctica
    EXPECT_EQ(earth->surface({72.0, -40.0}), Surface::Ice); // Greenland
    EXPECT_EQ(earth->surface({42.0, 50.5}), Surface::Lake); // Caspian
    // The second argument of surfaceTemperatureK changes between cases, so each check holds only
    // for the value it is given.
    EXPECT_GT(earth->surfaceTemperatureK({23.0, 10.0}, 196), 300.0);
    EXPECT_LT(earth->surfaceTemperatureK({62.0, 130.0}, 15), 250.0);
    EXPECT_NEAR(earth->surfaceTemperatureK({0.0, -140.0}, 100), 300.0, 2.5);
    EXPECT_NEAR(earth->surfaceTemperatureK({51.5, -0.1}, 196), 290.0, 5.0);
    EXPECT_LT(earth->surfaceTemperatureK({-80.0, 0.0}, 196), 240.0);
}

} // namespace
