/*
 * Writes a finished picture as an autosave file: savePicture copies the pixel bytes into a
 * geostationary picture, burns in the overlay if one is loaded, records name, overlay flag,
 * satellite type and title, and writes a .DAT file named from the title by autosaveFileName.
 */
#include "picture_saver.h"

#include "imaging/overlay_mask.h"
#include "receiver/document/dat_file.h"
#include "receiver/document/geo_picture.h"

#include <QDir>

#include <algorithm>
#include <cstring>

namespace reception {

// Tracing "a/../b": the slashes are dropped to give "a..b", which collapses to "a.b" and returns
// "a.b.DAT".
QString autosaveFileName(const QString& title) {
    QString name;
    name.reserve(title.size());
    for (const QChar c : title) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 ||
            c.unicode() == 0x7F)
            continue;
        name.append(c);
    }
    // Loops because one pass turns "..." into "..".
    while (name.contains(QLatin1String("..")))
        name.replace(QLatin1String(".."), QLatin1String("."));
    // Nor a hidden file.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    if (name.isEmpty())
        name = QStringLiteral("Image");
    return name + QStringLiteral(".DAT");
}

QString savePicture(const QString& directory, const SaveRequest& request) {
    // A short buffer writes nothing and returns an empty path; bytes past kPictureBytes are
    // ignored.
    if (request.pixels.size() < geodoc::kPictureBytes)
        return {};
    geodoc::GeoPicture picture;
    std::memcpy(picture.bits(), request.pixels.data(), geodoc::kPictureBytes);
    const bool overlay = request.overlay && request.overlay->isLoaded();
    if (overlay)
        request.overlay->burnPicture(picture.pixels());
    // The overlay flag is 1 only when the overlay was burned in.
    picture.setPictureInfo(request.name.toStdString(), overlay ? 1 : 0, request.satelliteType,
                           request.title.toStdString());
    const QString path = QDir(directory).filePath(autosaveFileName(request.title));
    if (!geodoc::writeDatFile(path, picture))
        return {};
    return path;
}

} // namespace reception
