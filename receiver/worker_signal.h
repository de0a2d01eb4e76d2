#pragma once
// The running flag of a reception worker together with the event its pauses wait
// on. Stopping clears the flag and wakes every pause at once, so a worker never
// sits out a 50 ms step or a 5 s read after it has been told to end.

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <atomic>

namespace receiver {

// Shared between the worker thread (which pauses on it and checks it) and the
// user-interface thread (which stops it).
class WorkerSignal {
public:
    bool running() const { return m_running.load(std::memory_order_acquire); }

    // Arms the signal for a new run.
    void start();
    // Clears the running flag and wakes every pause.
    void stop();

    // Sleeps for the given time unless stopped first; returns running().
    bool pauseMs(int ms);

private:
    std::atomic<bool> m_running{true};
    std::mutex m_mutex;
    std::condition_variable m_wake;
};

} // namespace receiver
