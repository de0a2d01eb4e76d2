// Hostile element databases (TRACK.SAT, also as downloaded whole): 80-byte
// records read as the library loads them, each then taken through its orbit.

#include "orbit_from_elements.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The library reads at most 64 records and takes whole ones only.
    const std::size_t records =
        std::min<std::size_t>(size, skorval::kTrackSatBytes) / skorval::kFileRecordBytes;
    for (std::size_t k = 0; k < records; ++k) {
        const SatElements e = skorval::readFileRecord(
            {data + k * skorval::kFileRecordBytes, skorval::kFileRecordBytes});
        skorval::recordName(e);
        fuzzing::followOrbit(e, k == 0);
    }
    return 0;
}
