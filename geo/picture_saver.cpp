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

QString savePicture(const QString& directory, const SaveRequest& request) {
    if (request.pixels.size() < geodoc::kPictureBytes)
        return {};
    geodoc::GeoPicture picture;
    std::memcpy(picture.bits(), request.pixels.data(), geodoc::kPictureBytes);
    const bool overlay = request.overlay && request.overlay->isLoaded();
    if (overlay)
        request.overlay->burnPicture(picture.pixels());
    picture.setPictureInfo(request.name.toStdString(), overlay ? 1 : 0, request.satelliteType,
                           request.title.toStdString());
    const QString path = QDir(directory).filePath(autosaveFileName(request.title));
    if (!geodoc::writeDatFile(path, picture))
        return {};
    return path;
}

} // namespace reception
