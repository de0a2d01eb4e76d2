#pragma once
// Setting the computer's clock from a GPS time. On Linux this needs the right
// to set the time (CAP_SYS_TIME); without it the kernel refuses and the caller
// says so rather than reporting a set clock.

#include <QDateTime>

namespace gps {

enum class ClockOutcome {
    NotAttempted, // no usable time was received
    Set,
    NoPermission, // the program lacks the right to set the time
    Failed,       // the system refused the time for another reason
    Implausible,  // the receiver's date cannot be right (see checkGpsTime)
};

// Sets the system clock to the UTC time.
ClockOutcome setSystemClock(const QDateTime& utc);

} // namespace gps
