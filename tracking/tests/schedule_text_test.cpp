// Schedule texts checked against passes the test finds itself with the orbit
// library's pass search, on a private library with real NOAA 18 and 19 elements.

#include "tracking/schedule_text.h"

#include "skorval/database_actions.h"
#include "skorval/day_number.h"
#include "skorval/tests/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace tracking {
namespace {

using skorval::test::TestStation;
using skorval::test::utcTime;

// Answers the engine's PassSource calls from the test's private OrbitLibrary, so the engine and
// passesOf search the same elements.
class LibrarySource final : public PassSource {
public:
    explicit LibrarySource(skorval::OrbitLibrary& library) : m_library(library) {}
    int satelliteSlot(const std::string& name) override { return m_library.database().index(name); }
    // Passes 0.0 and false as the library's extra arguments, the same values passesOf uses, so the
    // schedule and the expected list come from the same search.
    PassInfo nextPass(int slot, std::int64_t time) override {
        return m_library.nextPass(slot, time, 0.0, false);
    }
    // Converts the calendar time to a day number and looks from the library's own observer, which
    // SetUp places with setUserLocation.
    LookAngles position(int slot, std::int64_t time) override {
        return m_library.position(slot, skorval::dayNumberFromCalendarTime(time),
                                  m_library.observer());
    }

private:
    skorval::OrbitLibrary& m_library;
};

// 25 January 2021 06:00 UTC at 52.2 N 0.12 E.
const std::int64_t kStart = utcTime(2021, 1, 25, 6, 0, 0);

class ScheduleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The library opens at kStart, and its database is emptied so that only the two NOAA
        // records remain.
        m_library = m_station.openLibrary(kStart);
        skorval::ElementDatabase& db = m_library->database();
        db.clear();
        ASSERT_EQ(db.add(skorval::test::makeRecord("NOAA 18", 28654)), skorval::AddOutcome::Added);
        ASSERT_EQ(db.add(skorval::test::makeRecord("NOAA 19", 33591)), skorval::AddOutcome::Added);
        const std::string tle = m_station.filePath("weather.tle");
        skorval::test::writeFile(tle, skorval::test::kRealTwoLineText);
        skorval::NullProgress quiet;
        // The import has to report 2, meaning the real elements were loaded for both satellites.
        // The passes below depend on those elements.
        ASSERT_EQ(
            skorval::importElementsFile(*m_library, tle, skorval::ElementFormat::TwoLine, quiet),
            2);
        // The comment on kStart gives the place as 0.12 E, and it is passed here as -0.12.
        m_library->setUserLocation(52.2, -0.12);
        m_source = std::make_unique<LibrarySource>(*m_library);
    }

    // The passes of a satellite from start to end, searched one after another as
    // a station would, without any schedule code.
    std::vector<PassInfo> passesOf(const std::string& name, std::int64_t end) {
        const int slot = m_library->database().index(name);
        std::vector<PassInfo> out;
        std::int64_t t = kStart;
        // The search ends on a result whose rise and set are kNoPassSpan or more apart, which is
        // how a search that found nothing reports it. It also ends on a rise at or after end.
        while (t < end) {
            const PassInfo p = m_library->nextPass(slot, t, 0.0, false);
            if (p.setTime - p.riseTime >= kNoPassSpan || p.riseTime >= end)
                break;
            out.push_back(p);
            // The next search starts two seconds after this set, past the pass just found, so the
            // same pass is not returned again.
            t = p.setTime + 2;
        }
        return out;
    }

    TestStation m_station;
    std::unique_ptr<skorval::OrbitLibrary> m_library;
    std::unique_ptr<LibrarySource> m_source;
};

