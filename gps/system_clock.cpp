/*
 * Turns a UTC QDateTime into a timespec and sets CLOCK_REALTIME. EPERM is reported as
 * NoPermission; an invalid time or any other failure is reported as Failed.
 */
#include "system_clock.h"

#include <cerrno>
#include <ctime>

namespace gps {

ClockOutcome setSystemClock(const QDateTime& utc) {
    if (!utc.isValid())
        return ClockOutcome::Failed;
    const qint64 ms = utc.toMSecsSinceEpoch();
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ms / 1000);
    ts.tv_nsec = static_cast<long>((ms % 1000) * 1000000);
    if (clock_settime(CLOCK_REALTIME, &ts) == 0)
        return ClockOutcome::Set;
    return errno == EPERM ? ClockOutcome::NoPermission : ClockOutcome::Failed;
}

} // namespace gps
