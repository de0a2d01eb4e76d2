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

// Catalogue numbers: 1..kMaxCatalogueNumber for a real satellite, 0 for none.
// Numbers up to 65535 stay in the record's 16-bit field; larger ones go to its
// full-number bytes (see SatElements).
constexpr std::uint32_t kMaxShortCatalogueNumber = 65535;
constexpr std::uint32_t kMaxCatalogueNumber = 999'999'999;
std::uint32_t catalogueNumber(const SatElements& e);
void setCatalogueNumber(SatElements& e, std::uint32_t number);

// year × 1000 + epoch day, and back (year by integer division).
double combinedEpoch(const SatElements& e);
void splitEpoch(double combined, SatElements& e);

// TRACK.SAT record (80 bytes, packed, little-endian):
//   0 name[10]  10 u16 catalogue  12 s16 year (-1 empty)  14 f64 epoch day (unaligned)
//  22 u16 element set  24 f64 inclination  32 f64 node  40 f64 eccentricity
//  48 f64 perigee  56 f64 mean anomaly  64 f64 mean motion  72 f64 decay rate
SatElements readFileRecord(std::span<const std::uint8_t> bytes);
void writeFileRecord(const SatElements& e, std::vector<std::uint8_t>& out);

// The whole TRACK.SAT: the 64 records, and only when some satellite's number is
// above 65535, a block of 64 little-endian u32 full catalogue numbers after
// them (0 where the record's own field holds the number). Readers that know
// only the records read the first 5120 bytes as ever and find 0, "no number",
// where a large one stands.
constexpr std::size_t kCatalogueBlockBytes = (kSlotCount - 1) * 4;
std::vector<std::uint8_t> writeTrackSat(std::span<const SatElements> satellites);
// Fills up to 64 satellites from a file image of whole records, with the
// catalogue block when the image holds it; the count of records read.
std::size_t readTrackSat(std::span<const std::uint8_t> bytes, std::span<SatElements> satellites);

} // namespace skorval
