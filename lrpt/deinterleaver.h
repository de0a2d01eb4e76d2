#pragma once
// The 80k mode's interleaving, undone on a whole recording of soft bits.
// After the convolutional code the satellite spreads bits over a
// convolutional interleaver of 36 branches (branch j delayed by j x 2048
// cells) and puts a marker byte 0x27 before every 72 coded bits. The markers
// give the phase (rotation and mirror) and where the blocks start; they are
// removed, and each bit taken back from the place its branch delayed it to.
// Runs on the caller's thread.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lrpt {

constexpr int kInterleaveBlockBits = 80; // marker byte + 72 coded bits
constexpr int kInterleaveMarkerBits = 8;
constexpr std::uint8_t kInterleaveMarker = 0x27;
constexpr int kInterleaveBranches = 36;
constexpr int kInterleaveDelayCells = 2048;

struct DeinterleaveStats {
    int windowsLocked = 0;
    int windowsUnlocked = 0; // no marker pattern found: their bits are left neutral
};

// Soft bits in phase with the markers, markers removed, in the order the
// convolutional encoder made them, from 35 x 36 x 2048 bits before the first
// one received to the last: bits whose copies fell outside the recording are
// left neutral.
// branchDelayReversed: the first branch after a marker is the longest.
std::vector<std::int8_t> deinterleave(std::span<const std::int8_t> soft, DeinterleaveStats& stats,
                                      bool branchDelayReversed = false);

} // namespace lrpt
