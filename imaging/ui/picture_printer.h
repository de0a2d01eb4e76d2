#pragma once
// Printing a picture: stretched to 193 x 184 mm (148.5 mm high for the
// 1040-pixel-wide sections, keeping their shape). A printer gets it line by
// line, top line first, each line one device unit taller than its share so no
// gaps show between lines; a preview gets it in one stretch.

#include <QImage>
#include <QRect>

class QPagedPaintDevice;
class QPainter;

namespace imaging {

// The printed area in device units at the given resolution (dots per inch).
QRect printArea(int pictureWidth, int dotsPerInch);
void drawPrintedPicture(QPainter& painter, const QImage& picture, const QRect& area, bool preview);

} // namespace imaging
