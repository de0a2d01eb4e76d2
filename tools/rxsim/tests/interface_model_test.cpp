#include "tools/rxsim/interface_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using synth::InterfaceModel;
using synth::InterfaceSettings;
using synth::InterfaceType;

namespace {

// Every target that a select byte can reach carries a steady carrier of its
// own brightness, so the stream tells which one the interface listens to.
constexpr const char* kCarriers = R"(
signal 40
level 40
receiver-noise 0
carrier input=1 channel=1 level=11 length=600 at=0
carrier input=1 channel=2 level=12 length=600 at=0
carrier input=2 channel=1 level=21 length=600 at=0
carrier input=2 channel=2 level=22 length=600 at=0
carrier input=polar channel=137.62 level=31 length=600 at=0
carrier input=polar channel=137.50 level=32 length=600 at=0
carrier input=polar channel=137.30 level=33 length=600 at=0
)";

synth::Programme programmeOf(const char* text) {
    synth::ScenarioError error;
    auto scenario = synth::parseScenario(text, &error);
    EXPECT_TRUE(scenario.has_value()) << error.line << ": " << error.message;
    return synth::Programme(*scenario, 0);
}

struct Driver {
    InterfaceModel& model;
    std::int64_t nowMs = 0;

    void send(std::initializer_list<int> bytes) {
        for (int b : bytes)
            model.command(static_cast<std::uint8_t>(b), nowMs);
    }
    // The device loop asks for output every few milliseconds.
    std::vector<std::uint8_t> wait(std::int64_t ms) {
        std::vector<std::uint8_t> out;
        for (const std::int64_t end = nowMs + ms; nowMs < end;) {
            nowMs = std::min(end, nowMs + 5);
            model.produce(nowMs, out);
        }
        return out;
    }
};

bool contains(const std::vector<std::uint8_t>& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

} // namespace

TEST(InterfaceModel, IdentifiesAsItsTypeToTheLinkAndThePortTest) {
    for (const auto type : {InterfaceType::A, InterfaceType::B, InterfaceType::C}) {
        SCOPED_TRACE(static_cast<int>(type));
        auto programme = programmeOf(kCarriers);
        InterfaceSettings settings;
        settings.type = type;
        InterfaceModel model(programme, settings);
        Driver d{model};
        d.wait(300);
        // The link: reset and identification, 55 ms, purge, 50 ms, 20 bytes
        // thrown away and 20 read as the reply.
        d.send({0x0D, 0x0C, 0x0E, 0x0E});
        d.wait(55);
        auto after = d.wait(50);
        after = d.wait(10);
        ASSERT_GE(after.size(), 40u);
        const std::vector<std::uint8_t> reply(after.begin() + 20, after.begin() + 40);
        EXPECT_EQ(contains(reply, "KX72.9"), type == InterfaceType::C);
        EXPECT_EQ(contains(reply, "WNWNWNWN"), type == InterfaceType::B);
        // The port test: 0x00 and the request without its last byte, 10 ms,
        // purge, 20 bytes.
        d.wait(1000);
        d.send({0x00, 0x0D, 0x0C, 0x0E});
        d.wait(10);
        const auto portTest = d.wait(5);
        ASSERT_GE(portTest.size(), 20u);
        const std::vector<std::uint8_t> first(portTest.begin(), portTest.begin() + 20);
        EXPECT_EQ(contains(first, "KX72.9"), type == InterfaceType::C);
        EXPECT_EQ(contains(first, "WNWNWNWN"), type == InterfaceType::B);
        // 0x00 ends the reply at once: the stream is geostationary input 1,
        // channel 1 again.
        d.send({0x00});
        const auto stream = d.wait(100);
        ASSERT_FALSE(stream.empty());
        EXPECT_EQ(stream.back(), 11);
    }
}

