// Tracking-window pictures: marks at their pixels, ground tracks across the map
// edges and over clock jumps, rise and set beeps, the summary's rows, the
// screen and printer outputs, and the C export's two kinds of surface.

#include "skorval.h"
#include "skorval/day_number.h"
#include "skorval/ui/system_beep.h"
#include "skorval/ui/track_renderer.h"
#include "test_support.h"

#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

namespace skorval::test {
namespace {

const QRgb kTrack = qRgb(212, 42, 42);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kSea = qRgb(0, 0, 128);

int countPixels(const QImage& image, QRgb colour, QRect area) {
    area &= image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

class TrackRendering : public ::testing::Test {
protected:
    void SetUp() override {
        m_station.writeTrackSat({geostationaryAt(0.0, 24.5), noaa19()});
        m_library = m_station.openLibrary(m_time);
        m_renderer = std::make_unique<TrackRenderer>(*m_library);
        setBeepFunction([this] { ++m_beeps; });
    }
    void TearDown() override { setBeepFunction({}); }

    bool compose(int window, std::uint32_t flags, std::int64_t time, int satellite) {
        const int columns[6] = {satellite, -1, -1, -1, -1, -1};
        return m_renderer->compose(window, flags, time, columns);
    }

    const std::int64_t m_time = utcTime(2021, 1, 24, 12, 0, 0); // the elements' epoch
    TestStation m_station;
    std::unique_ptr<OrbitLibrary> m_library;
    std::unique_ptr<TrackRenderer> m_renderer;
    int m_beeps = 0;
    static constexpr int kGeo = 1;
    static constexpr int kNoaa = 2;
};

TEST_F(TrackRendering, MarkSitsOnTheSubSatellitePoint) {
    for (const bool alternate : {false, true}) {
        const int window = m_renderer->openWindow(alternate ? SKORVAL_ALTERNATE_MAP : 0);
        ASSERT_GE(window, 0);
        ASSERT_TRUE(compose(window, 0, m_time, kGeo));
        const SatState geo = m_library->state(kGeo);
        ASSERT_NEAR(geo.latitudeDeg, 0.0, 0.2);
        ASSERT_NEAR(geo.longitudeDeg, 0.0, 0.2);
        const MapPoint expected{alternate ? 47 : 317, 180};
        EXPECT_EQ(mapPoint(geo.longitudeDeg, geo.latitudeDeg, alternate), expected);
        // The "+" is the only white near the point (the map here is plain sea).
        const QImage& canvas = m_renderer->canvas();
        int left = 1000, right = -1, top = 1000, bottom = -1;
        for (int y = expected.y - 12; y <= expected.y + 12; ++y)
            for (int x = expected.x - 12; x <= expected.x + 12; ++x)
                if (canvas.pixel(x, y) == kWhite) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, left) << "no mark drawn";
        EXPECT_NEAR((left + right) / 2.0, expected.x, 2.5) << alternate;
        EXPECT_NEAR((top + bottom) / 2.0, expected.y, 2.5) << alternate;
        // The user-location cross is on the map copy, 11 pixels each way.
        const MapPoint user = mapPoint(m_library->observer().westLongitudeDeg,
                                       m_library->observer().latitudeDeg, alternate);
        const QImage* map = m_renderer->windowMap(window);
        EXPECT_EQ(map->pixel(user.x - 5, user.y - 5), kWhite);
        EXPECT_EQ(map->pixel(user.x + 5, user.y - 5), kWhite);
        EXPECT_EQ(map->pixel(user.x, user.y), kWhite);
        EXPECT_EQ(countPixels(*map, kWhite, QRect(user.x - 6, user.y - 6, 13, 13)), 21);
        m_renderer->closeWindow(window);
    }
}

TEST_F(TrackRendering, GroundTrackCrossesTheEdgesAndSkipsClockJumps) {
    const int window = m_renderer->openWindow(SKORVAL_SHOW_GROUND_TRACK);
    for (std::int64_t t = m_time; t <= m_time + 110 * 60; t += 60)
        compose(window, SKORVAL_SHOW_GROUND_TRACK, t, kNoaa);
    const QImage* map = m_renderer->windowMap(window);
    EXPECT_GT(countPixels(*map, kTrack, map->rect()), 500);
    // Each crossing of 180° leaves the map at one edge and enters at the other at
    // the same height.
    int crossings = 0;
    for (int y = 0; y < kWorldHeight; ++y)
        crossings += map->pixel(0, y) == kTrack && map->pixel(kRightEdgeColumn, y) == kTrack;
    EXPECT_GE(crossings, 1);

    // A step of 121 s draws nothing, also when the same time is drawn again.
    m_renderer->reloadMap(window, SKORVAL_SHOW_GROUND_TRACK);
    compose(window, SKORVAL_SHOW_GROUND_TRACK, m_time, kNoaa);
    compose(window, SKORVAL_SHOW_GROUND_TRACK, m_time + 121, kNoaa);
    compose(window, SKORVAL_SHOW_GROUND_TRACK, m_time + 121, kNoaa);
    EXPECT_EQ(countPixels(*map, kTrack, map->rect()), 0);
    compose(window, SKORVAL_SHOW_GROUND_TRACK, m_time + 241, kNoaa);
    const int after = countPixels(*map, kTrack, map->rect());
    EXPECT_GT(after, 3);
    // Slip mode paints no track either.
    m_library->setSlip(true);
    compose(window, SKORVAL_SHOW_GROUND_TRACK, m_time + 301, kNoaa);
    EXPECT_EQ(countPixels(*map, kTrack, map->rect()), after);
    m_library->setSlip(false);
    // Without the track flag the map keeps its track but grows none.
    compose(window, 0, m_time + 361, kNoaa);
    EXPECT_EQ(countPixels(*map, kTrack, map->rect()), after);
}

TEST_F(TrackRendering, BeepsTwiceOnRiseAndOnceOnSet) {
    // A good pass, and the next one after it.
    PassInfo pass = m_library->nextPass(kNoaa, m_time, 0.0, false);
    while (pass.maxElevationDeg < 5.0)
        pass = m_library->nextPass(kNoaa, pass.setTime + 60, 0.0, false);
    PassInfo next = m_library->nextPass(kNoaa, pass.setTime + 60, 0.0, false);
    ASSERT_LT(next.riseTime - pass.setTime, 86400);

    const int window = m_renderer->openWindow(0);
    compose(window, SKORVAL_BEEP, pass.riseTime + 60, kNoaa); // up at the first look
    EXPECT_EQ(m_beeps, 0);
    compose(window, SKORVAL_BEEP, pass.setTime + 60, kNoaa);
    EXPECT_EQ(m_beeps, 1);
    compose(window, SKORVAL_BEEP, next.riseTime - 60, kNoaa);
    EXPECT_EQ(m_beeps, 1);
    compose(window, SKORVAL_BEEP, next.riseTime + 60, kNoaa);
    EXPECT_EQ(m_beeps, 3);
    // Beeps off: the change is followed but not rung; a reload forgets it.
    compose(window, 0, next.setTime + 60, kNoaa);
    EXPECT_EQ(m_beeps, 3);
    m_renderer->reloadMap(window, 0);
    compose(window, SKORVAL_BEEP, next.setTime + 120, kNoaa);
    EXPECT_EQ(m_beeps, 3);
}

TEST_F(TrackRendering, AllSummaryRowsFitTheirHeight) {
    const std::uint32_t flags = 0x1f00;
    const int height = SkorvalGetWindowHeight(flags);
    ASSERT_EQ(height, 482);
    const int window = m_renderer->openWindow(flags);
    QImage image(kMapWidth, height, QImage::Format_RGB32);
    image.fill(Qt::green);
    QPainter painter(&image);
    const int columns[6] = {kNoaa, kGeo, 0, -1, -1, -1};
    m_renderer->draw(window, flags, painter, m_time, columns, image.rect());
    painter.end();
    const QRgb black = qRgb(0, 0, 0);
    // "Max :", the last label row, lies on the picture.
    EXPECT_GT(countPixels(image, black, QRect(0, 465, 40, 15)), 10);
    EXPECT_EQ(countPixels(image, qRgb(0, 255, 0), image.rect()), 0);
    // Satellite names in their colour over the columns.
    EXPECT_GT(countPixels(image, qRgb(171, 0, 0), QRect(48, 360, 64, 15)), 10);
    EXPECT_GT(countPixels(image, qRgb(171, 0, 0), QRect(192, 360, 64, 15)), 10);
}

TEST_F(TrackRendering, ScreenIsCentredAndPrinterScaled) {
    const int window = m_renderer->openWindow(0);
    const int columns[6] = {kNoaa, -1, -1, -1, -1, -1};
    QImage screen(800, 600, QImage::Format_RGB32);
    screen.fill(Qt::green);
    {
        QPainter painter(&screen);
        m_renderer->draw(window, 0, painter, m_time, columns, screen.rect());
    }
    EXPECT_EQ(screen.pixel(83, 58), kSea);
    EXPECT_EQ(screen.pixel(82, 58), qRgb(0, 255, 0));
    EXPECT_EQ(screen.pixel(83, 57), qRgb(0, 255, 0));
    EXPECT_EQ(screen.pixel(83 + 633, 58 + 483), kWhite);
    EXPECT_EQ(screen.pixel(83 + 634, 58 + 483), qRgb(0, 255, 0));

    // A page twice the picture's width and much taller: scaled ×2 at the corner.
    QImage page(1268, 2000, QImage::Format_RGB32);
    page.fill(Qt::green);
    {
        QPainter painter(&page);
        m_renderer->draw(window, SKORVAL_PRINTER, painter, m_time, columns,
                         QRect(0, 0, 1268, 2000));
    }
    EXPECT_EQ(page.pixel(0, 0), kSea);
    EXPECT_EQ(page.pixel(1267, 967), kWhite);
    EXPECT_EQ(page.pixel(1267, 968), qRgb(0, 255, 0));
    // The date and time printed in the summary's right part.
    EXPECT_GT(countPixels(page, qRgb(0, 0, 0), QRect(984, 810, 276, 60)), 20);
}

TEST_F(TrackRendering, ProductMapsLoad) {
    for (const char* name : {"TRACKMAP.BMP", "TRACKALT.BMP"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(KELMORTH_SOURCE_DATA_DIR "/") + name,
                                QString::fromStdString(m_station.filePath(name))));
    for (const bool alternate : {false, true}) {
        const QImage map = TrackRenderer::loadMap(alternate);
        ASSERT_EQ(map.size(), QSize(kMapWidth, kMapHeight));
        EXPECT_EQ(map.pixel(317, 180), kSea); // the Gulf of Guinea, or the Pacific
        EXPECT_EQ(map.pixel(100, 420), kWhite);
    }
}

TEST(TrackExports, DrawIntoPainterAndPixelBuffer) {
    const int window = SkorvalInitializeWindow(0);
    ASSERT_GE(window, 0);
    const int columns[6] = {0, -1, -1, -1, -1, -1}; // the Sun
    QImage image(kMapWidth, 452, QImage::Format_RGB32);
    image.fill(Qt::green);
    SkorvalSurface buffer{nullptr, image.bits(), image.width(), image.height(),
                          static_cast<int32_t>(image.bytesPerLine())};
    const SkorvalRect rect{0, 0, kMapWidth, 452};
    SkorvalDrawTrackWindow(window, 0, &buffer, 1611489600, columns, &rect);
    EXPECT_EQ(image.pixel(0, 0), kSea);
    EXPECT_EQ(image.pixel(633, 451), kWhite);

    QImage other(kMapWidth, 452, QImage::Format_ARGB32);
    other.fill(Qt::green);
    QPainter painter(&other);
    painter.setPen(Qt::blue);
    SkorvalSurface surface{&painter, nullptr, 0, 0, 0};
    SkorvalDrawTrackWindow(window, 0, &surface, 1611489660, columns, &rect);
    EXPECT_EQ(painter.pen().color(), QColor(Qt::blue)); // the host's painter unchanged
    painter.end();
    EXPECT_EQ(other.pixel(0, 0), qRgb(0, 0, 128));
    // A buffer too small for its width is refused rather than overrun.
    SkorvalSurface bad{nullptr, image.bits(), 634, 452, 100};
    SkorvalDrawTrackWindow(window, 0, &bad, 1611489720, columns, &rect);
    EXPECT_EQ(SkorvalCloseWindow(window), window);
}

} // namespace
} // namespace skorval::test
