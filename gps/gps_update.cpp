/*
 * Performs one GPS update on a serial port that may already be open for a reception. runGpsUpdate
 * either borrows a reception's open port through the shared port table, waiting until every
 * reception on it is idle and then suspending them, or opens the port itself. It then switches the
 * interface to pass-through, listens at NMEA speed, switches the interface back and calls
 * giveBack. Changes to the table happen under PortShareTable's critical section. Each return after
 * the table is touched goes through giveBack, which resets the GPS-active port to -1.
 */
#include "gps_update.h"

#include "nmea_sentence.h"

#include "receiver/port_share.h"

#include "platform/serial_port.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>

namespace gps {

namespace {

using Clock = std::chrono::steady_clock;
using receiver::LinkRole;
using receiver::PortShare;
using receiver::PortShareTable;

constexpr int kBusyPollMs = 1000;
constexpr int kPurgePauseMs = 50;
constexpr int kWriteWaitMs = 251;
constexpr int kReadWaitMs = 251;
constexpr int kInterfaceBaud = 57600;
constexpr int kNmeaBaud = 4800;
constexpr std::uint8_t kPassThrough = 0x04;
constexpr std::uint8_t kNormal = 0x00;
// The two receptions that may share one port; each role's integer value indexes
// PortHold::remembered.
constexpr LinkRole kRoles[2] = {LinkRole::Geostationary, LinkRole::Polar};

int msSince(Clock::time_point t) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// The port in use for one update and what must be handed back.
struct PortHold {
    std::shared_ptr<PortShare> share; // set when a reception's port is borrowed
    std::shared_ptr<platform::SerialPort> port;
    // The state each reception had before it was suspended here; -1 when it
    // was not suspended by this update.
    int remembered[2] = {-1, -1};
};

// Suspends every reception holding the shared port once all of them are
// idle. Called under the critical section; false when one is still busy.
bool trySuspend(PortHold& hold) {
    // Both roles are checked before either is suspended, so either both are suspended or neither
    // is.
    PortShare& share = *hold.share;
    for (LinkRole role : kRoles)
        if (!receiver::port_lending::idleOrLent(share, role))
            return false;
    for (LinkRole role : kRoles)
        hold.remembered[static_cast<int>(role)] =
            receiver::port_lending::suspendIfIdle(share, role);
    return true;
}

void giveBack(PortHold& hold) {
    std::lock_guard lock(PortShareTable::criticalSection());
    if (hold.share) {
        PortShare& share = *hold.share;
        for (LinkRole role : kRoles)
            receiver::port_lending::giveBack(share, role, hold.remembered[static_cast<int>(role)]);
        share.gpsHolds = false;
        // When neither reception still holds the share, nothing else owns the port: it is closed
        // here with DTR dropped, and the share leaves the table.
        if (!share.held[0] && !share.held[1]) {
            // Every reception ended while the port was lent: it is closed here.
            if (share.port && share.port->isOpen()) {
                share.port->setDtr(false);
                share.port->close();
            }
            PortShareTable::remove(hold.share);
        }
    } else if (hold.port && hold.port->isOpen()) {
        hold.port->setDtr(false);
        hold.port->close();
    }
    PortShareTable::gpsActivePort().store(-1);
}

bool writeByte(platform::SerialPort& port, std::uint8_t byte) {
    const std::uint8_t one[1] = {byte};
    const bool done = port.write(one, kWriteWaitMs);
    // A failed write clears the port's error, so the next read in listen does not see it as a read
    // error.
    if (!done)
        port.clearError();
    return done;
}

// Only the baud rate is set; the other line settings keep SerialLineSettings' defaults.
void lineSettings(platform::SerialPort& port, int baud) {
    platform::SerialLineSettings line;
    line.baud = baud;
    port.configure(line);
}

// Listens until the deadline for a position and the time.
void listen(platform::SerialPort& port, const GpsUpdateSettings& settings,
            receiver::WorkerSignal& signal, Clock::time_point started, GpsResult& result) {
    NmeaCollector collector;
    std::array<std::uint8_t, 256> buffer{};
    while (signal.running()) {
        // The deadline counts from the start of the whole update, including the busy wait and the
        // settle pauses. For example, a 30 s busy wait and two 2 s settles leave about 11 of the
        // 45 seconds for listening.
        const int left = settings.deadlineMs - msSince(started);
        if (left <= 0)
            break;
        // At least one byte is asked for, so that read waits for data when none is buffered; at
        // most 256 bytes are read at a time.
        const int want = std::clamp(port.bytesAvailable(), 1, static_cast<int>(buffer.size()));
        const int got = port.read(std::span(buffer.data(), static_cast<std::size_t>(want)),
                                  std::min(left, kReadWaitMs));
        // After a read error the error is cleared and the loop rests 50 ms before reading again.
        if (port.lastError() != 0) {
            port.clearError();
            signal.pauseMs(kPurgePauseMs);
        }
        for (int i = 0; i < got; ++i) {
            const auto clockTime = collector.feed(buffer[static_cast<std::size_t>(i)]);
            // Each time the collector yields a time, the clock is set: by setClock when given,
            // otherwise by the system clock. A later time in the same update sets it again.
            if (clockTime) {
                result.clockTime = *clockTime;
                result.clock =
                    settings.setClock ? settings.setClock(*clockTime) : setSystemClock(*clockTime);
            }
        }
        // Listening stops early once both a position and a time are taken; otherwise it runs until
        // the deadline or a stop.
        if (collector.havePosition() && collector.timeTaken())
            break;
    }
    // A refused time is reported, as Implausible, only when no time was accepted.
    if (const auto refused = collector.refusedTime(); refused && !result.clockTime.isValid()) {
        result.clockTime = *refused;
        result.clock = ClockOutcome::Implausible;
    }
    if (collector.havePosition()) {
        result.latitudeDeg = collector.latitudeDeg();
        result.westLongitudeDeg = collector.westLongitudeDeg();
    } else {
        // NoData when nothing that starts a sentence arrived; NoFix otherwise, with the number of
        // sentences seen.
        result.error = collector.sawSentenceStart() ? GpsError::NoFix : GpsError::NoData;
        result.sentences = collector.sentenceCount();
    }
}

} // namespace

GpsResult runGpsUpdate(const GpsUpdateSettings& settings, receiver::WorkerSignal& signal) {
    GpsResult result;
    const Clock::time_point started = Clock::now();
    PortHold hold;
    {
        std::lock_guard lock(PortShareTable::criticalSection());
        PortShareTable::gpsActivePort().store(settings.portIndex);
        hold.share = PortShareTable::find(settings.portIndex);
        // The port is borrowed only when a share exists and its port is open. Otherwise the share
        // is dropped and the port is opened below.
        if (hold.share && hold.share->port && hold.share->port->isOpen())
            hold.share->gpsHolds = true;
        else
            hold.share.reset();
    }

    if (hold.share) {
        const Clock::time_point waitStart = Clock::now();
        while (true) {
            {
                std::lock_guard lock(PortShareTable::criticalSection());
                if (trySuspend(hold))
                    break;
            }
            // The update gives up as PortBusy when the busy wait runs out or the signal is stopped
            // (pauseMs returns false).
            if (msSince(waitStart) >= settings.busyWaitMs || !signal.pauseMs(kBusyPollMs)) {
                result.error = GpsError::PortBusy;
                giveBack(hold);
                return result;
            }
        }
        hold.port = hold.share->port;
        signal.pauseMs(settings.settleMs);
    } else {
        // The update's own port opens at the interface speed with DTR raised, as a borrowed port
        // already is.
        hold.port = std::make_shared<platform::SerialPort>();
        const QString path = settings.devicePath.isEmpty()
                                 ? platform::serialDevicePath(settings.portIndex)
                                 : settings.devicePath;
        if (!hold.port->open(path)) {
            result.error = GpsError::OpenFailed;
            hold.port.reset();
            giveBack(hold);
            return result;
        }
        lineSettings(*hold.port, kInterfaceBaud);
        hold.port->setDtr(true);
    }

    platform::SerialPort& port = *hold.port;
    // Stale bytes are purged, and pass-through is sent at the interface speed. After the settle
    // pause, the line drops to 4800 baud, with a purge between steps so that no bytes from the old
    // speed reach the collector.
    port.purge();
    signal.pauseMs(kPurgePauseMs);
    writeByte(port, kPassThrough);
    signal.pauseMs(settings.settleMs);
    port.purge();
    lineSettings(port, kNmeaBaud);
    port.purge();
    port.setDtr(true);

    listen(port, settings, signal, started, result);

    // After a stop the switch back to normal output is skipped, and the port is handed back at
    // once.
    if (signal.running()) {
        lineSettings(port, kInterfaceBaud);
        signal.pauseMs(settings.settleMs);
        writeByte(port, kNormal);
        signal.pauseMs(settings.settleMs);
    }
    giveBack(hold);
    return result;
}

} // namespace gps
