// Hostile geostationary autosave schedules (GEOSCHED.SCH).

#include "geo/autosave_schedule.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The parsed schedule is thrown away; the only thing under test is that any bytes parse
    // without a crash or hang.
    reception::AutosaveSchedule::parse(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
