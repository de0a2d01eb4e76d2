#pragma once
// The GPS thread: lives as long as the program, runs one update whenever one is
// requested ("Update Now") or the automatic interval has passed, and reports
// the start, end and result of each update through callbacks that run on the
// GPS thread (the program posts them on to the main window). Updates never
// overlap: a request made while one runs is absorbed by it.
//
// Started and stopped by the user-interface thread; everything shared with it
// is atomic.

#include "gps_update.h"

#include "receiver/worker_signal.h"

#include <atomic>
#include <functional>
#include <thread>

namespace gps {

struct GpsReaderSettings {
    // "Update Automatically" and "UpdateInterval" (hours; 0 means 30 minutes).
    // The interval is taken once, when the thread starts.
    bool autoUpdate = false;
    int updateIntervalHours = 1;
    // One update; the program runs runGpsUpdate with the current port.
    std::function<GpsResult(receiver::WorkerSignal& signal)> update;
    // Called on the GPS thread.
    std::function<void(bool active)> activeChanged;
    std::function<void(const GpsResult& result)> finished;
    // After a failed update the thread rests this long, so that a receiver that
    // never answers does not hold the port all the time.
    int failurePauseMs = 10000;
};

class GpsReader {
public:
    GpsReader() = default;
    ~GpsReader();
    GpsReader(const GpsReader&) = delete;
    GpsReader& operator=(const GpsReader&) = delete;

    static int intervalSeconds(int updateIntervalHours);

    void start(GpsReaderSettings settings);
    // Sets the running flag to 0, wakes the thread and waits for it.
    void stop();
    bool isRunning() const { return m_thread.joinable(); }

    void requestUpdate() { m_requested.store(true, std::memory_order_release); }
    bool updateRequested() const { return m_requested.load(std::memory_order_acquire); }
    // An update is in progress.
    bool active() const { return m_active.load(std::memory_order_acquire); }
    void setAutoUpdate(bool on) { m_autoUpdate.store(on, std::memory_order_release); }
    bool autoUpdate() const { return m_autoUpdate.load(std::memory_order_acquire); }

private:
    void run();

    GpsReaderSettings m_settings;
    receiver::WorkerSignal m_signal;
    std::thread m_thread;
    std::atomic<bool> m_requested{false};
    std::atomic<bool> m_active{false};
    std::atomic<bool> m_autoUpdate{false};
};

} // namespace gps