TEST(InterfaceModel, SelectBytesChooseWhatTheReceiverHears) {
    struct Case {
        InterfaceType type;
        std::vector<int> bytes;
        const char* target; // nullptr: nothing scheduled there, noise
    };
    const std::vector<Case> cases = {
        {InterfaceType::A, {0x00}, "geo1:1"},
        {InterfaceType::A, {0x01}, "geo1:2"},
        {InterfaceType::A, {0x02}, "polar:137.62"},
        {InterfaceType::B, {0x03}, "polar:137.50"},
        {InterfaceType::B, {0xD2}, "polar:137.62"}, // scheduled "62"
        {InterfaceType::B, {0xC3}, "polar:137.50"}, // scheduled "50"
        {InterfaceType::B, {0xA2}, "polar:137.30"},
        {InterfaceType::B, {0xE2}, nullptr},        // 137.80: nothing on it
        {InterfaceType::C, {0x00, 0x8A}, "geo2:1"}, // geostationary worker, input 2
        {InterfaceType::C, {0x01, 0x9A}, "geo2:2"},
        {InterfaceType::C, {0x01, 0x1A}, "geo1:2"},
        {InterfaceType::C, {0x00, 0x4A}, "polar:137.62"},
        {InterfaceType::C, {0xC1, 0x9A}, "geo2:2"}, // polar worker on input 2, "50"
        {InterfaceType::A, {0x00, 0x8A}, "geo1:1"}, // no extended select before type C
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        auto programme = programmeOf(kCarriers);
        InterfaceSettings settings;
        settings.type = c.type;
        InterfaceModel model(programme, settings);
        Driver d{model};
        for (int b : c.bytes)
            d.send({b});
        const auto out = d.wait(500);
        ASSERT_EQ(out.size(), 2400u);
        if (c.target) {
            EXPECT_EQ(synth::targetName(model.tuning()), c.target);
            const auto expected = programme.sample(*synth::parseTarget(c.target), 0);
            EXPECT_EQ(std::count(out.begin(), out.end(), expected), 2400);
        } else {
            const auto [lo, hi] = std::minmax_element(out.begin(), out.end());
            EXPECT_GT(*hi - *lo, 60); // hiss, not a carrier
        }
    }
}

TEST(InterfaceModel, LevelCommandsScaleTheStreamAndOverloadClips) {
    const char* text = "signal 40\nlevel 40\nreceiver-noise 0\n"
                       "carrier input=1 channel=1 level=200 length=600\n";
    for (const auto type : {InterfaceType::A, InterfaceType::C}) {
        auto programme = programmeOf(text);
        InterfaceSettings settings;
        settings.type = type;
        InterfaceModel model(programme, settings);
        Driver d{model};
        EXPECT_EQ(d.wait(100).back(), 200);
        d.send({0x89}); // up 8: 200 * 1.03^8 = 253
        EXPECT_EQ(d.wait(100).back(), type == InterfaceType::C ? 253 : 200);
        d.send({0x19});
        EXPECT_EQ(d.wait(100).back(), type == InterfaceType::C ? 255 : 200);
        // Thirteen steps of 8 down reach the bottom of the scale, whatever the
        // level was: the absolute-level sequence relies on it.
        for (int i = 0; i < 13; ++i)
            d.send({0x88});
        d.send({0x89, 0x89, 0x49}); // SetLevel 20
        EXPECT_EQ(model.level(), type == InterfaceType::C ? 20 : 40);
        for (int i = 0; i < 20; ++i)
            d.send({0x89});
        EXPECT_EQ(model.level(), type == InterfaceType::C ? 99 : 40);
    }
}

