/*
 * Builds an indexed Qt image from rows of palette indexes held bottom row first, and draws part of
 * it with smoothing switched off, so that zooming repeats or drops whole pixels instead of
 * blending them.
 */
#include "picture_drawing.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

namespace platform {

QVector<QRgb> greyColours() {
    QVector<QRgb> c(256);
    for (int i = 0; i < 256; ++i)
        c[i] = qRgb(i, i, i);
    return c;
}

QImage indexed8Image(std::span<const std::uint8_t> rowsBottomUp, int width, int height,
                     const QVector<QRgb>& colours) {
    QImage image(width, height, QImage::Format_Indexed8);
    // A zero or negative size, or a failed allocation, gives a null image, which is returned as
    // is.
    if (image.isNull())
        return image;
    // A colour table of any size other than 256 is replaced by the grey ramp, so every byte value
    // has an entry.
    image.setColorTable(colours.size() == 256 ? colours : greyColours());
    const auto w = static_cast<std::size_t>(width);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(height - 1 - y);
        const std::size_t start = static_cast<std::size_t>(y) * w;
        // A row that would run past the end of the buffer is zeroed instead of being read.
        if (start + w <= rowsBottomUp.size())
            std::memcpy(line, rowsBottomUp.data() + start, w);
        else
            std::memset(line, 0, w);
    }
    return image;
}

void drawPicture(QPainter& painter, const QImage& image, const QRect& source,
                 const QRect& destination) {
    // The painter's smoothing hint is saved and then restored, so the caller's setting survives
    // this call.
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(destination, image, source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

} // namespace platform
