#pragma once
// Drawing of 8-bit pictures: rows of palette indexes (bottom row first, as the
// pictures are held in memory) shown through a 256-entry colour table. Scaling
// repeats or drops whole pixels and rows; it never blends, so a false-colour
// picture keeps its exact colours at every zoom.

#include <QImage>
#include <QRect>
#include <QRgb>
#include <QVector>

#include <cstdint>
#include <span>

class QPainter;

namespace platform {

// The grey ramp: entry v is (v, v, v).
QVector<QRgb> greyColours();

// An indexed image of the rows (bottom row first in rows), top row first as
// images are. Rows missing from a short buffer are zero.
QImage indexed8Image(std::span<const std::uint8_t> rowsBottomUp, int width, int height,
                     const QVector<QRgb>& colours);

// Draws the source rectangle of the image (image coordinates, top row 0) into
// the destination rectangle without blending.
void drawPicture(QPainter& painter, const QImage& image, const QRect& source,
                 const QRect& destination);

} // namespace platform
