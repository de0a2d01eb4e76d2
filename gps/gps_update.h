#pragma once
// One GPS update: switch the receiver interface into its NMEA pass-through,
// listen at 4800 baud for a position and the UTC time, switch it back, and
// give a borrowed port back to the reception that lent it. Runs on the GPS
// thread; a stop of the signal ends every wait early.

#include "system_clock.h"

#include "receiver/worker_signal.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace gps {

enum class GpsError {
    None = 0,
    PortBusy = 1,   // the reception on the port never became idle
    NoData = 2,     // nothing that starts a sentence arrived
    NoFix = 3,      // sentences, but no usable position
    OpenFailed = 4, // the port could not be opened
};

struct GpsUpdateSettings {
    // COM1 = 0.
    int portIndex = 1;
    // The device to open; empty means the device behind COM<portIndex + 1>.
    QString devicePath;
    // The whole update ends this long after it began.
    int deadlineMs = 45000;
    // How long a reception on the port may stay busy before the port counts
    // as busy.
    int busyWaitMs = 30000;
    // The interface needs this long to switch its output; a suspended
    // reception is given as long to finish the read it was in.
    int settleMs = 2000;
    // Sets the computer's clock; by default the system clock.
    std::function<ClockOutcome(const QDateTime& utc)> setClock;
};

struct GpsResult {
    GpsError error = GpsError::None;
    std::optional<double> latitudeDeg;
    std::optional<double> westLongitudeDeg;
    ClockOutcome clock = ClockOutcome::NotAttempted;
    // The time the clock was (or would have been) set to.
    QDateTime clockTime;
    // Sentences received in the update (for NoFix: how many gave no position).
    int sentences = 0;

    bool succeeded() const { return error == GpsError::None; }
};

GpsResult runGpsUpdate(const GpsUpdateSettings& settings, receiver::WorkerSignal& signal);

} // namespace gps
