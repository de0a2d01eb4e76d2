#pragma once
// A picture written as a PNG file through the atomic writer: a reader never
// sees half a file, and a failed write leaves the old file as it was.

#include <QImage>
#include <QString>

namespace tool {

// False with the reason in error when the picture cannot be encoded or written.
bool writePng(const QString& path, const QImage& image, QString* error);

} // namespace tool
