/*
 * The flag is written under the mutex so that a pause cannot test the flag and then miss the
 * notify, and stop notifies only after releasing the lock.
 */
#include "worker_signal.h"

namespace receiver {

void WorkerSignal::start() {
    std::lock_guard lock(m_mutex);
    m_running.store(true, std::memory_order_release);
}

void WorkerSignal::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_running.store(false, std::memory_order_release);
    }
    m_wake.notify_all();
}

bool WorkerSignal::pauseMs(int ms) {
    std::unique_lock lock(m_mutex);
    if (ms > 0) {
        // The predicate ends the wait early on stop and absorbs spurious wakeups; ms of zero or
        // less returns at once.
        m_wake.wait_for(lock, std::chrono::milliseconds(ms),
                        [this] { return !m_running.load(std::memory_order_acquire); });
    }
    return m_running.load(std::memory_order_acquire);
}

} // namespace receiver
