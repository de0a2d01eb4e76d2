// Hostile NMEA 0183 from a GPS receiver: single sentences, and a byte stream
// through the collector of one update (line noise, cut sentences, any date).

#include "gps/nmea_sentence.h"

#include <QDate>

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    gps::parseNmeaSentence(std::string_view(reinterpret_cast<const char*>(data), size));
    gps::NmeaCollector collector(QDate(2026, 1, 1));
    for (std::size_t i = 0; i < size; ++i)
        collector.feed(data[i]);
    return 0;
}
