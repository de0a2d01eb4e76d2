/*
 * Maps speed positions to frame delays through a fixed table, steps a Player through a FrameRing
 * with a pause on the newest frame, and schedules frame notifications for up to twenty slots. A
 * caller registers a TimingTable slot, polls due() with the current time, passes each
 * notification's interval count to a Player's advance(), and must call handled() before that slot
 * can be notified again. endPauseTicks gives a tick count in the form Player::endPause holds.
 */
#include "anim_playback.h"

#include <algorithm>
#include <cstdio>

namespace anim {
namespace {

// Index is position + 3; delays fall as the position rises, so position 1 is 1000 ms and 15 is 33
// ms.
constexpr std::array<unsigned, kSpeedLast - kSpeedFirst + 1> kDelays{
    5000, 4000, 3000, 2000, 1000, 500, 333, 250, 200, 166, 143, 125, 111, 100, 83, 67, 50, 40, 33};

} // namespace

unsigned delayForPosition(int position) {
    // Out-of-range positions take the nearest end step.
    position = std::clamp(position, kSpeedFirst, kSpeedLast);
    return kDelays[static_cast<std::size_t>(position - kSpeedFirst)];
}

int positionForDelay(unsigned delayMs) {
    if (delayMs == 0)
        return kSpeedFirst;
    // Scans from the fastest step down and stops at the first delay not below delayMs: 300 ms
    // passes 250 at position 4 and returns 3 (333 ms).
    for (int p = kSpeedLast; p >= kSpeedFirst; --p)
        if (delayForPosition(p) >= delayMs)
            return p;
    return kSpeedFirst;
}

// Positions 2..9 are exact rates and print as the position itself; others print 1000 / delay, with
// two decimals below 1 (position 0 gives 0.50) and none above 9 (position 15 gives 30).
std::string speedText(int position) {
    char text[64];
    if (position == 1)
        return "Speed : 1 frame/sec";
    if (position >= 2 && position <= 9)
        std::snprintf(text, sizeof text, "Speed : %d frames/sec", position);
    else if (position < 1)
        std::snprintf(text, sizeof text, "Speed : %5.2f frames/sec",
                      1000.0 / delayForPosition(position));
    else
        std::snprintf(text, sizeof text, "Speed : %5.0f frames/sec",
                      1000.0 / delayForPosition(position));
    return text;
}

// 2500 / delay, capped at 10: 250 ms gives 10 ticks, 1000 ms gives 2, and delays above 2500 ms
// give 0.
int endPauseTicks(unsigned delayMs) {
    if (delayMs == 0)
        return 10;
    return static_cast<int>(std::min(10u, 2500u / delayMs));
}

int Player::shown(const FrameRing& ring) const {
    return current == FrameRing::kPastNewest ? ring.newest() : current;
}

// However many intervals have elapsed, at most one frame step is taken; intervals only shorten the
// end pause, and a pause that ends in this call lets the step happen at once.
bool Player::advance(const FrameRing& ring, int intervals) {
    if (paused)
        return false;
    if (waitingAtEnd) {
        endCounter += std::max(1, intervals);
        if (endCounter >= endPause)
            waitingAtEnd = false;
    }
    if (!ring.count || waitingAtEnd)
        return false;
    current = ring.next(current);
    // Reached only from the newest slot; shown() keeps drawing the newest while the end pause
    // counts.
    if (current == FrameRing::kPastNewest) {
        waitingAtEnd = true;
        endCounter = 0;
        return false; // the newest frame stays up
    }
    return true;
}

int TimingTable::registerTimer(unsigned intervalMs, std::int64_t nowMs) {
    for (int i = 0; i < kSlots; ++i) {
        Entry& e = m_entries[static_cast<std::size_t>(i)];
        if (e.active)
            continue;
        // Intervals below 1 ms become 1, so due() never divides by zero.
        e = Entry{true, std::max(1u, intervalMs), nowMs, false};
        return i;
    }
    return -1;
}

void TimingTable::setInterval(int slot, unsigned intervalMs) {
    if (slot >= 0 && slot < kSlots)
        m_entries[static_cast<std::size_t>(slot)].intervalMs = std::max(1u, intervalMs);
}

void TimingTable::handled(int slot) {
    if (slot >= 0 && slot < kSlots)
        m_entries[static_cast<std::size_t>(slot)].pending = false;
}

// Returns the slot to its inactive default, so registerTimer can hand it out again.
void TimingTable::unregisterTimer(int slot) {
    if (slot >= 0 && slot < kSlots)
        m_entries[static_cast<std::size_t>(slot)] = Entry{};
}

bool TimingTable::anyActive() const {
    return std::any_of(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.active; });
}

std::vector<TimingTable::Notification> TimingTable::due(std::int64_t nowMs) {
    std::vector<Notification> out;
    for (int i = 0; i < kSlots; ++i) {
        Entry& e = m_entries[static_cast<std::size_t>(i)];
        // Due only once strictly more than the interval has passed and the previous notification
        // has been handled.
        if (!e.active || e.pending || e.lastMs + e.intervalMs >= nowMs)
            continue;
        // Whole intervals since the last notification: interval 250, last 1000, now 1600 gives 2;
        // lastMs jumps to now, so the 100 ms remainder is not carried over.
        const auto intervals = static_cast<int>((nowMs - e.lastMs) / e.intervalMs);
        e.lastMs = nowMs;
        e.pending = true;
        out.push_back({i, intervals});
    }
    return out;
}

} // namespace anim
