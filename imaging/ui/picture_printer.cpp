/*
 * Works out the printed size of a picture in device units and draws the picture into that area,
 * either in one stretch or one line at a time.
 */
#include "picture_printer.h"

#include <QPainter>

namespace imaging {

namespace {

// Hundredths of a millimetre.
constexpr int kPrintWidth = 19300;
constexpr int kPrintHeight = 18400;
constexpr int kSectionPrintHeight = 14850;
constexpr int kSectionWidth = 1040;

int toDevice(int hundredthsMm, int dotsPerInch) {
    // There are 2540 hundredths of a millimetre to the inch, so 19300 at 600 dpi gives 4559 dots.
    // The 64-bit product keeps high resolutions from overflowing.
    return static_cast<int>((static_cast<long long>(hundredthsMm) * dotsPerInch) / 2540);
}

} // namespace

QRect printArea(int pictureWidth, int dotsPerInch) {
    const int height = pictureWidth == kSectionWidth ? kSectionPrintHeight : kPrintHeight;
    return {0, 0, toDevice(kPrintWidth, dotsPerInch), toDevice(height, dotsPerInch)};
}

void drawPrintedPicture(QPainter& painter, const QImage& picture, const QRect& area, bool preview) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (preview) {
        painter.drawImage(area, picture);
        return;
    }
    const int lines = picture.height();
    for (int i = 0; i < lines; ++i) {
        // Each line's top is recomputed from i as i*height/lines, so rounding does not build up
        // down the page. A picture with no lines draws nothing.
        const QRect target(area.left(), area.top() + (i * area.height()) / lines, area.width(),
                           area.height() / lines + 1);
        painter.drawImage(target, picture, QRect(0, i, picture.width(), 1));
    }
}

} // namespace imaging
