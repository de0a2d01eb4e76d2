// Hostile polar pictures (.NOA): header, announced and stored lines, all three
// satellite geometries. The first byte, when odd, claims the file is longer than
// the bytes given, as when only its start is read.

#include "polar/noa_file.h"
#include "polar/polar_picture.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    polar::PolarPicture picture;
    polar::decodeNoa(bytes, picture, (data[0] & 1) ? bytes.size() * 3 + 7 : 0);
    return 0;
}
