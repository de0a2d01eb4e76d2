#pragma once
// Stopping and pausing a worker thread. A worker checks running() between steps
// and pauses with waitFor(), which a stop request ends at once; the stopper then
// waits in steps of 50 ms for the worker to report that it has ended.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

class WorkerSignal {
public:
    // Worker side: false once a stop was requested.
    bool running() const { return !m_stop.load(std::memory_order_acquire); }
    // Worker side: pauses for the given time; returns false when a stop request
    // ended the pause (or had already been made).
    bool waitFor(std::chrono::milliseconds duration) {
        std::unique_lock lock(m_mutex);
        return !m_wake.wait_for(lock, duration, [this] { return m_stop.load(); });
    }
    // Worker side: reports that it has ended.
    void markEnded() { m_ended.store(true, std::memory_order_release); }

    // Controller side.
    void requestStop() {
        {
            std::lock_guard lock(m_mutex);
            m_stop.store(true, std::memory_order_release);
        }
        m_wake.notify_all();
    }
    bool ended() const { return m_ended.load(std::memory_order_acquire); }
    // Waits in 50 ms steps for the worker to end; false when it had not ended
    // within the limit.
    bool waitEnded(std::chrono::milliseconds limit) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!ended()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::unique_lock lock(m_mutex);
            m_wake.wait_for(lock, std::chrono::milliseconds(50));
        }
        return true;
    }
    void reset() {
        m_stop.store(false);
        m_ended.store(false);
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ended{false};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_wake;
};

} // namespace platform
