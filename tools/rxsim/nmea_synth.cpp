/*
 * Builds the sentences a GPS receiver sends in one second: nmeaSentences formats the UTC time and
 * date once, then writes GGA, GLL and RMC carrying the position when the report has a fix, or
 * empty position fields and a void status when it has none, and always ends with ZDA. Each body
 * goes through sentence(), which wraps it in "$", the checksum from nmeaChecksum and CR LF.
 */
#include "nmea_synth.h"

#include <cmath>
#include <cstdio>

namespace synth {

namespace {

std::string sentence(const std::string& body) {
    return "$" + body + "*" + nmeaChecksum(body) + "\r\n";
}

// ddmm.mmmm or dddmm.mmmm; the minutes are rounded first so that 59.99996
// minutes never prints as "60.0000".
std::string angle(double deg, int degreeDigits) {
    const double a = std::abs(deg);
    // The sign is dropped above and carried by the hemisphere letter instead; 52.2053 degrees
    // gives 31323180 ten-thousandths of a minute, 52 whole degrees leave 123180, printed as
    // "5212.3180".
    long tenThousandths = std::lround(a * 60.0 * 10000.0);
    const long wholeDeg = tenThousandths / (60L * 10000L);
    tenThousandths -= wholeDeg * 60L * 10000L;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%0*ld%02ld.%04ld", degreeDigits, wholeDeg,
                  tenThousandths / 10000L, tenThousandths % 10000L);
    return buf;
}

} // namespace

std::string nmeaChecksum(std::string_view body) {
    unsigned sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    char buf[4];
    // The exclusive or of bytes never exceeds 0xFF, so two digits and the terminator fill buf
    // exactly.
    std::snprintf(buf, sizeof buf, "%02X", sum & 0xFFu);
    return buf;
}

std::vector<std::string> nmeaSentences(const GpsReport& report, std::time_t utc, int centiseconds) {
    std::tm t{};
    // tm_mon counts from 0 and tm_year from 1900, hence the +1, the +1900 and the two-digit year
    // from tm_year % 100 below.
    gmtime_r(&utc, &t);
    char time[16];
    // Only the last two digits of centiseconds are kept, so 150 prints as "50".
    std::snprintf(time, sizeof time, "%02d%02d%02d.%02d", t.tm_hour, t.tm_min, t.tm_sec,
                  centiseconds % 100);
    char date[40];
    std::snprintf(date, sizeof date, "%02d%02d%02d", t.tm_mday, t.tm_mon + 1, t.tm_year % 100);
    char zda[96];
    std::snprintf(zda, sizeof zda, "GPZDA,%s,%02d,%02d,%04d,00,00", time, t.tm_mday, t.tm_mon + 1,
                  t.tm_year + 1900);

    std::vector<std::string> out;
    if (report.fix) {
        const std::string lat = angle(report.latitudeDeg, 2);
        const std::string ns = report.latitudeDeg < 0 ? "S" : "N";
        const std::string lon = angle(report.longitudeDeg, 3);
        const std::string ew = report.longitudeDeg < 0 ? "W" : "E";
        char alt[16];
        std::snprintf(alt, sizeof alt, "%.1f", report.altitudeM);
        out.push_back(sentence("GPGGA," + std::string(time) + "," + lat + "," + ns + "," + lon +
                               "," + ew + ",1,08,0.9," + alt + ",M,47.0,M,,"));
        out.push_back(
            sentence("GPGLL," + lat + "," + ns + "," + lon + "," + ew + "," + time + ",A,A"));
        out.push_back(sentence("GPRMC," + std::string(time) + ",A," + lat + "," + ns + "," + lon +
                               "," + ew + ",0.0,0.0," + date + ",,,A"));
    } else {
        // Without a fix the quality is 0, the satellite count 00 and the dilution 99.9, while the
        // time fields still follow the clock.
        out.push_back(sentence("GPGGA," + std::string(time) + ",,,,,0,00,99.9,,M,,M,,"));
        out.push_back(sentence("GPGLL,,,,," + std::string(time) + ",V,N"));
        out.push_back(sentence("GPRMC," + std::string(time) + ",V,,,,,,," + date + ",,,N"));
    }
    // ZDA is built without its checksum above and framed here, last in both cases.
    out.push_back(sentence(zda));
    return out;
}

} // namespace synth
