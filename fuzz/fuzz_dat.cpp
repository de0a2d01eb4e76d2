// Hostile geostationary pictures (.DAT). The first byte chooses whether the rest
// is the whole file or only what follows the 672,000 pixel bytes, so that the
// trailer (name, title, flags) is reached without megabytes of input.

#include "geo/dat_file.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::vector<std::uint8_t> bytes;
    if (data[0] & 1)
        bytes.assign(geodoc::kDatPixelBytes, 0x55);
    bytes.insert(bytes.end(), data + 1, data + size);
    geodoc::GeoPicture picture;
    geodoc::decodeDat(bytes, picture);
    return 0;
}
