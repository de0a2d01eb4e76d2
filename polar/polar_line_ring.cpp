/*
 * Keeps one zeroed block of slotCount times width bytes of picture lines and a no-signal flag per
 * slot, sized by allocate and dropped by release. The decoder fills a slot through slotForWriting
 * and then calls publish; the window copies published slots with copySlot, under the lock that
 * allocation also takes.
 */
#include "polar_line_ring.h"

#include <cstring>
#include <new>

namespace polar {

bool PolarLineRing::allocate(int slotCount, int width) {
    std::lock_guard lock(m_mutex);
    // An unchanged shape returns at once, so published lines keep their contents instead of being
    // zeroed.
    if (m_lines && slotCount == m_slots.load() && width == m_width.load())
        return true;
    m_lines.reset();
    m_withoutSignal.reset();
    // Sizes are cleared before new memory is sought, so a failed allocation leaves zero slots and
    // zero width.
    m_slots.store(0, std::memory_order_release);
    m_width.store(0, std::memory_order_release);
    if (slotCount <= 0 || width <= 0)
        return false;
    // The product is taken in size_t so that large shapes cannot overflow int; nothrow turns lack
    // of memory into a null pointer.
    m_lines.reset(
        new (std::nothrow)
            std::uint8_t[static_cast<std::size_t>(slotCount) * static_cast<std::size_t>(width)]());
    m_withoutSignal.reset(new (std::nothrow) bool[static_cast<std::size_t>(slotCount)]());
    // If either array is missing, both are dropped, so lines and flags always exist together.
    if (!m_lines || !m_withoutSignal) {
        m_lines.reset();
        m_withoutSignal.reset();
        return false;
    }
    m_slots.store(slotCount, std::memory_order_release);
    m_width.store(width, std::memory_order_release);
    return true;
}

void PolarLineRing::release() {
    std::lock_guard lock(m_mutex);
    m_lines.reset();
    m_withoutSignal.reset();
    m_slots.store(0, std::memory_order_release);
    m_width.store(0, std::memory_order_release);
}

bool PolarLineRing::allocated() const {
    std::lock_guard lock(m_mutex);
    return m_lines != nullptr;
}

std::span<std::uint8_t> PolarLineRing::slotForWriting(int slot) {
    const int slotCount = m_slots.load(std::memory_order_relaxed);
    const int width = m_width.load(std::memory_order_relaxed);
    // An out-of-range slot gives an empty span.
    if (!m_lines || slot < 0 || slot >= slotCount)
        return {};
    return {m_lines.get() + static_cast<std::size_t>(slot) * static_cast<std::size_t>(width),
            static_cast<std::size_t>(width)};
}

void PolarLineRing::publish(int slot, bool withoutSignal) {
    if (m_withoutSignal && slot >= 0 && slot < m_slots.load(std::memory_order_relaxed))
        m_withoutSignal[static_cast<std::size_t>(slot)] = withoutSignal;
    // The flag is stored before the release store, so a reader that acquires this index also sees
    // the flag.
    m_lastSlot.store(slot, std::memory_order_release);
}

bool PolarLineRing::copySlot(int slot, std::span<std::uint8_t> out, bool* withoutSignal) const {
    std::lock_guard lock(m_mutex);
    const int slotCount = m_slots.load(std::memory_order_relaxed);
    const int width = m_width.load(std::memory_order_relaxed);
    // A larger out keeps its bytes past width untouched.
    if (!m_lines || slot < 0 || slot >= slotCount || out.size() < static_cast<std::size_t>(width))
        return false;
    std::memcpy(out.data(),
                m_lines.get() + static_cast<std::size_t>(slot) * static_cast<std::size_t>(width),
                static_cast<std::size_t>(width));
    if (withoutSignal)
        *withoutSignal = m_withoutSignal[static_cast<std::size_t>(slot)];
    return true;
}

} // namespace polar
