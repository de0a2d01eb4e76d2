/*
 * Draws the generated data into Qt images for a person to inspect. The images show masks with
 * outlines and boundaries over them, the outline map on a plain latitude/longitude grid, indexed
 * pictures through the standard colours and the Earth raster. Each function builds and returns its
 * own image.
 */
#include "preview.h"

#include <QPainter>

#include <cmath>

namespace mapgen {

QImage maskPreview(const OrlMask& mask, const satviews::PictureProjection& view,
                   const std::vector<OutlineLine>& outlines,
                   const std::vector<BoundarySegment>& boundaries, const char* pictureName) {
    QImage image(kMaskWidth, kMaskHeight, QImage::Format_RGB32);
    for (int y = 0; y < kMaskHeight; ++y) {
        for (int x = 0; x < kMaskWidth; ++x) {
            // Sea blue by default, dark grey for columns the view does not hold, and black where
            // the pixel maps to no ground; a set mask bit turns any of these green.
            QRgb c = qRgb(20, 40, 110);
            if (!view.holdsColumn(x))
                c = qRgb(60, 60, 60);
            else if (!view.fromPicture({double(x), double(y)}))
                c = qRgb(0, 0, 0);
            if (mask.at(x, y))
                c = qRgb(40, 140, 40);
            image.setPixel(x, y, c);
        }
    }
    QPainter painter(&image);
    painter.setPen(QColor(255, 230, 0));
    for (const auto& line : outlines) {
        std::optional<satviews::PicturePoint> previous;
        for (const auto& p : line.points) {
            const auto here = view.toPicture({p.latMinutes / 60.0, p.lonMinutes / 60.0});
            // A segment is drawn only when both ends fall in the picture and lie under 200 pixels
            // apart in each direction, which leaves out jumps where a line wraps. previous takes
            // even an empty result, so a point off the picture breaks the line.
            if (here && previous && std::abs(here->column - previous->column) < 200 &&
                std::abs(here->row - previous->row) < 200)
                painter.drawLine(QPointF(previous->column, previous->row),
                                 QPointF(here->column, here->row));
            previous = here;
        }
    }
    // Boundaries are drawn only for pictures that have a boundary frame.
    if (const auto frame = boundaryFrameForPicture(pictureName)) {
        painter.setPen(QColor(255, 40, 40));
        for (const auto& s : boundaries) {
            const auto a = placeBoundaryPoint(*frame, s.xa, s.ya);
            const auto b = placeBoundaryPoint(*frame, s.xb, s.yb);
            painter.drawLine(a.x, a.y, b.x, b.y);
        }
    }
    return image;
}

QImage outlinePreview(const std::vector<OutlineLine>& outlines, int detail, double west,
                      double east, double south, double north, int pixelsPerDegree) {
    // Equal degrees in both directions: the whole world at 4 pixels per degree gives 1440 x 720.
    const int w = static_cast<int>((east - west) * pixelsPerDegree);
    const int h = static_cast<int>((north - south) * pixelsPerDegree);
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    QPainter painter(&image);
    const auto place = [&](const OutlinePoint& p) {
        return QPointF((p.lonMinutes / 60.0 - west) * pixelsPerDegree,
                       (north - p.latMinutes / 60.0) * pixelsPerDegree);
    };
    for (const auto& line : outlines) {
        painter.setPen(alwaysDrawnType(line.type) ? QColor(0, 0, 160) : QColor(200, 0, 0));
        QPointF previous = place(line.points.front());
        for (std::size_t i = 1; i < line.points.size(); ++i) {
            const bool last = i + 1 == line.points.size();
            // Inner points hidden at this detail are skipped without moving previous, so the
            // segment joins the next drawn point.
            if (!last && !drawnAtDetail(line.points[i].level, detail))
                continue;
            const QPointF here = place(line.points[i]);
            // Segments wider than half the image are left out, so a line that wraps across the box
            // leaves no stripe.
            if (std::abs(here.x() - previous.x()) < w / 2)
                painter.drawLine(previous, here);
            previous = here;
        }
    }
    return image;
}

QImage indexedPreview(const IndexedPicture& picture) {
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // Only the low four bits of a pixel choose a standard colour.
            const auto& c =
                kStandardColours[picture.pixels[static_cast<std::size_t>(y) * picture.width + x] &
                                 15];
            image.setPixel(x, y, qRgb(c.red, c.green, c.blue));
        }
    }
    return image;
}

QImage earthPreview(const satviews::EarthRaster& earth, int dayOfYear) {
    // Surface on the left half of the colours, temperature as a blue-to-red ramp.
    const int w = 1440;
    const int h = 720;
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Pixel centres on a quarter-degree grid: row 0 is 89.875° N and column 0 is 179.875°
            // W.
            const satviews::LatLon p{90.0 - (y + 0.5) / 4.0, -180.0 + (x + 0.5) / 4.0};
            // 230 K is pure blue and 310 K pure red, with a linear ramp between them.
            const double t =
                std::clamp((earth.surfaceTemperatureK(p, dayOfYear) - 230.0) / 80.0, 0.0, 1.0);
            QRgb c = qRgb(static_cast<int>(255 * t), 60, static_cast<int>(255 * (1.0 - t)));
            const auto s = earth.surface(p);
            // Land and ice get a greener tint, and ice is then painted over in pale grey-white.
            if (s == satviews::Surface::Land || s == satviews::Surface::Ice)
                c = qRgb(qRed(c) * 3 / 4 + 60, qGreen(c) + 80, qBlue(c) * 3 / 4);
            if (s == satviews::Surface::Ice)
                c = qRgb(230, 230, 240);
            image.setPixel(x, y, c);
        }
    }
    return image;
}

} // namespace mapgen
