#pragma once
// Playback of an animation sequence without its window: the speed steps, the
// player's position in the ring with its pause at the newest frame, and the
// table of frame timers that every open sequence shares.

#include "anim_ring.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace anim {

// The Animation Speed steps: positions -3..15, each a frame delay.
inline constexpr int kSpeedFirst = -3;
inline constexpr int kSpeedLast = 15;
unsigned delayForPosition(int position);
// The position of the smallest step delay at least delayMs; a delay of 0 or
// above the slowest step gives the slowest step.
int positionForDelay(unsigned delayMs);
std::string speedText(int position);

// Ticks spent on the newest frame before the loop starts again: about 2.5 s,
// at most 10 ticks.
int endPauseTicks(unsigned delayMs);

// The player's state; user-interface thread.
struct Player {
    int current = FrameRing::kPastNewest;
    bool paused = false;
    int endPause = 10;
    int endCounter = 0;
    bool waitingAtEnd = false;

    // The slot to draw: the current one, or the newest past the end.
    int shown(const FrameRing& ring) const;
    // One timer notification covering `intervals` frame delays. True when the
    // frame changed.
    bool advance(const FrameRing& ring, int intervals);
    void stepForward(const FrameRing& ring) { current = ring.next(current); }
    void stepBack(const FrameRing& ring) { current = ring.previous(current); }
};

// The frame timers of all open sequences (at most 20). A slot that has been
// notified is not notified again until its window reports the notification
// handled, so at most one frame advance per window is ever in flight.
// Owned by the user-interface thread.
class TimingTable {
public:
    static constexpr int kSlots = 20;

    // -1 when every slot is in use.
    int registerTimer(unsigned intervalMs, std::int64_t nowMs);
    void setInterval(int slot, unsigned intervalMs);
    void handled(int slot);
    void unregisterTimer(int slot);
    bool anyActive() const;

    struct Notification {
        int slot;
        int intervals;
    };
    // The slots due at nowMs, each with the intervals elapsed since its last
    // notification; marks them pending.
    std::vector<Notification> due(std::int64_t nowMs);

private:
    struct Entry {
        bool active = false;
        unsigned intervalMs = 250;
        std::int64_t lastMs = 0;
        bool pending = false;
    };
    std::array<Entry, kSlots> m_entries{};
};

} // namespace anim
