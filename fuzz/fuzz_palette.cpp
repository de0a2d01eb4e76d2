// Hostile palette files (.PLT).

#include "imaging/colour_table.h"
#include "imaging/palette_file.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CColourTable table;
    // Only a palette that decodes is encoded again, so the encoder sees only tables the decoder
    // accepted.
    if (imaging::decodePalette({data, size}, table))
        imaging::encodePalette(table);
    return 0;
}
