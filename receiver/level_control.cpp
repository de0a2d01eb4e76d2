/*
 * Carries out the level windows' requests on the worker thread and runs the peak meter over each
 * block read from the port. A request is one packed word, with the kind in bits 16 and up and the
 * value in the low 16 bits. processBlock measures the block, then takes a Step or Set request
 * whole, or for auto search makes one step per fresh reading. Every command sent also updates the
 * level record.
 */
#include "level_control.h"

#include <algorithm>
#include <cstdlib>

namespace receiver {

namespace {

// A reading is one peak over this many sample pairs (about half a second).
constexpr int kPairsPerReading = 1200;
constexpr int kOverload = 255;
constexpr int kFarBelow = 180;
constexpr int kJustBelow = 245;

} // namespace

std::vector<std::uint8_t> setLevelSequence(int level) {
    level = std::clamp(level, kMinLevel, kMaxLevel);
    std::vector<std::uint8_t> bytes(13, levelDownCommand(8));
    // Level 36 gives fullSteps 4 and a final up 4, and level 99 gives 12 and up 3, so the last
    // step is always 1 to 8.
    const int fullSteps = (level + 7) / 8 - 1;
    bytes.insert(bytes.end(), static_cast<std::size_t>(fullSteps), levelUpCommand(8));
    bytes.push_back(levelUpCommand(level - 8 * fullSteps));
    return bytes;
}

bool LevelControl::requestStep(int delta) {
    // Posting only over 0 keeps repeated clicks from overwriting a waiting request; on failure
    // expected holds that request and false is returned.
    int expected = 0;
    return m_request.compare_exchange_strong(expected, packRequest(Request::Step, delta),
                                             std::memory_order_acq_rel);
}

void LevelControl::requestSet(int level) {
    // Set and auto search replace any waiting request, including a running search.
    m_request.store(packRequest(Request::Set, level), std::memory_order_release);
}

void LevelControl::requestAutoSearch() {
    m_request.store(packRequest(Request::AutoSearch, 0), std::memory_order_release);
}

void LevelControl::clearRequest() {
    m_request.store(0, std::memory_order_release);
}

LevelControl::Request LevelControl::pendingRequest() const {
    return static_cast<Request>(m_request.load(std::memory_order_acquire) >> 16);
}

void LevelControl::setLevel(int level, LevelCommandSink& sink) {
    for (std::uint8_t b : setLevelSequence(level))
        sink.sendLevelCommand(b);
    // The record is clamped exactly as setLevelSequence clamps the level it sends.
    setLevelRecord(std::clamp(level, kMinLevel, kMaxLevel));
}

void LevelControl::stepLevel(int delta, LevelCommandSink& sink) {
    const int current = level();
    // At an end of the scale the step is dropped and no command is sent.
    if (delta > 0 && current >= kMaxLevel)
        return;
    if (delta < 0 && current <= kMinLevel)
        return;
    // The step nibble carries at most 8, and the record is clamped: at level 97 a step of +5 sends
    // up 5 and records 99.
    const int n = std::min(std::abs(delta), 8);
    sink.sendLevelCommand(delta > 0 ? levelUpCommand(n) : levelDownCommand(n));
    setLevelRecord(std::clamp(current + (delta > 0 ? n : -n), kMinLevel, kMaxLevel));
}

void LevelControl::measure(std::span<const std::uint8_t> block) {
    // Pairs of neighbouring samples: a lone spike is noise, a peak that two
    // samples in a row reach is signal. The last pair of a block is left out.
    const std::size_t count = block.size();
    for (std::size_t i = 0; i + 2 < count; i += 2) {
        const int a = block[i];
        const int b = block[i + 1];
        // Both samples must exceed the running peak, and the peak takes the lower of the two:
        // samples 200 and 230 over a peak of 150 raise it to 200.
        if (a > m_pairPeak && b > m_pairPeak)
            m_pairPeak = std::min(a, b);
        // The displayed peak rises at once, within a reading.
        if (m_pairPeak > m_displayedPeak.load(std::memory_order_relaxed))
            m_displayedPeak.store(m_pairPeak, std::memory_order_release);
        // After more than 1200 pairs the reading closes; the displayed peak is reset to this
        // reading's peak, which may lower it.
        if (++m_pairCount > kPairsPerReading) {
            m_displayedPeak.store(m_pairPeak, std::memory_order_release);
            m_pairCount = 0;
            m_pairPeak = 0;
            m_newReading = true;
        }
    }
}

void LevelControl::autoSearchStep(LevelCommandSink& sink) {
    const int expected = packRequest(Request::AutoSearch, 0);
    // Clears only a request still equal to the auto search, so a request posted meanwhile
    // survives.
    auto finish = [&] {
        int e = expected;
        m_request.compare_exchange_strong(e, 0, std::memory_order_acq_rel);
    };
    const int peak = displayedPeak();
    int current = level();
    // On overload the level drops 5; at the bottom of the scale the search ends.
    if (peak >= kOverload) {
        sink.sendLevelCommand(levelDownCommand(5));
        current -= 5;
        if (current < kMinLevel) {
            current = kMinLevel;
            finish();
        }
        setLevelRecord(current);
        return;
    }
    // A peak of 245 to 254 is the target and ends the search.
    if (peak >= kJustBelow) {
        finish();
        return;
    }
    // Far below the target the level rises by 5, and nearer it by 1.
    if (peak < kFarBelow) {
        sink.sendLevelCommand(levelUpCommand(5));
        current += 5;
    } else {
        sink.sendLevelCommand(levelUpCommand(1));
        current += 1;
    }
    if (current > kMaxLevel) {
        current = kMaxLevel;
        finish();
    }
    setLevelRecord(current);
}

void LevelControl::processBlock(std::span<const std::uint8_t> block, LevelCommandSink& sink) {
    // With the meter off even a pending Set waits.
    if (!meterActive())
        return;
    measure(block);
    const int request = m_request.load(std::memory_order_acquire);
    const auto kind = static_cast<Request>(request >> 16);
    if (kind != Request::AutoSearch)
        m_newReading = false; // the search starts from a fresh reading
    if (kind == Request::None)
        return;
    if (kind == Request::AutoSearch) {
        // Each step is judged on a peak measured wholly after the previous step.
        if (m_newReading) {
            m_newReading = false;
            autoSearchStep(sink);
        }
        return;
    }
    // A single request is taken whole; a newer one posted meanwhile stays.
    int taken = request;
    // The exchange fails if the word changed since the load; the newer request then waits for the
    // next block.
    if (!m_request.compare_exchange_strong(taken, 0, std::memory_order_acq_rel))
        return;
    // The cast sign-extends the value, so a step of -1 stored as 0xFFFF comes back as -1.
    const int value = static_cast<std::int16_t>(request & 0xFFFF);
    if (kind == Request::Step)
        stepLevel(value, sink);
    else if (kind == Request::Set)
        setLevel(value, sink);
}

} // namespace receiver
