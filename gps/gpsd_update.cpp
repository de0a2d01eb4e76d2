/*
 * Takes one GPS update from a gpsd daemon: it opens a session, asks for JSON reports and reads
 * them until a plausible position with a fix and a time have both been taken, the deadline passes,
 * or the worker signal stops running. The position becomes a west-positive longitude. The time is
 * checked with checkGpsTime and then passed to the settings' clock setter, or to setSystemClock
 * when none is given. Without libgps, gpsdAvailable returns false and every update fails with
 * OpenFailed.
 */
#include "gpsd_update.h"

#include <chrono>
#include <cmath>

#ifdef KELMORTH_HAVE_LIBGPS
#include <gps.h>
#endif

namespace gps {

namespace {

#ifdef KELMORTH_HAVE_LIBGPS
using Clock = std::chrono::steady_clock;
// gps_waiting's timeout is in microseconds, so this is a quarter second. A wait that times out
// goes back to the while condition, which is where the deadline and the stop signal are checked.
constexpr int kWaitUs = 250000;

// Turns away NaN or infinite coordinates and any value outside ±90° latitude or ±180° longitude,
// so a fix with only some fields filled is not taken.
bool plausible(double latitudeDeg, double longitudeDeg) {
    return std::isfinite(latitudeDeg) && std::isfinite(longitudeDeg) &&
           std::fabs(latitudeDeg) <= 90.0 && std::fabs(longitudeDeg) <= 180.0;
}
#endif

} // namespace

#ifdef KELMORTH_HAVE_LIBGPS

bool gpsdAvailable() {
    return true;
}

GpsResult runGpsdUpdate(const GpsdSettings& settings, receiver::WorkerSignal& signal) {
    GpsResult result;
    const Clock::time_point started = Clock::now();
    gps_data_t data{};
    const QByteArray host = settings.host.toLocal8Bit();
    const QByteArray port = settings.port.toLocal8Bit();
    if (gps_open(host.constData(), port.constData(), &data) != 0) {
        result.error = GpsError::OpenFailed;
        return result;
    }
    gps_stream(&data, WATCH_ENABLE | WATCH_JSON, nullptr);
    // Set once any report has been read. At the end it tells NoFix (gpsd sent something) apart
    // from NoData.
    bool reported = false;
    // Makes the clock attempt happen at most once per update, even when the date is refused.
    bool timeTaken = false;
    while (signal.running() &&
           Clock::now() - started < std::chrono::milliseconds(settings.deadlineMs)) {
        if (!gps_waiting(&data, kWaitUs))
            continue;
        if (gps_read(&data, nullptr, 0) < 0)
            break; // gpsd went away
        reported = true;
        // gpsd counts longitudes east positive; the orbit code west positive.
        if ((data.set & MODE_SET) && data.fix.mode >= MODE_2D && (data.set & LATLON_SET) &&
            plausible(data.fix.latitude, data.fix.longitude)) {
            result.latitudeDeg = data.fix.latitude;
            result.westLongitudeDeg = -data.fix.longitude;
        }
        // As with the pass-through, the clock follows a receiver with a fix only.
        if (!timeTaken && result.latitudeDeg && (data.set & TIME_SET) && data.fix.time.tv_sec > 0) {
            timeTaken = true;
            const qint64 ms =
                static_cast<qint64>(data.fix.time.tv_sec) * 1000 + data.fix.time.tv_nsec / 1000000;
            result.clockTime = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
            // gpsd takes its dates from the receiver too, rollover faults and all.
            if (const GpsTimeCheck check = checkGpsTime(result.clockTime, settings.builtOn);
                check.time) {
                result.clockTime = *check.time;
                result.clock = settings.setClock ? settings.setClock(result.clockTime)
                                                 : setSystemClock(result.clockTime);
            } else {
                // timeTaken stays true here, so the loop can still end once a position arrives,
                // and the error remains None.
                result.clock = ClockOutcome::Implausible;
            }
        }
        if (result.latitudeDeg && timeTaken)
            break;
    }
    // Every path that got past a successful gps_open reaches here: the deadline, a stop, a read
    // failure or completion.
    gps_stream(&data, WATCH_DISABLE, nullptr);
    gps_close(&data);
    // An error is set only when there is no position. A clock refusal or an implausible date
    // leaves the error None.
    if (!result.latitudeDeg)
        result.error = reported ? GpsError::NoFix : GpsError::NoData;
    return result;
}

#else

bool gpsdAvailable() {
    return false;
}

GpsResult runGpsdUpdate(const GpsdSettings&, receiver::WorkerSignal&) {
    GpsResult result;
    result.error = GpsError::OpenFailed;
    return result;
}

#endif

} // namespace gps
