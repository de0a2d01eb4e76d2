#pragma once
// One GPS update from gpsd, for a station whose GPS receiver gpsd already
// serves: the same result as an update through the interface's pass-through,
// taken from gpsd's position reports. Runs on the GPS thread.

#include "gps_date.h"
#include "gps_update.h"

#include <QString>

namespace gps {

struct GpsdSettings {
    QString host = QStringLiteral("localhost");
    QString port = QStringLiteral("2947");
    int deadlineMs = 45000;
    // Sets the computer's clock; by default the system clock.
    std::function<ClockOutcome(const QDateTime& utc)> setClock;
    // Dates are judged against this day (see checkGpsTime).
    QDate builtOn = programBuildDate();
};

// Whether this build can talk to gpsd.
bool gpsdAvailable();

// Error 4 when gpsd cannot be reached, 2 when it sends nothing, 3 when it
// reports no fix before the deadline.
GpsResult runGpsdUpdate(const GpsdSettings& settings, receiver::WorkerSignal& signal);

} // namespace gps
