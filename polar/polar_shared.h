#pragma once
// The values the polar decoder shares with the reception window, which polls
// them every 250 ms. Each has one writer at a time, as the state table says: the
// window writes the state to start, stop, suspend or end pictures, the decoder
// writes it when it finds a start, delays or ends. All are atomics; the line ring
// publishes its slots with release/acquire.

#include "polar_line_ring.h"
#include "polar_parameters.h"
#include "polar_types.h"

#include <atomic>
#include <mutex>

namespace polar {

class PolarShared {
public:
    // PolarState value.
    std::atomic<int> state{PolarState::Ended};
    // Set once at start-up: the port gave data; the start-up is over.
    std::atomic<bool> dataPresent{false};
    std::atomic<bool> startupDone{false};
    // Consecutive silent sample pairs (at most 10) of the stream.
    std::atomic<int> noSignalCount{0};
    // Consecutive sample pairs of lines judged receiver hiss: a carrier gone
    // with the squelch open, which never reads as silence.
    std::atomic<int> hissCount{0};
    // A search within a picture has looked for 40 s without finding the sync.
    std::atomic<bool> syncLost{false};
    // Seconds left of the start delay.
    std::atomic<int> delayRemaining{0};
    // The level meter's displayed peak, 0..255.
    std::atomic<int> peakLevel{0};
    // When the latest picture start was found, seconds since 1970 (UTC).
    std::atomic<long long> pictureStartTime{0};
    // The line ring could not be allocated (the window shows message 1025).
    std::atomic<bool> ringAllocationFailed{false};

    PolarLineRing ring;

    // The signal has been gone long enough to end a picture: silence or hiss
    // for the limit's time, or no sync found.
    bool signalGone() const {
        return noSignalCount.load(std::memory_order_acquire) >= kNoSignalLimit ||
               hissCount.load(std::memory_order_acquire) >= kNoSignalLimit ||
               syncLost.load(std::memory_order_acquire);
    }
    void resetSignalWatch() {
        noSignalCount.store(0, std::memory_order_release);
        hissCount.store(0, std::memory_order_release);
    }

    PolarParameters parameters() const {
        std::lock_guard lock(m_mutex);
        return m_parameters;
    }
    void setParameters(const PolarParameters& parameters) {
        std::lock_guard lock(m_mutex);
        m_parameters = parameters;
    }

private:
    mutable std::mutex m_mutex;
    PolarParameters m_parameters;
};

} // namespace polar
