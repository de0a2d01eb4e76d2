#pragma once
// The ring of finished picture lines that the polar decoder hands to the
// reception window. The decoder writes a slot completely and only then
// publishes its index as LastSlot (release); the window reads LastSlot
// (acquire) and copies every slot up to, not including, the one last
// published, so it never reads a slot the decoder may still be writing.
//
// The decoder thread allocates and writes; the user-interface thread copies.
// Allocation and copying take the ring's lock, so a slot is never copied out of
// memory that a new allocation is replacing; writing a slot needs no lock.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>

namespace polar {

class PolarLineRing {
public:
    // Makes room for slotCount lines of width bytes, zeroed. Keeps the present
    // memory when the shape is unchanged (the window may still be copying the
    // last lines of the previous turn). False when memory could not be had; the
    // ring is then empty.
    bool allocate(int slotCount, int width);
    void release();

    bool allocated() const;
    int slotCount() const { return m_slots.load(std::memory_order_acquire); }
    int width() const { return m_width.load(std::memory_order_acquire); }

    // Decoder thread: the slot to write (empty when the ring has no memory).
    std::span<std::uint8_t> slotForWriting(int slot);
    // Decoder thread: the slot is complete; withoutSignal marks a line read
    // over lost blocks or a silent carrier.
    void publish(int slot, bool withoutSignal = false);

    // LastSlot: the most recently completed slot, -1 before the first line.
    int lastSlot() const { return m_lastSlot.load(std::memory_order_acquire); }
    // Written by the decoder at start-up and by the window for an
    // unsynchronised start.
    void setLastSlot(int slot) { m_lastSlot.store(slot, std::memory_order_release); }

    // Any thread: copies a slot into out (width bytes). False when the slot is
    // out of range, the ring has no memory or out is too small.
    bool copySlot(int slot, std::span<std::uint8_t> out, bool* withoutSignal = nullptr) const;

private:
    mutable std::mutex m_mutex;
    std::unique_ptr<std::uint8_t[]> m_lines;
    std::unique_ptr<bool[]> m_withoutSignal;
    std::atomic<int> m_slots{0};
    std::atomic<int> m_width{0};
    std::atomic<int> m_lastSlot{-1};
};

} // namespace polar
