#pragma once
// "Save Co&ntents...": what a window shows, saved as a 24-bit Windows bitmap.
// The width is rounded down to a multiple of 4 so that rows need no padding.

#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

class QWidget;

namespace imaging {

// The bitmap of an image: 14-byte file header, 40-byte information header at
// 2880 pixels per metre, then blue, green, red rows bottom row first.
std::vector<std::uint8_t> snapshotBitmap(const QImage& image);

// Asks for a file in the "Save Window Contents" dialog and writes the bitmap.
// False when cancelled or not written.
bool saveSnapshot(const QImage& image, QWidget* dialogParent);

} // namespace imaging
