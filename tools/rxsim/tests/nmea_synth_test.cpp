/*
 * Checks the NMEA sentences that synth::nmeaSentences builds from a GpsReport and a time. Each
 * sentence's framing and XOR checksum is verified, and the fields are read back with sscanf from
 * offset 7, which skips the dollar sign, the five-letter header and its comma. The tests cover a
 * fix in the southern and western hemispheres, a report without a fix, and minutes that round at
 * the edge of a degree.
 */
#include "tools/rxsim/nmea_synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

// The reader's conversion of ddmm.mmmm.
double degrees(double v) {
    // Splits ddmm.mmmm into whole degrees and minutes: for 3351.4080, floor(33.514080) is 33 and
    // 51.408 / 60 is 0.8568, giving 33.8568.
    const double d = std::floor(v / 100.0);
    return d + (v - 100.0 * d) / 60.0;
}

} // namespace

TEST(NmeaSynth, SentencesCarryValidChecksumsAndParseAsTheReaderParsesThem) {
    synth::GpsReport report;
    report.latitudeDeg = -33.8568;
    report.longitudeDeg = -151.2153;
    // The third argument shows up below as the .50 fraction of the time field.
    const std::time_t t = 951868799; // 2000-02-29 23:59:59 UTC
    const auto sentences = synth::nmeaSentences(report, t, 50);
    ASSERT_EQ(sentences.size(), 4u);
    for (const std::string& s : sentences) {
        SCOPED_TRACE(s);
        ASSERT_GE(s.size(), 12u);
        EXPECT_EQ(s.front(), '$');
        EXPECT_EQ(s.substr(s.size() - 2), "\r\n");
        const auto star = s.rfind('*');
        ASSERT_NE(star, std::string::npos);
        unsigned sum = 0;
        // The checksum is the XOR of every byte strictly between '$' and '*', printed as two
        // upper-case hex digits.
        for (std::size_t i = 1; i < star; ++i)
            sum ^= static_cast<unsigned char>(s[i]);
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", sum);
        EXPECT_EQ(s.substr(star + 1, 2), hex);
    }
    double time = -1, lat = -1, lon = -1, speed = -1, course = -1;
    char ns = 0, ew = 0, status = 0;
    long date = -1;
    ASSERT_EQ(
        std::sscanf(sentences[0].c_str() + 7, "%lf,%lf,%c,%lf,%c", &time, &lat, &ns, &lon, &ew), 5);
    EXPECT_DOUBLE_EQ(time, 235959.50);
    // Positions are written unsigned, and the hemisphere letter carries the sign.
    EXPECT_NEAR(degrees(lat), 33.8568, 1e-6);
    EXPECT_EQ(ns, 'S');
    EXPECT_NEAR(degrees(lon), 151.2153, 1e-6);
    EXPECT_EQ(ew, 'W');
    ASSERT_EQ(std::sscanf(sentences[2].c_str() + 7, "%lf,%c,%lf,%c,%lf,%c,%lf,%lf,%ld", &time,
                          &status, &lat, &ns, &lon, &ew, &speed, &course, &date),
              9);
    // The date field is ddmmyy, so day 29, month 02 and year 00 read as 290200.
    EXPECT_EQ(date, 290200);
    int day = 0, month = 0, year = 0;
    ASSERT_EQ(std::sscanf(sentences[3].c_str() + 7, "%lf,%d,%d,%d", &time, &day, &month, &year), 4);
    EXPECT_EQ(day, 29);
    EXPECT_EQ(month, 2);
    EXPECT_EQ(year, 2000);
}

TEST(NmeaSynth, NoFixLeavesPositionsEmptyButKeepsTheTime) {
    synth::GpsReport report;
    report.fix = false;
    const auto sentences = synth::nmeaSentences(report, 1700000000);
    double time = -1, lat = -1;
    // Without a fix, the latitude field is empty, so sscanf stops after the time and returns 1.
    EXPECT_EQ(std::sscanf(sentences[0].c_str() + 7, "%lf,%lf", &time, &lat), 1);
    // All four position fields of the second sentence are left empty.
    EXPECT_EQ(sentences[1].find("$GPGLL,,,,,"), 0u);
    int day = 0, month = 0, year = 0;
    EXPECT_EQ(std::sscanf(sentences[3].c_str() + 7, "%lf,%d,%d,%d", &time, &day, &month, &year), 4);
}

// 51.999999999 degrees is 51 degrees and 59.99999994 minutes, and rounding to four decimals must
// carry into the degrees: 5200.0000, not 5160.0000.
TEST(NmeaSynth, MinutesRoundWithoutReachingSixty) {
    synth::GpsReport report;
    report.latitudeDeg = 51.999999999;
    report.longitudeDeg = 0.0;
    const auto s = synth::nmeaSentences(report, 0)[1];
    EXPECT_EQ(s.substr(0, 32), "$GPGLL,5200.0000,N,00000.0000,E,");
}
