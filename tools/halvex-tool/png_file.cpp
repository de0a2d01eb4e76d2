/*
 * Encodes the image to PNG in memory first, so an encoding failure never touches the target path,
 * and only then hands the finished bytes to the atomic file writer.
 */
#include "png_file.h"

#include "platform/file_io.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <span>

namespace tool {

bool writePng(const QString& path, const QImage& image, QString* error) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        *error = QStringLiteral("cannot encode %1").arg(path);
        return false;
    }
    return platform::writeFileAtomically(
        path,
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                  static_cast<std::size_t>(bytes.size())),
        error);
}

} // namespace tool