// The level meter and automatic search of the reception workers, run against
// the stream of a WEFAX picture: the search must settle with the peak between
// 245 and 254, from below and from overload.
TEST(InterfaceModel, AutomaticLevelSearchConvergesOnASignal) {
    const char* text = "signal 47\nlevel 36\nmeteosat input=1 channel=1 at=0\n";
    for (const int startLevel : {36, 60, 3}) {
        SCOPED_TRACE(startLevel);
        auto programme = programmeOf(text);
        InterfaceModel model(programme, {});
        Driver d{model};
        for (int i = 0; i < 13; ++i)
            d.send({0x88});
        for (int i = 0; i < startLevel; ++i)
            d.send({0x19});
        int level = startLevel, pairPeak = 0, pairs = 0, peak = 0;
        bool searching = true;
        for (int block = 0; block < 400 && searching; ++block) {
            const auto bytes = d.wait(125); // 600 bytes
            for (std::size_t i = 0; i + 2 < bytes.size(); i += 2) {
                if (bytes[i] > pairPeak && bytes[i + 1] > pairPeak)
                    pairPeak = std::min(bytes[i], bytes[i + 1]);
                if (++pairs <= 1200)
                    continue;
                peak = pairPeak;
                pairs = pairPeak = 0;
                if (peak == 255) {
                    d.send({0x58});
                    level -= 5;
                    if (level < 1) {
                        level = 1;
                        searching = false;
                    }
                } else if (peak >= 245) {
                    searching = false;
                } else {
                    d.send({peak < 180 ? 0x59 : 0x19});
                    level += peak < 180 ? 5 : 1;
                    if (level > 99)
                        searching = false;
                }
                break;
            }
        }
        EXPECT_FALSE(searching);
        EXPECT_EQ(model.level(), level);
        if (startLevel > 1) {
            EXPECT_GE(peak, 245);
            EXPECT_LE(peak, 254);
        }
    }
}

TEST(InterfaceModel, GpsPassThroughUntilTheNextSelect) {
    auto programme = programmeOf(kCarriers);
    InterfaceSettings settings;
    settings.utcAtStart = 1700000000;
    InterfaceModel model(programme, settings);
    Driver d{model};
    d.send({0x02});
    d.wait(200);
    d.send({0x04});
    EXPECT_EQ(model.mode(), synth::InterfaceMode::Gps);
    d.wait(2000);
    const auto text = d.wait(3000);
    // 4800 baud: no more than 480 characters a second.
    EXPECT_LE(text.size(), 1440u + 1);
    EXPECT_GT(text.size(), 600u);
    const std::string s(text.begin(), text.end());
    for (const char* type : {"$GPGGA,", "$GPGLL,", "$GPRMC,", "$GPZDA,"})
        EXPECT_NE(s.find(type), std::string::npos) << type;
    EXPECT_EQ(s.find('\0'), std::string::npos);
    const std::uint64_t before = model.programmeIndex();
    d.send({0x00});
    const auto back = d.wait(100);
    EXPECT_EQ(model.mode(), synth::InterfaceMode::Streaming);
    EXPECT_EQ(back.back(), 11); // 0x00 is also the select byte for input 1, channel 1
    // The programme went on while the GPS talked.
    EXPECT_EQ(before, (200 + 5000) * 48 / 10u);
}

TEST(InterfaceModel, TrackerAndEarlyInterface) {
    auto programme = programmeOf(kCarriers);
    InterfaceSettings tracker;
    tracker.tracker = true;
    InterfaceModel t(programme, tracker);
    Driver dt{t};
    EXPECT_TRUE(dt.wait(2000).empty());
    dt.send({'\r', '\n', 'C', 'S', '\r', '\n'});
    const auto reply = dt.wait(10);
    EXPECT_EQ(std::string(reply.begin(), reply.end()), "TKRP");

    InterfaceSettings early;
    early.early = true;
    early.type = InterfaceType::C;
    InterfaceModel e(programme, early);
    Driver de{e};
    // 2400 bytes take a second: between the streaming and the silent verdicts.
    EXPECT_EQ(de.wait(1000).size(), 2400u);
    de.send({0x00, 0x0D, 0x0C, 0x0E});
    const auto noReply = de.wait(20);
    EXPECT_FALSE(contains(noReply, "WN"));
}
