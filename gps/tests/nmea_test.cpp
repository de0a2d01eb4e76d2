// NMEA sentences as receivers send them: positions in every hemisphere, times
// and dates, sentences without a fix, and the faults of a serial line.

#include "gps/gps_date.h"
#include "gps/nmea_sentence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

using namespace gps;

namespace {

struct Case {
    const char* sentence;
    bool parsed;
    std::optional<double> latitudeDeg;
    std::optional<double> westLongitudeDeg;
    const char* time; // "hh:mm:ss.zzz" or nullptr
    const char* date; // "yyyy-MM-dd" or nullptr
};

const Case kCases[] = {
    // Northern and western, no date.
    {"$GPGLL,5209.60,N,00033.00,W,123456.00,A*19", true, 52.16, 0.55, "12:34:56.000", nullptr},
    {"$GPRMC,123456.00,A,5209.60,N,00033.00,W,0.0,0.0,140524,,,A*45", true, 52.16, 0.55,
     "12:34:56.000", "2024-05-14"},
    // Southern and eastern: east is negative in the orbit code's counting.
    {"$GPRMC,081836,A,3751.65,S,14507.36,E,000.0,360.0,130998,011.3,E*62", true, -37.860833,
     -145.122667, "08:18:36.000", "1998-09-13"},
    {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47", true, 48.1173, -11.516667,
     "12:35:19.000", nullptr},
    {"$GPGGA,172814.0,3723.46587704,N,12202.26957864,W,2,6,1.2,18.893,M,-25.669,M,2.0,0031*4F",
     true, 37.391098, 122.037826, "17:28:14.000", nullptr},
    {"$GPZDA,201530.00,04,07,2002,00,00*60", true, std::nullopt, std::nullopt, "20:15:30.000",
     "2002-07-04"},
    // Two-digit years either side of 1980.
    {"$GPRMC,101010,A,5209.60,N,00033.00,W,0.0,0.0,010300,,,A*69", true, 52.16, 0.55,
     "10:10:10.000", "2000-03-01"},
    {"$GPRMC,101010,A,5209.60,N,00033.00,W,0.0,0.0,311299,,,A*6A", true, 52.16, 0.55,
     "10:10:10.000", "1999-12-31"},
    // The last minute of the day gives no time; a date that does not exist none.
    {"$GPRMC,235930.00,A,5209.60,N,00033.00,W,0.0,0.0,140524,,,A*4C", true, 52.16, 0.55, nullptr,
     "2024-05-14"},
    {"$GNRMC,123456.00,A,5209.60,N,00033.00,W,0.0,0.0,310224,,,A*5B", true, 52.16, 0.55,
     "12:34:56.000", nullptr},
    // No fix: empty fields, fix quality 0, status V.
    {"$GPGGA,123456.00,,,,,0,00,99.9,,M,,M,,*58", true, std::nullopt, std::nullopt, "12:34:56.000",
     nullptr},
    {"$GPGGA,123456.00,5209.60,N,00033.00,W,0,00,99.9,,M,,M,,*79", true, std::nullopt, std::nullopt,
     "12:34:56.000", nullptr},
    {"$GPRMC,123456.00,V,5209.60,N,00033.00,W,,,140524,,,N*5D", true, std::nullopt, std::nullopt,
     nullptr, nullptr},
    // A latitude off the Earth, a hemisphere that is no hemisphere.
    {"$GPGLL,9130.00,N,00033.00,W,123456.00,A*1A", true, std::nullopt, 0.55, "12:34:56.000",
     nullptr},
    {"$GPGLL,5209.60,X,00033.00,W,123456.00,A*0F", true, std::nullopt, 0.55, "12:34:56.000",
     nullptr},
    // Receivers that send no checksum: read whole.
    {"$GPGLL,5209.60,N,00033.00,W,123456.00,A", true, 52.16, 0.55, "12:34:56.000", nullptr},
    {"$GPRMC,123456.00,A,5209.60,N,00033.00,W,0.0,0.0,140524,,", true, 52.16, 0.55, "12:34:56.000",
     "2024-05-14"},
    // Line faults: a wrong checksum, sentences cut short without a checksum, a
    // checksum cut short.
    {"$GPGLL,5209.60,N,00033.00,W,123456.00,A*18", false, {}, {}, nullptr, nullptr},
    {"$GPGLL,5209.60,N,00033.00,W,1234", false, {}, {}, nullptr, nullptr},
    {"$GPRMC,123456.00,A,5209.60,N,00033.00,W,0.0,0.0,1405", false, {}, {}, nullptr, nullptr},
    {"$GPGLL,5209.60,N,00033.00,W,123456.00,A*1", false, {}, {}, nullptr, nullptr},
    {"$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74",
     false,
     {},
     {},
     nullptr,
     nullptr},
    {"$GP", false, {}, {}, nullptr, nullptr},
};

std::string describe(const std::optional<int>& ms) {
    return ms ? QTime::fromMSecsSinceStartOfDay(*ms).toString("hh:mm:ss.zzz").toStdString()
              : std::string("none");
}

void feed(NmeaCollector& c, const std::string& text, std::optional<QDateTime>* clock = nullptr) {
    for (char ch : text) {
        const auto t = c.feed(static_cast<std::uint8_t>(ch));
        if (t && clock)
            *clock = t;
    }
}

// A program built early in 2024, for the sentences recorded that year.
const QDate kBuiltEarly2024(2024, 1, 10);

} // namespace

