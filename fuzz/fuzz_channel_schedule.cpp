// Hostile channel schedules (HALVEX.CHN), and the look-up of every minute.

#include "geo/channel_schedule.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    reception::ChannelSchedule::fromBytes(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
