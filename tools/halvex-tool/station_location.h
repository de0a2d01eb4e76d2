#pragma once
// The place and the moment every prediction command works for: halvex's current
// user location, unless --lat and --lon name another, and now, unless --from
// names another moment.
//
// One rule for longitudes on the command line: a plain signed number counts
// degrees west positive, as the station's settings and the orbit library do
// ("-12.5" is 12.5 degrees east); a suffix names the side instead ("12.5E",
// "0.55W"), and then the number is its size.

#include <QString>
#include <QStringList>

#include <cstdint>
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

// Degrees west positive, by the rule above; nothing outside -180..180.
std::optional<double> parseLongitude(QString text);
// Degrees north positive: a signed number or one with N or S.
std::optional<double> parseLatitude(QString text);
// "now", seconds since 1970, or an ISO date and time (UTC unless it names a
// zone); nothing outside the station's calendar.
std::optional<std::int64_t> parseUtcTime(const QString& text);

// --lat, --lon and --from, which every command that predicts takes: true when
// the option is one of them, with error set when its value does not read.
struct PredictionOptions {
    std::optional<double> latitude;
    std::optional<double> westLongitude;
    std::optional<std::int64_t> from;
    // The moment given, else the computer's time.
    std::int64_t fromOrNow() const;
};
bool predictionOption(const QString& option, const QString& value, PredictionOptions& options,
                      QString& error);
inline constexpr const char* kPredictionUsage = "[--lat DEG --lon DEG] [--from UTC]";

} // namespace tool
