#pragma once
// The interface's input level as this program last commanded it, the peak meter
// that watches the sample stream while a level window is open, and the requests
// that the level windows post to the worker. The interface never reports its
// level; the program keeps its own record and drives the level with relative
// step commands only.

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

namespace receiver {

// Level command bytes: the low nibble names the operation, the high nibble n
// carries the step (1 to 8).
constexpr std::uint8_t levelDownCommand(int n) {
    return static_cast<std::uint8_t>(((n & 0x0F) << 4) | 0x08);
}
constexpr std::uint8_t levelUpCommand(int n) {
    return static_cast<std::uint8_t>(((n & 0x0F) << 4) | 0x09);
}

constexpr int kMinLevel = 1;
constexpr int kMaxLevel = 99;

// The bytes that set an absolute level: thirteen steps of 8 down reach the
// bottom of the scale from anywhere, then steps of 8 up and the remainder.
// Levels outside 1..99 are taken as the nearest end of the scale.
std::vector<std::uint8_t> setLevelSequence(int level);

// Where the level commands go; the link writes each byte as one command.
class LevelCommandSink {
public:
    virtual ~LevelCommandSink() = default;
    virtual void sendLevelCommand(std::uint8_t command) = 0;
};

// The level fields of one link. The request and meter switches are written by the
// user-interface thread; the meter and the level are kept by the worker and read
// by the user-interface thread.
class LevelControl {
public:
    enum class Request { None = 0, Step = 1, Set = 2, AutoSearch = 3 };

    // --- user-interface thread ---
    void setMeterActive(bool on) { m_meterActive.store(on, std::memory_order_release); }
    bool meterActive() const { return m_meterActive.load(std::memory_order_acquire); }
    int displayedPeak() const { return m_displayedPeak.load(std::memory_order_acquire); }
    // Posts a step of +1 or -1 unless a request is still pending; true when posted.
    bool requestStep(int delta);
    void requestSet(int level);
    void requestAutoSearch();
    void clearRequest();
    Request pendingRequest() const;
    bool autoSearchRunning() const { return pendingRequest() == Request::AutoSearch; }

    // --- both ---
    int level() const { return m_level.load(std::memory_order_acquire); }

    // --- worker thread ---
    void setLevelRecord(int level) { m_level.store(level, std::memory_order_release); }
    // Absolute level: the full sequence, then the record.
    void setLevel(int level, LevelCommandSink& sink);
    // One relative command of +1, -1, +5 or -5, kept inside 1..99.
    void stepLevel(int delta, LevelCommandSink& sink);
    // Feeds one block read from the port through the meter (when active) and
    // carries out a pending request.
    void processBlock(std::span<const std::uint8_t> block, LevelCommandSink& sink);

private:
    static int packRequest(Request kind, int value) {
        return (static_cast<int>(kind) << 16) | (value & 0xFFFF);
    }
    void measure(std::span<const std::uint8_t> block);
    void autoSearchStep(LevelCommandSink& sink);

    std::atomic<bool> m_meterActive{false};
    // Kind and value in one word, so a request is posted and taken whole.
    std::atomic<int> m_request{0};
    std::atomic<int> m_level{36};
    std::atomic<int> m_displayedPeak{0};

    // Meter state, worker thread only.
    int m_pairPeak = 0;
    int m_pairCount = 0;
    bool m_newReading = false;
};

} // namespace receiver
