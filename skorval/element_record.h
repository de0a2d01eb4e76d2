#pragma once
// The element record of one table slot: the Sun's fixed entry, empty slots,
// names, combined epochs, and the 80-byte record of TRACK.SAT.

#include "include/skorval.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace skorval {

constexpr int kSlotCount = 65; // slot 0 is the Sun, 1..64 satellites
constexpr int kFirstSatelliteSlot = 1;
constexpr std::size_t kTableBytes = kSlotCount * sizeof(SatElements);
constexpr std::size_t kFileRecordBytes = 80;
constexpr std::size_t kTrackSatBytes = (kSlotCount - 1) * kFileRecordBytes; // 5120
constexpr std::size_t kMaxUserNameLength = 8;

// A zero record with the empty-slot year.
SatElements emptyRecord();

// The Sun as a body on a Keplerian orbit about the Earth: the orbit elements of
// the apparent Sun at the March equinox of 1989.
SatElements sunRecord();

inline bool isInUse(const SatElements& e) {
    return e.epochYear >= 0;
}

// The name as text; a name without a terminator in its 10 bytes is cut to 9.
std::string recordName(const SatElements& e);
void setRecordName(SatElements& e, const std::string& name);

// year × 1000 + epoch day, and back (year by integer division).
double combinedEpoch(const SatElements& e);
void splitEpoch(double combined, SatElements& e);

// TRACK.SAT record (80 bytes, packed, little-endian):
//   0 name[10]  10 u16 catalogue  12 s16 year (-1 empty)  14 f64 epoch day (unaligned)
//  22 u16 element set  24 f64 inclination  32 f64 node  40 f64 eccentricity
//  48 f64 perigee  56 f64 mean anomaly  64 f64 mean motion  72 f64 decay rate
SatElements readFileRecord(std::span<const std::uint8_t> bytes);
void writeFileRecord(const SatElements& e, std::vector<std::uint8_t>& out);

} // namespace skorval