// The UTC time of "hh:mm:ss dd/mm/yyyy" after a prefix.
std::int64_t timeAfter(const std::string& line, const std::string& prefix) {
    int h, m, s, d, mo, y;
    // rfind with position 0 only matches at the start, so this checks that the line begins with
    // the prefix.
    EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
    EXPECT_EQ(
        std::sscanf(line.c_str() + prefix.size(), "%d:%d:%d %d/%d/%d", &h, &m, &s, &d, &mo, &y), 6)
        << line;
    // The printed time is read back as UTC. That matches the schedules here, because their
    // requests leave localTime false.
    return utcTime(y, mo, d, h, m, s);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // getline stops at the final newline, so a text that ends in "\n" gives no empty last line.
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

TEST_F(ScheduleTest, QuickScheduleListsTheNextPassesFiveAtATime) {
    ScheduleRequest request;
    request.kind = ScheduleKind::Quick;
    request.satellite = "NOAA 19";
    request.startTime = kStart;
    request.locationName = "Cambridge";
    ScheduleEngine engine(*m_source, request);
    std::vector<ScheduleLine> out;
    // Twenty ticks are more than one batch needs. The engine stops itself after five passes, so
    // the extra ticks add nothing.
    for (int tick = 0; tick < 20; ++tick)
        engine.step(out);
    // One batch of five passes of five lines fills the 25-line window, then it waits.
    ASSERT_TRUE(engine.stopped());
    ASSERT_EQ(out.size(), 25u);
    // After more(), five ticks add another 25 lines, one pass per tick.
    engine.more();
    for (int tick = 0; tick < 5; ++tick)
        engine.step(out);
    ASSERT_EQ(out.size(), 50u);

    // Three days of passes are searched so there are at least ten to check against both batches.
    const std::vector<PassInfo> expected = passesOf("NOAA 19", kStart + 3 * 86400);
    ASSERT_GE(expected.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        // Each pass takes five lines: the heading, the blue rise line, the set line, the maximum
        // elevation and a blank line.
        const ScheduleLine* pass = &out[5 * i];
        EXPECT_EQ(pass[0].text, "Kelmorth Zenolt Schedule for NOAA 19 - User Location : Cambridge");
        EXPECT_EQ(pass[1].colour, kScheduleBlue);
        EXPECT_EQ(timeAfter(pass[1].text, "Rise : "), expected[i].riseTime) << i;
        EXPECT_EQ(timeAfter(pass[2].text, "Set  : "), expected[i].setTime) << i;
        double maxElevation = 0;
        ASSERT_EQ(std::sscanf(pass[3].text.c_str(), "Max. Elevation : %lf", &maxElevation), 1);
        // The figure is compared with a small tolerance rather than exactly, because the line
        // holds it as printed text.
        EXPECT_NEAR(maxElevation, expected[i].maxElevationDeg, 0.051);
        EXPECT_EQ(pass[4].text, "");
    }
    // A quick schedule does not clear the window on its first line, unlike the full schedule.
    EXPECT_FALSE(out[0].clear);
}

TEST_F(ScheduleTest, MultiScheduleMergesTwoSatellitesInRiseOrder) {
    ScheduleRequest request;
    request.kind = ScheduleKind::Multi;
    // Places 1, 3, 4 and 5 are empty and are skipped. The place numbers kept for the two
    // satellites are 0 and 2.
    request.satellites = {"NOAA 18", "", "NOAA 19", "", "", ""};
    request.minMaxElevationDeg = 20.0;
    request.lengthDays = 2.0;
    request.startTime = kStart;
    request.locationName = "Cambridge";

    const std::int64_t end = kStart + 2 * 86400;
    struct Expected {
        std::string name;
        PassInfo pass;
    };
    std::vector<Expected> expected;
    // The expected list is built without schedule code: every pass of both satellites within two
    // days whose maximum reaches 20 degrees, merged by rise time.
    for (const char* name : {"NOAA 18", "NOAA 19"}) {
        for (const PassInfo& p : passesOf(name, end)) {
            if (p.maxElevationDeg >= 20.0)
                expected.push_back({name, p});
        }
    }
    std::sort(expected.begin(), expected.end(), [](const Expected& a, const Expected& b) {
        return a.pass.riseTime < b.pass.riseTime;
    });
    ASSERT_GE(expected.size(), 6u);

    const std::vector<std::string> log = lines(multiScheduleLog(*m_source, request));
    // The log must hold exactly five lines per kept pass, in the same merged order, each heading
    // naming the satellite that pass belongs to.
    ASSERT_EQ(log.size(), 5 * expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(log[5 * i], "Kelmorth Zenolt Schedule for " + expected[i].name +
                                  " - User Location : Cambridge");
        EXPECT_EQ(timeAfter(log[5 * i + 1], "Rise : "), expected[i].pass.riseTime) << i;
        EXPECT_EQ(timeAfter(log[5 * i + 2], "Set  : "), expected[i].pass.setTime) << i;
    }

    // On screen the collection announces each satellite, unlogged, then the
    // passes follow five at a time.
    ScheduleEngine engine(*m_source, request);
    std::vector<ScheduleLine> shown;
    for (int tick = 0; tick < 6; ++tick)
        engine.step(shown);
    // Six ticks produce four lines, two for each satellite while its passes are collected. The
    // first of each pair is the blue, unlogged "Calculating..." line.
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], (ScheduleLine{"Calculating...NOAA 18", kScheduleBlue, false, true}));
    EXPECT_EQ(shown[2].text, "Calculating...NOAA 19");
    for (int tick = 0; tick < 10; ++tick)
        engine.step(shown);
    // The next ten ticks add exactly one batch of five passes (25 lines), and then the engine
    // waits for "More...".
    EXPECT_EQ(shown.size(), 4u + 25u);
    EXPECT_TRUE(engine.stopped());
}

