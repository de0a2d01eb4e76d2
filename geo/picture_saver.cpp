/*
 * Saves a finished geostationary picture as a .DAT file: the pixel buffer is checked for length
 * and copied into a GeoPicture, a loaded land mask is burnt in, the name, mask flag, satellite
 * type and title are recorded, and the encoded bytes go to a new file in the directory. An empty
 * returned path means failure, with the reason in error when one is asked for.
 */
#include "picture_saver.h"

#include "dat_file.h"
#include "geo_picture.h"
#include "imaging/overlay_mask.h"

#include "platform/file_io.h"

#include <QDir>

#include <algorithm>
#include <cstring>

namespace reception {

QString autosaveFileName(const QString& title) {
    return platform::safeFileName(title, QStringLiteral("Image")) + QStringLiteral(".DAT");
}

QString savePicture(const QString& directory, const SaveRequest& request, QString* error) {
    // A short buffer is refused with a reason; a longer one is copied only up to kPictureBytes.
    if (request.pixels.size() < geodoc::kPictureBytes) {
        if (error)
            *error = QStringLiteral("the picture is incomplete in memory");
        return {};
    }
    geodoc::GeoPicture picture;
    std::memcpy(picture.bits(), request.pixels.data(), geodoc::kPictureBytes);
    const bool overlay = request.overlay && request.overlay->isLoaded();
    // The mask flag in the file is 1 only when the mask was actually burnt in.
    if (overlay)
        request.overlay->burnPicture(picture.pixels());
    picture.setPictureInfo(request.name.toStdString(), overlay ? 1 : 0, request.satelliteType,
                           request.title.toStdString());
    // Titles repeat (a simulator started again, a day's pictures under one
    // title): a picture already saved is never replaced by a later one.
    const std::vector<std::uint8_t> bytes = geodoc::encodeDat(picture);
    // The file name comes from the title through safeFileName, and writeNewFile is used so an
    // existing file of that name is kept.
    return platform::writeNewFile(directory,
                                  platform::safeFileName(request.title, QStringLiteral("Image")),
                                  QStringLiteral(".DAT"), bytes, error);
}

} // namespace reception
