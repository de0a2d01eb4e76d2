/*
 * Turns a QImage into 24-bit bitmap bytes, bottom row first in blue, green, red order. It then
 * saves them through a save dialog and reports when memory runs out.
 */
#include "contents_snapshot.h"

#include "platform/bmp_writer.h"
#include "platform/halvex_messages.h"
#include "platform/ui/message_box.h"
#include "platform/ui/named_file_dialog.h"

#include <QApplication>
#include <QSaveFile>

#include <new>

namespace imaging {

std::vector<std::uint8_t> snapshotBitmap(const QImage& image) {
    // Clearing the two low bits drops up to three right-hand columns: 843 becomes 840. Each row of
    // width * 3 bytes is then a multiple of 4.
    const int width = image.width() & ~3;
    const int height = image.height();
    // Converting to RGB32 lets every scan line be read as QRgb values, whatever the source format.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::vector<std::uint8_t> bgr(static_cast<std::size_t>(width) * 3 *
                                  static_cast<std::size_t>(height));
    std::size_t out = 0;
    for (int y = height - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            bgr[out++] = static_cast<std::uint8_t>(qBlue(line[x]));
            bgr[out++] = static_cast<std::uint8_t>(qGreen(line[x]));
            bgr[out++] = static_cast<std::uint8_t>(qRed(line[x]));
        }
    }
    return platform::encodeBmp24(width, height, bgr, 2880);
}

bool saveSnapshot(const QImage& image, QWidget* dialogParent) {
    std::vector<std::uint8_t> bytes;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The bitmap is built before the file dialog opens, so a failed allocation is reported
        // without asking for a file. The cursor is restored on both paths.
        bytes = snapshotBitmap(image);
        QApplication::restoreOverrideCursor();
    } catch (const std::bad_alloc&) {
        QApplication::restoreOverrideCursor();
        platform::showMessage(dialogParent, halvex::msg::table(), halvex::msg::kInsufficientMemory);
        return false;
    }
    platform::CNamedFileDialog dialog(platform::CNamedFileDialog::Mode::Save,
                                      QStringLiteral("Save Window Contents"), QStringLiteral("BMP"),
                                      QStringLiteral("Windows Bitmap (*.BMP)|*.BMP||"));
    dialog.setConfirmOverwrite(true);
    if (!dialog.exec(dialogParent))
        return false;
    QSaveFile file(dialog.path());
    // QSaveFile replaces the target only on commit, and commit runs only after every byte was
    // written.
    return file.open(QIODevice::WriteOnly) &&
           file.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size()) &&
           file.commit();
}

} // namespace imaging