// A schedule that finds no pass (no days asked for, or no pass high enough)
// ends with a line that says so, on screen and in the file.
TEST_F(ScheduleTest, MultiScheduleWithoutPassesSaysSo) {
    // Two ways to find nothing: zero days, or a minimum of 89.9 degrees. The message prints the
    // elevation with one decimal and the days with three.
    const struct {
        double lengthDays;
        double minElevationDeg;
        const char* says;
    } cases[] = {
        {0.0, 0.0,
         "No passes with a maximum elevation of at least 0.0 degrees in the next 0.000 days"},
        {1.0, 89.9,
         "No passes with a maximum elevation of at least 89.9 degrees in the next 1.000 days"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        ScheduleRequest request;
        request.kind = ScheduleKind::Multi;
        request.satellites = {"NOAA 19", "", "", "", "", ""};
        request.startTime = kStart;
        request.lengthDays = c.lengthDays;
        request.minMaxElevationDeg = c.minElevationDeg;
        EXPECT_EQ(multiScheduleLog(*m_source, request), std::string(c.says) + "\n");
        ScheduleEngine engine(*m_source, request);
        std::vector<ScheduleLine> shown;
        for (int tick = 0; tick < 10; ++tick)
            engine.step(shown);
        // The third line shown is the message in red. It is neither unlogged nor clearing, so it
        // also reaches SCHEDULE.TXT. The schedule is then finished and "More..." is disabled.
        ASSERT_EQ(shown.size(), 3u);
        EXPECT_EQ(shown[2], (ScheduleLine{c.says, kScheduleRed}));
        EXPECT_TRUE(engine.finished());
        EXPECT_FALSE(engine.moreEnabled());
    }
}

TEST_F(ScheduleTest, FullScheduleStepsThroughOnePassAtATime) {
    ScheduleRequest request;
    request.kind = ScheduleKind::Full;
    request.satellite = "NOAA 18";
    request.startTime = kStart;
    ScheduleEngine engine(*m_source, request);
    std::vector<ScheduleLine> out;
    engine.step(out);
    engine.step(out);
    // One pass is a whole page: after two ticks the engine has stopped to wait for the next
    // request.
    ASSERT_TRUE(engine.stopped());
    const PassInfo p = passesOf("NOAA 18", kStart + 86400).front();
    const std::int64_t step = fullScheduleStep(p.setTime - p.riseTime);
    // Integer division counts the multiples of the step that fall strictly inside the pass. For a
    // 900-second pass with a 60-second step that is 899 / 60 = 14 lines. The four extra lines are
    // the two before and the two after them.
    const std::size_t steps = static_cast<std::size_t>((p.setTime - p.riseTime - 1) / step);
    ASSERT_EQ(out.size(), 4 + steps);
    // Unlike the quick schedule, the first line clears the window.
    EXPECT_TRUE(out[0].clear); // each pass starts a fresh page
    for (std::size_t i = 0; i < steps; ++i) {
        const ScheduleLine& l = out[2 + i];
        EXPECT_EQ(l.colour, kScheduleRed);
        // With an empty prefix, the time has to start the line.
        const std::int64_t t = timeAfter(l.text, "");
        EXPECT_EQ(t, p.riseTime + step * std::int64_t(i + 1));
        double azimuth = 0, elevation = 0;
        ASSERT_EQ(std::sscanf(l.text.c_str() + l.text.find("Azimuth="),
                              "Azimuth=%lf  Elevation=%lf", &azimuth, &elevation),
                  2);
        // Every stepped time lies inside the pass, so the elevation is expected to be at or near
        // the horizon, or above it.
        EXPECT_GT(elevation, -0.5);
    }
}

TEST(ScheduleSteps, FullScheduleStepCutsThePassIntoAtMostTwentyOneParts) {
    // 1260 seconds is exactly 21 steps of 60, so 60 still serves; 1261 would need 22, so the step
    // becomes 120. The no-pass span 604800 is exactly 21 steps of 28800.
    for (auto [seconds, step] : std::vector<std::pair<std::int64_t, std::int64_t>>{
             {900, 60}, {1260, 60}, {1261, 120}, {20000, 1800}, {604800, 28800}, {700000, 86400}})
        EXPECT_EQ(fullScheduleStep(seconds), step) << seconds;
    // A 15-minute pass: 14 lines between rise and set.
    int lines = 0;
    // For a 900-second pass the times 60, 120, … 840 fall between rise and set: 14 lines.
    for (std::int64_t t = 60; t < 900; t += fullScheduleStep(900))
        ++lines;
    EXPECT_EQ(lines, 14);
}

TEST(ScheduleSteps, SatelliteThatNeverRisesEndsTheScheduleWithAWarning) {
    class NeverRises final : public PassSource {
    public:
        int satelliteSlot(const std::string&) override { return 7; }
        PassInfo nextPass(int, std::int64_t time) override {
            PassInfo p{};
            // Rise and set are 14 days apart, twice kNoPassSpan, so the engine must treat this as
            // no pass at all.
            p.riseTime = time + 14 * 86400;
            p.setTime = time + 28 * 86400;
            return p;
        }
        LookAngles position(int, std::int64_t) override { return {}; }
    } source;
    ScheduleRequest request;
    request.satellite = "GOES 16";
    ScheduleEngine engine(source, request);
    std::vector<ScheduleLine> out;
    engine.step(out);
    engine.more();
    engine.step(out);
    // Even after more() and another tick there are still only three lines: the red warning, one
    // more line, and the message about seven days. Both "More..." and "Print" are then disabled.
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], (ScheduleLine{"Warning : Unable to calculate schedule", kScheduleRed}));
    EXPECT_EQ(out[2].text, "This satellite does not rise or set in the next 7 days");
    EXPECT_FALSE(engine.moreEnabled());
    EXPECT_FALSE(engine.printEnabled());
}

TEST(ScheduleSteps, TimesFollowTheChosenClock) {
    // 23:30 UTC is shown as such, whatever the local date.
    EXPECT_EQ(scheduleTimeText(skorval::test::utcTime(2026, 12, 31, 23, 30, 5), false),
              "23:30:05 31/12/2026");
    EXPECT_EQ(scheduleTimeText(skorval::test::utcTime(2000, 2, 9, 4, 5, 6), false),
              " 4:05:06  9/02/2000");
}

} // namespace
} // namespace tracking
