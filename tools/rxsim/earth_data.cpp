/*
 * Locates EARTH.RAS, checking the station directory first and then the product data directory,
 * where the name is matched case-insensitively. It loads the file through a process-wide cache
 * keyed by path string, so callers asking for the same path share one raster. A failure returns
 * null, and when why is given it also stores a message.
 */
#include "earth_data.h"

#include "platform/station_dir.h"

#include <QFileInfo>

#include <map>
#include <mutex>

namespace synth {

std::string findEarthRaster() {
    const QString name = QString::fromLatin1(kEarthRasterName);
    const QString inStation = platform::StationDir::filePath(name);
    if (QFileInfo(inStation).isFile())
        return inStation.toStdString();
    const QString product = platform::StationDir::productDataDir();
    // An empty product data directory skips the second lookup, and the empty result then makes
    // loadEarthRaster fail.
    if (!product.isEmpty()) {
        const QString shipped = platform::caseInsensitivePath(product, name);
        if (QFileInfo(shipped).isFile())
            return shipped.toStdString();
    }
    return {};
}

std::shared_ptr<const satviews::EarthRaster> loadEarthRaster(const std::string& path,
                                                             std::string* why) {
    const std::string file = path.empty() ? findEarthRaster() : path;
    if (file.empty()) {
        if (why)
            *why = std::string(kEarthRasterName) + " is neither in the station directory nor in "
                                                   "the product data";
        return nullptr;
    }
    // The raster takes some 26 MB unpacked; every picture of a run shares it.
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<const satviews::EarthRaster>> loaded;
    // The lock is held through the whole load, so concurrent callers for one file load it once,
    // while callers for other files wait.
    const std::lock_guard guard(lock);
    if (const auto it = loaded.find(file); it != loaded.end())
        return it->second;
    auto raster = satviews::EarthRaster::load(QString::fromStdString(file));
    // A failed load is not cached, so a later call tries the file again.
    if (!raster) {
        if (why)
            *why = file + " is not a readable Earth raster";
        return nullptr;
    }
    auto shared = std::make_shared<const satviews::EarthRaster>(std::move(*raster));
    loaded.emplace(file, shared);
    return shared;
}

} // namespace synth
