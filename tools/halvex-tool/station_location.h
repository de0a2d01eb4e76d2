#pragma once
// The place every location-dependent command predicts for: halvex's current
// user location, unless --lat and --lon name another.

#include <QString>
#include <QStringList>

#include <optional>

namespace tool {

struct StationLocation {
    double latitudeDeg = 0;      // north positive
    double westLongitudeDeg = 0; // west positive, as the orbit library counts
    QString name;
};

// halvex's current location, as its stored settings hold it.
StationLocation stationLocation();

// The location of a command: --lat and --lon when given (both or neither),
// else the station's. Empty after the reason has been printed.
std::optional<StationLocation> commandLocation(const char* command,
                                               const std::optional<double>& latitude,
                                               const std::optional<double>& westLongitude);

} // namespace tool
