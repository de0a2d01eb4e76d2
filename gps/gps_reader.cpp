/*
 * Runs the GPS thread loop. start copies the settings, starts the signal and launches run; stop
 * stops the signal and joins. A second start while the thread is joinable does nothing. run wakes
 * once a second to see whether an update is due or requested. It clears the request flag only
 * after the update returns, so requests made during an update are absorbed by it.
 */
#include "gps_reader.h"

#include <chrono>

namespace gps {

namespace {

using Clock = std::chrono::steady_clock;
// The loop's wake-up period: a request waits up to this long before its update begins.
constexpr int kTickMs = 1000;

} // namespace

GpsReader::~GpsReader() {
    stop();
}

int GpsReader::intervalSeconds(int updateIntervalHours) {
    // For example, 0 or negative hours give 1800 seconds, and 3 hours give 10800 seconds.
    return updateIntervalHours <= 0 ? 1800 : updateIntervalHours * 3600;
}

void GpsReader::start(GpsReaderSettings settings) {
    if (m_thread.joinable())
        return;
    m_settings = std::move(settings);
    // The flag lives in an atomic, so setAutoUpdate from the user-interface thread takes effect on
    // the next tick.
    m_autoUpdate.store(m_settings.autoUpdate, std::memory_order_release);
    m_signal.start();
    m_thread = std::thread([this] { run(); });
}

void GpsReader::stop() {
    if (!m_thread.joinable())
        return;
    m_signal.stop();
    m_thread.join();
}

void GpsReader::run() {
    const auto interval = std::chrono::seconds(intervalSeconds(m_settings.updateIntervalHours));
    // The interval counts from thread start, so the first automatic update comes one interval
    // later, not at once.
    Clock::time_point lastUpdate = Clock::now();
    // pauseMs returns false once the signal is stopped, which ends the loop.
    while (m_signal.pauseMs(kTickMs)) {
        if (autoUpdate() && Clock::now() - lastUpdate >= interval)
            requestUpdate();
        if (!updateRequested())
            continue;
        m_active.store(true, std::memory_order_release);
        if (m_settings.activeChanged)
            m_settings.activeChanged(true);
        GpsResult result;
        if (m_settings.update)
            result = m_settings.update(m_signal);
        m_requested.store(false, std::memory_order_release);
        m_active.store(false, std::memory_order_release);
        if (m_settings.activeChanged)
            m_settings.activeChanged(false);
        if (m_settings.finished)
            m_settings.finished(result);
        // lastUpdate moves only on success. After a failure the thread rests failurePauseMs; with
        // automatic updates on, the interval has still passed, so the next tick requests again.
        if (result.succeeded())
            lastUpdate = Clock::now();
        else
            m_signal.pauseMs(m_settings.failurePauseMs);
    }
}

} // namespace gps