TEST(NmeaSentence, ReadsTheFieldsOfRealSentences) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.sentence);
        const auto v = parseNmeaSentence(c.sentence);
        ASSERT_EQ(v.has_value(), c.parsed);
        if (!v)
            continue;
        ASSERT_EQ(v->latitudeDeg.has_value(), c.latitudeDeg.has_value());
        if (c.latitudeDeg) {
            EXPECT_NEAR(*v->latitudeDeg, *c.latitudeDeg, 1e-5);
        }
        ASSERT_EQ(v->westLongitudeDeg.has_value(), c.westLongitudeDeg.has_value());
        if (c.westLongitudeDeg) {
            EXPECT_NEAR(*v->westLongitudeDeg, *c.westLongitudeDeg, 1e-5);
        }
        EXPECT_EQ(describe(v->timeOfDayMs), c.time ? c.time : "none");
        EXPECT_EQ(v->date ? v->date->toString("yyyy-MM-dd").toStdString() : "none",
                  c.date ? c.date : "none");
    }
}

TEST(NmeaCollector, SetsTheClockOnceOneSecondAheadAfterAPosition) {
    NmeaCollector c(kBuiltEarly2024);
    std::optional<QDateTime> clock;
    // A date before any position: a receiver without a fix is no clock.
    feed(c, "$GPZDA,123456.00,14,05,2024,00,00*65\r\n", &clock);
    EXPECT_FALSE(clock);
    feed(c, "$GPGLL,5209.60,N,00033.00,W,123456.00,A*19\r\n", &clock);
    EXPECT_TRUE(c.havePosition());
    EXPECT_FALSE(clock) << "GLL carries no date";
    feed(c, "$GPRMC,123456.00,A,5209.60,N,00033.00,W,0.0,0.0,140524,,,A*45\r\n", &clock);
    ASSERT_TRUE(clock);
    EXPECT_EQ(*clock, QDateTime(QDate(2024, 5, 14), QTime(12, 34, 57), Qt::UTC));
    EXPECT_TRUE(c.timeTaken());
    clock.reset();
    feed(c, "$GPRMC,125959.50,A,5209.60,N,00033.00,W,0.0,0.0,140524,,,A*44\r\n", &clock);
    EXPECT_FALSE(clock) << "the time is taken once an update";
}

TEST(NmeaCollector, CarriesTheAddedSecondIntoTheMinute) {
    NmeaCollector c(kBuiltEarly2024);
    std::optional<QDateTime> clock;
    feed(c, "$GPRMC,125959.50,A,5209.60,N,00033.00,W,0.0,0.0,140524,,,A*44\r\n", &clock);
    ASSERT_TRUE(clock);
    EXPECT_EQ(*clock, QDateTime(QDate(2024, 5, 14), QTime(13, 0, 0, 500), Qt::UTC));
}

