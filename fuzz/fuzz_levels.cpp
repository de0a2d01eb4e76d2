// Hostile level lists (LEVELS.TXT).

#include "receiver/level_list.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The parsed list is discarded, so the fuzzer only watches the parse itself for crashes.
    receiver::LevelList::parse(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
