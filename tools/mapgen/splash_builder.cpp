/*
 * Renders the start-up picture: a sunlit Earth disc as seen from a spin-stabilised geostationary
 * view at 0°, with text beside it. renderSplash asks the projection for the ground under each
 * pixel and colours it from the Earth raster. encodeSplash turns any picture into an 8-bit BMP by
 * mapping each pixel to the nearest of 256 fixed colours.
 */
#include "splash_builder.h"

#include "geo_projection.h"
#include "platform/bmp_writer.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mapgen {

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 320;
constexpr double kDiscRadius = 140.0;
constexpr double kCentreX = 165.0;
constexpr double kCentreY = 160.0;
constexpr int kMidsummerDay = 172;

// Sea and lake share one blue and ice is near white; only land goes on to the blend of temperature
// and latitude.
QRgb surfaceColour(const satviews::EarthRaster& earth, satviews::LatLon ground) {
    const auto surface = earth.surface(ground);
    switch (surface) {
    case satviews::Surface::Sea:
    case satviews::Surface::Lake:
        return qRgb(12, 45, 125);
    case satviews::Surface::Ice:
        return qRgb(235, 240, 245);
    case satviews::Surface::Land:
        break;
    }
    // Hot subtropical land shades into desert, the rest is vegetation, duller
    // towards the tundra.
    const double kelvin = earth.surfaceTemperatureK(ground, kMidsummerDay);
    const double a = std::abs(ground.latDeg);
    // band is 0 below 10° and above 37° latitude, and 1 from 20° to 30°. desert also needs a
    // day-172 temperature above 296 K and is full at 300 K.
    const double band =
        std::clamp((a - 10.0) / 10.0, 0.0, 1.0) * std::clamp((37.0 - a) / 7.0, 0.0, 1.0);
    const double desert = band * std::clamp((kelvin - 296.0) / 4.0, 0.0, 1.0);
    const double tundra = std::clamp((a - 50.0) / 15.0, 0.0, 1.0);
    // Example at 25° and 300 K: band and desert are 1 and tundra 0, giving (196, 165, 110). At 60°
    // with no desert, tundra is 2/3, giving about (81, 121, 70) after truncation.
    const double r = 55 + 40 * tundra + (196 - 55) * desert;
    const double g = 125 - 5 * tundra + (165 - 125) * desert;
    const double b = 50 + 30 * tundra + (110 - 50) * desert;
    return qRgb(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b));
}

} // namespace

QImage renderSplash(const satviews::EarthRaster& earth) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 0));
    const satviews::GeoProjection meteosat(0.0, satviews::ScanKind::SpinStabilised);
    // kDiscRadius pixels span kMapUnitsAtLimb map units, so the disc has a radius of 140 pixels
    // around (165, 160).
    const double unitsPerPixel = satviews::kMapUnitsAtLimb / kDiscRadius;
    // Sunlight from the upper left, as in a morning picture.
    const double sun[3] = {0.75, -0.45, 0.48};
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Offsets from the disc centre scaled to map units; pixels with no ground under them
            // keep the black fill.
            const satviews::MapPoint map{(kCentreX - x) * unitsPerPixel,
                                         (kCentreY - y) * unitsPerPixel};
            const auto ground = meteosat.fromMap(map);
            if (!ground)
                continue;
            const double lat = ground->latDeg * std::numbers::pi / 180.0;
            const double lon = ground->lonEastDeg * std::numbers::pi / 180.0;
            const double n[3] = {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon),
                                 std::sin(lat)};
            // Shading from the sun direction plus an ambient term: a point facing (1, 0, 0) gets
            // 0.25 + 0.9 × 0.75 = 0.925. The clamp keeps the dark side at 0.2 and lets the lit
            // side exceed 1, with each channel capped at 255 below.
            const double light =
                std::clamp(0.25 + 0.9 * (n[0] * sun[0] + n[1] * sun[1] + n[2] * sun[2]), 0.2, 1.1);
            const QRgb c = surfaceColour(earth, *ground);
            image.setPixel(x, y,
                           qRgb(std::min(255, static_cast<int>(qRed(c) * light)),
                                std::min(255, static_cast<int>(qGreen(c) * light)),
                                std::min(255, static_cast<int>(qBlue(c) * light))));
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(110, 160, 255), 2.0));
    // A limb ring drawn one pixel outside the disc, with its vertical radius scaled by the factor
    // shown.
    painter.drawEllipse(QPointF(kCentreX, kCentreY), kDiscRadius + 1.0, kDiscRadius * 0.9967 + 1.0);

    painter.setPen(QColor(255, 255, 255));
    QFont title(QStringLiteral("DejaVu Sans"), 1);
    title.setPixelSize(30);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRectF(318, 90, 160, 40), Qt::AlignLeft, QStringLiteral("Kelmorth"));
    painter.drawText(QRectF(318, 126, 160, 40), Qt::AlignLeft, QStringLiteral("Halvex"));
    QFont small(QStringLiteral("DejaVu Sans"), 1);
    small.setPixelSize(12);
    painter.setFont(small);
    painter.setPen(QColor(190, 210, 255));
    painter.drawText(QRectF(318, 176, 160, 40), Qt::AlignLeft | Qt::TextWordWrap,
                     QStringLiteral("Weather satellite\nground station"));
    painter.setPen(QColor(160, 160, 160));
    painter.drawText(QRectF(318, 280, 160, 20), Qt::AlignLeft,
                     QStringLiteral("Version %1").arg(QStringLiteral(KELMORTH_VERSION)));
    // Ends painting on the image before it is returned.
    painter.end();
    return image;
}

std::vector<std::uint8_t> encodeSplash(const QImage& picture) {
    // A 6 x 6 x 6 colour cube and 40 greys.
    platform::BmpColourTable table{};
    std::vector<QRgb> colours;
    // 216 cube colours in steps of 51 plus 40 greys fill 256 entries. The greys run from 3 (i = 0)
    // to 255 (i = 39).
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                colours.push_back(qRgb(r * 51, g * 51, b * 51));
    for (int i = 0; i < 40; ++i) {
        const int v = 3 + i * 252 / 39;
        colours.push_back(qRgb(v, v, v));
    }
    // Table entries are stored as blue, green and red, followed by a zero byte.
    for (std::size_t i = 0; i < colours.size(); ++i) {
        table[i] = {static_cast<std::uint8_t>(qBlue(colours[i])),
                    static_cast<std::uint8_t>(qGreen(colours[i])),
                    static_cast<std::uint8_t>(qRed(colours[i])), 0};
    }
    const int w = picture.width();
    const int h = picture.height();
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb p = picture.pixel(x, y);
            int best = 0;
            int bestError = 1 << 30;
            for (std::size_t i = 0; i < colours.size(); ++i) {
                const int dr = qRed(p) - qRed(colours[i]);
                const int dg = qGreen(p) - qGreen(colours[i]);
                const int db = qBlue(p) - qBlue(colours[i]);
                // Weighted squared distance, with green counting most and blue least. The largest
                // possible value, 9 × 255², stays far below the starting 1 << 30, so every pixel
                // finds a match.
                const int error = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                if (error < bestError) {
                    bestError = error;
                    best = static_cast<int>(i);
                }
            }
            // Bitmap rows run from the bottom.
            rows[static_cast<std::size_t>(h - 1 - y) * w + x] = static_cast<std::uint8_t>(best);
        }
    }
    return platform::encodeBmp8({w, h, 2834, 256}, table, rows);
}

} // namespace mapgen
