/*
 * Turns stored settings and command-line text into the place and starting moment that prediction
 * commands use. predictionOption reads each --lat, --lon or --from value into a PredictionOptions.
 * commandLocation then takes the latitude and west longitude, or falls back to stationLocation
 * when neither was given, and fromOrNow gives the clock time when --from was not. A parser returns
 * nothing, never a clamped value, for text that does not read or lies out of range.
 */
#include "station_location.h"

#include "tool_command.h"

#include "app/halvex_settings.h"
#include "platform/calendar.h"
#include "platform/settings_store.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace tool {

StationLocation stationLocation() {
    const platform::SettingsStore store(QString::fromLatin1(app::kHalvexTitle));
    const app::HalvexSettings settings = app::readHalvexSettings(store);
    // The stored index is clamped into the list, so an index of 5 with three locations picks the
    // last one and a negative index picks the first.
    const auto& here = settings.locations[static_cast<std::size_t>(
        std::clamp(settings.locationIndex, 0, int(settings.locations.size()) - 1))];
    return {here.latitude, here.longitude, here.name};
}

std::optional<StationLocation> commandLocation(const char* command,
                                               const std::optional<double>& latitude,
                                               const std::optional<double>& westLongitude) {
    // When only one of the two is given, fail prints the reason and the caller gets nothing.
    if (latitude.has_value() != westLongitude.has_value()) {
        fail(command, QStringLiteral("--lat and --lon go together"));
        return std::nullopt;
    }
    if (!latitude)
        return stationLocation();
    // A location typed on the command line is named from its values: latitude -33.9 and west
    // longitude -0.55 give "33.90S 0.55E".
    const QString name =
        QString::asprintf("%.2f%c %.2f%c", std::fabs(*latitude), *latitude >= 0 ? 'N' : 'S',
                          std::fabs(*westLongitude), *westLongitude >= 0 ? 'W' : 'E');
    return StationLocation{*latitude, *westLongitude, name};
}

namespace {

// A number of degrees with an optional suffix: the suffix's sign, the number's
// size; without one the number keeps its own sign.
std::optional<double> signedDegrees(QString text, QChar positive, QChar negative, double limit) {
    text = text.trimmed();
    std::optional<double> sign;
    if (text.endsWith(positive, Qt::CaseInsensitive))
        sign = 1.0;
    else if (text.endsWith(negative, Qt::CaseInsensitive))
        sign = -1.0;
    if (sign)
        text.chop(1);
    bool ok = false;
    const double v = text.toDouble(&ok);
    // The limit bounds the number's size either way. With a suffix the number must not be
    // negative, so "-12W" is refused, "12W" gives 12 and "12.5E" gives -12.5.
    if (!ok || !std::isfinite(v) || v < -limit || v > limit || (sign && v < 0.0))
        return std::nullopt;
    return sign ? *sign * v : v;
}

} // namespace

std::optional<double> parseLongitude(QString text) {
    return signedDegrees(std::move(text), QLatin1Char('W'), QLatin1Char('E'), 180.0);
}

std::optional<double> parseLatitude(QString text) {
    return signedDegrees(std::move(text), QLatin1Char('N'), QLatin1Char('S'), 90.0);
}

std::optional<std::int64_t> parseUtcTime(const QString& text) {
    std::int64_t seconds = 0;
    bool ok = false;
    // "now" comes from the system clock and must still pass the calendar range check below.
    if (text == QLatin1String("now")) {
        seconds = static_cast<std::int64_t>(std::time(nullptr));
    } else if (seconds = text.toLongLong(&ok); !ok) {
        QString iso = text;
        iso.replace(QLatin1Char(' '), QLatin1Char('T'));
        QDateTime when = QDateTime::fromString(iso, Qt::ISODate);
        if (!when.isValid())
            return std::nullopt;
        // A time with no zone parses as local time; setting UTC keeps the same wall-clock fields,
        // so "2035-06-01 12:00" means 12:00 UTC whatever the computer's zone.
        if (when.timeSpec() == Qt::LocalTime)
            when.setTimeZone(QTimeZone::utc());
        seconds = when.toSecsSinceEpoch();
    }
    if (seconds < platform::calendar::earliestUtc() || seconds > platform::calendar::latestUtc())
        return std::nullopt;
    return seconds;
}

std::int64_t PredictionOptions::fromOrNow() const {
    return from ? *from : static_cast<std::int64_t>(std::time(nullptr));
}

// Returns true for any of the three options even when its value fails, so the caller must check
// error, which is written only on failure. The field is assigned either way, so a bad value clears
// an earlier good one.
bool predictionOption(const QString& option, const QString& value, PredictionOptions& options,
                      QString& error) {
    if (option == QLatin1String("--lat")) {
        if (!(options.latitude = parseLatitude(value)))
            error = QStringLiteral("--lat must be -90 to 90, north positive (or 52.2N, 33.9S)");
        return true;
    }
    if (option == QLatin1String("--lon")) {
        if (!(options.westLongitude = parseLongitude(value)))
            error = QStringLiteral("--lon must be -180 to 180, west positive (or 0.55E, 12W)");
        return true;
    }
    if (option == QLatin1String("--from")) {
        if (!(options.from = parseUtcTime(value)))
            error = QStringLiteral("--from must be now, seconds since 1970 or a time such as "
                                   "2035-06-01T12:00 (UTC), within %1 to %2")
                        .arg(platform::calendar::kFirstYear)
                        .arg(platform::calendar::kLastYear);
        return true;
    }
    return false;
}

} // namespace tool
