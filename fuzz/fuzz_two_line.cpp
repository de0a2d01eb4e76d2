// Hostile two-line element files, each set found taken through its orbit.

#include "working_set_record.h"

#include "skorval/progress_sink.h"
#include "skorval/two_line_format.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    skorval::NullProgress progress;
    skorval::parseTwoLine(std::string_view(reinterpret_cast<const char*>(data), size),
                          fuzzing::storeAndFollow, progress);
    return 0;
}
