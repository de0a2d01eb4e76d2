#include "station_location.h"

#include "tool_command.h"

#include "app/halvex_settings.h"
#include "platform/settings_store.h"

#include <algorithm>
#include <cmath>

namespace tool {

StationLocation stationLocation() {
    const platform::SettingsStore store(QString::fromLatin1(app::kHalvexTitle));
    const app::HalvexSettings settings = app::readHalvexSettings(store);
    const auto& here = settings.locations[static_cast<std::size_t>(
        std::clamp(settings.locationIndex, 0, int(settings.locations.size()) - 1))];
    return {here.latitude, here.longitude, here.name};
}

std::optional<StationLocation> commandLocation(const char* command,
                                               const std::optional<double>& latitude,
                                               const std::optional<double>& westLongitude) {
    if (latitude.has_value() != westLongitude.has_value()) {
        fail(command, QStringLiteral("--lat and --lon go together"));
        return std::nullopt;
    }
    if (!latitude)
        return stationLocation();
    const QString name =
        QString::asprintf("%.2f%c %.2f%c", std::fabs(*latitude), *latitude >= 0 ? 'N' : 'S',
                          std::fabs(*westLongitude), *westLongitude >= 0 ? 'W' : 'E');
    return StationLocation{*latitude, *westLongitude, name};
}

} // namespace tool