TEST(NmeaCollector, SurvivesLineNoiseAndOverlongText) {
    NmeaCollector c;
    EXPECT_FALSE(c.sawSentenceStart());
    feed(c, std::string("\x01\xff garbage \r\n"));
    EXPECT_FALSE(c.sawSentenceStart());
    // A sentence that never ends, then a good one after it.
    feed(c, "$GPGGA," + std::string(5000, '9'));
    feed(c, "\r$GPGLL,5209.60,N,00033.00,W,123456.00,A*19\r");
    EXPECT_TRUE(c.sawSentenceStart());
    ASSERT_TRUE(c.havePosition());
    EXPECT_NEAR(*c.latitudeDeg(), 52.16, 1e-9);
    // A sentence interrupted by the start of the next one is dropped whole.
    NmeaCollector d;
    feed(d, "$GPGLL,5209.60,N,000$GPGGA,123456.00,,,,,0,00,99.9,,M,,M,,*58\r");
    EXPECT_FALSE(d.havePosition());
    EXPECT_TRUE(d.sawSentenceStart());
}

// Dates at the edges of what a program built on 10 January 2024 accepts.
TEST(GpsDate, OnlyPlausibleDatesSetTheClockAndOneRolloverIsCorrected) {
    const QDate built = kBuiltEarly2024;
    const auto at = [](int y, int m, int d) {
        return QDateTime(QDate(y, m, d), QTime(12, 0), Qt::UTC);
    };
    struct Case {
        const char* what;
        QDateTime received;
        std::optional<QDateTime> taken;
        bool corrected;
    };
    const Case cases[] = {
        {"the build day", at(2024, 1, 10), at(2024, 1, 10), false},
        {"a day before, for the build machine's zone", at(2024, 1, 9), at(2024, 1, 9), false},
        {"two days before the build", at(2024, 1, 8), std::nullopt, false},
        {"nearly 20 years on", at(2044, 1, 9), at(2044, 1, 9), false},
        {"past 20 years", at(2044, 1, 11), std::nullopt, false},
        {"a receiver without an almanac", at(1980, 1, 6), std::nullopt, false},
        {"the second epoch's start", at(1999, 8, 22), std::nullopt, false},
        {"far in the future", at(2079, 6, 1), std::nullopt, false},
        // 1024 weeks early: 2004-08-17 + 7168 days is 2024-04-02.
        {"one rollover early", at(2004, 8, 17), at(2024, 4, 2), true},
        // Two rollovers early: one brings it only to 2004.
        {"two rollovers early", at(1984, 11, 1), std::nullopt, false},
        // A rollover would put these nearly 20 and 15 years ahead: wrong dates.
        {"a week before the build", at(2024, 1, 3), std::nullopt, false},
        {"five years before the build", at(2019, 1, 10), std::nullopt, false},
        // A rollover just short of the build date is still too early.
        {"one rollover is not enough", at(2004, 5, 1), std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GpsTimeCheck check = checkGpsTime(c.received, built);
        ASSERT_EQ(check.time.has_value(), c.taken.has_value())
            << check.time.value_or(QDateTime()).toString(Qt::ISODate).toStdString();
        if (c.taken) {
            EXPECT_EQ(*check.time, *c.taken);
        }
        EXPECT_EQ(check.rolloverCorrected, c.corrected);
    }
    // The program's own build date lies between the first GPS epoch and today.
    EXPECT_GT(programBuildDate(), QDate(2024, 1, 1));
    EXPECT_LE(programBuildDate(), QDate::currentDate().addDays(1));
}

TEST(NmeaCollector, AnImplausibleDateSetsNoClockButThePositionStands) {
    NmeaCollector c(kBuiltEarly2024);
    std::optional<QDateTime> clock;
    // 1980: a receiver that has not yet read the time from the satellites.
    feed(c, "$GPRMC,123456.00,A,5209.60,N,00033.00,W,0.0,0.0,060180,,,A*4C\r\n", &clock);
    EXPECT_FALSE(clock);
    EXPECT_TRUE(c.havePosition());
    EXPECT_TRUE(c.timeTaken());
    ASSERT_TRUE(c.refusedTime());
    EXPECT_EQ(c.refusedTime()->date(), QDate(1980, 1, 6));
    // A receiver one rollover behind: 2004-08-17 is 2024-04-02.
    NmeaCollector late(kBuiltEarly2024);
    feed(late, "$GPZDA,123456.00,17,08,2004,00,00*69\r\n", &clock);
    feed(late, "$GPGLL,5209.60,N,00033.00,W,123456.00,A*19\r\n", &clock);
    feed(late, "$GPZDA,123456.00,17,08,2004,00,00*69\r\n", &clock);
    ASSERT_TRUE(clock);
    EXPECT_EQ(*clock, QDateTime(QDate(2024, 4, 2), QTime(12, 34, 57), Qt::UTC));
}
