#pragma once
// The NMEA 0183 sentences of a GPS receiver behind the interface's pass-through:
// GGA, GLL, RMC and ZDA once a second, at 4800 baud (480 characters a second).

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace synth {

struct GpsReport {
    double latitudeDeg = 52.2053; // north positive
    double longitudeDeg = 0.1218; // east positive, as NMEA writes it
    double altitudeM = 18.0;
    // Without a fix the receiver still tells the time from its own clock but
    // leaves every position field empty.
    bool fix = true;
};

// Two upper-case hexadecimal digits: the exclusive or of every character between
// "$" and "*".
std::string nmeaChecksum(std::string_view body);

// One second's sentences for the UTC time utc (seconds since 1970) plus
// centiseconds, each "$...*hh" followed by CR LF.
std::vector<std::string> nmeaSentences(const GpsReport& report, std::time_t utc,
                                       int centiseconds = 0);

} // namespace synth
