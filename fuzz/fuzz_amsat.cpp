// Hostile AMSAT element files, each set found taken through its orbit.

#include "working_set_record.h"

#include "skorval/amsat_format.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    skorval::parseAmsat(std::string_view(reinterpret_cast<const char*>(data), size),
                        fuzzing::storeAndFollow);
    return 0;
}
