// The age of an element database: the newest set among the used records of
// TRACK.SAT decides, empty records and damaged epochs count for nothing.

#include "app/element_age.h"

#include "platform/byte_io.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <limits>
#include <vector>

namespace {

struct Slot {
    int year;        // two digits, -1 empty
    double epochDay; // 1.0 is 1 January 00:00 UTC
};

// A TRACK.SAT image of 64 records; records beyond those given are empty.
std::vector<std::uint8_t> trackSat(const std::vector<Slot>& records) {
    platform::ByteWriter w;
    for (std::size_t i = 0; i < 64; ++i) {
        const Slot s = i < records.size() ? records[i] : Slot{-1, 0.0};
        for (int k = 0; k < 10; ++k)
            w.writeU8(k == 0 ? 'S' : 0); // name
        w.writeU16le(static_cast<std::uint16_t>(10000 + i));
        w.writeI16le(static_cast<std::int16_t>(s.year));
        w.writeF64le(s.epochDay);
        w.writeU16le(1);
        for (int k = 0; k < 7; ++k)
            w.writeF64le(0.0);
    }
    return w.take();
}

std::int64_t utc(int year, int month, int day, int hour = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, 0), QTimeZone::utc()).toSecsSinceEpoch();
}

} // namespace

TEST(ElementAge, NewestUsedSlotDecides) {
    const std::int64_t now = utc(2026, 12, 15, 12);
    const struct {
        const char* what;
        std::vector<Slot> records;
        std::optional<double> days;
    } cases[] = {
        {"no satellite", {}, std::nullopt},
        {"one set, 15 December 00:00", {{26, 349.0}}, 0.5},
        {"the newest of three", {{26, 100.0}, {26, 340.5}, {25, 349.0}}, 9.0},
        {"empty records between", {{-1, 0.0}, {26, 339.5}, {-1, 0.0}}, 10.0},
        {"1999 reads as the last century", {{99, 1.0}}, 10210.5},
        {"a damaged epoch is no epoch",
         {{26, std::numeric_limits<double>::quiet_NaN()}, {26, 0.0}},
         std::nullopt},
        {"shipped months ago", {{26, 74.5}}, 275.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto bytes = trackSat(c.records);
        const auto age = app::newestElementAgeDays(bytes, now);
        ASSERT_EQ(age.has_value(), c.days.has_value());
        if (age) {
            EXPECT_NEAR(*age, *c.days, 1e-6);
        }
    }
}

TEST(ElementAge, ShortOrMissingFileHoldsNoAge) {
    auto bytes = trackSat({{26, 349.0}, {26, 300.0}});
    bytes.resize(100); // the second record is cut short
    const auto age = app::newestElementAgeDays(bytes, utc(2026, 12, 15, 12));
    ASSERT_TRUE(age.has_value());
    EXPECT_NEAR(*age, 0.5, 1e-6);
    EXPECT_FALSE(app::newestElementAgeDays(QStringLiteral("/nonexistent/TRACK.SAT"), 0));
}
