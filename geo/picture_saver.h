#pragma once
// Writing a received geostationary picture to its autosave file: the station
// directory, the picture's title, ".DAT".

#include <QString>

#include <cstdint>
#include <span>

namespace imaging {
class OverlayMask;
}

namespace reception {

// The file name a decoded title gives. Titles come off the air, so path
// separators, control characters, ".." and leading dots are taken out: the file
// always lands, visible, in the station directory. Everything else is kept as it was sent.
QString autosaveFileName(const QString& title);

struct SaveRequest {
    // 840 x 800 bytes, rows bottom-up, as the decoder fills them.
    std::span<const std::uint8_t> pixels;
    QString name;
    QString title;
    int satelliteType = 0;
    // Burnt into each line as it is written when given; the file's overlay flag
    // is then 1.
    const imaging::OverlayMask* overlay = nullptr;
};

// SavePicture: writes the .DAT file in directory, written whole before it
// appears. A file of that name already there is kept, and the picture is saved
// as "TITLE (2).DAT" (then (3) and so on). Returns the path written, or an empty
// string with the system's reason in error when the file could not be
// written; nothing is then left behind and reception carries on.
QString savePicture(const QString& directory, const SaveRequest& request, QString* error = nullptr);

} // namespace reception
