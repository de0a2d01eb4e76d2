// Hostile compressed disk files (SZDD): the header check and the expander.

#include "install/szdd_expander.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    std::uint32_t length = 0;
    if (installer::checkSzddHeader(file, &length) != installer::SzddHeaderCheck::Compressed)
        return 0;
    installer::SzddExpander expander(length);
    std::vector<std::uint8_t> out;
    // In small pieces, as files are read, so items split between pieces occur.
    for (std::size_t at = installer::kSzddHeaderSize; at < size; at += 7) {
        out.clear();
        if (!expander.feed(file.subspan(at, std::min<std::size_t>(7, size - at)), out))
            break;
    }
    return 0;
}
