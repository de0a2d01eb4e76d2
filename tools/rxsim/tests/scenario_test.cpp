/*
 * Tests the scenario parser and the Programme built from a parsed scenario. The tests cover the
 * item kinds and their options, the one-based line reported with a parse error, and item placement
 * on a timeline of 4800 samples a second. They also cover header times taken from the programme
 * clock, seeded noise that does not depend on read order, the polar loss of signal, and
 * temperature-painted pictures. Each test parses text with parseScenario, then reads samples or
 * pictures back through fill, sample, wefaxPicture or aptPass.
 */
#include "tools/rxsim/programme.h"
#include "tools/rxsim/scenario.h"

#include "wefax_reference.h"

#include "apt_ir_model.h"
#include "meteosat_ir_scale.h"

#include <gtest/gtest.h>

TEST(Scenario, ParsesItemsSettingsAndReportsTheLineOfAnError) {
    synth::ScenarioError error;
    const auto s = synth::parseScenario(R"(# a comment
start 2024-05-01T12:00
seed 9
gps -33.9 151.2 nofix
meteosat input=2 channel=2 code=D2 at=1:30   # trailing comment
noaa channel=50 length=15:00 direction=ascending chA=3 chB=4 fade=20 los=600
meteor sync=2-21 lines=300
okean sync=stripes
silence input=polar length=20
)",
                                        &error);
    // If parsing fails, the message reports the line and text of the error before the test stops.
    ASSERT_TRUE(s.has_value()) << error.line << ": " << error.message;
    EXPECT_EQ(s->seed, 9u);
    EXPECT_FALSE(s->gps.fix);
    ASSERT_EQ(s->items.size(), 5u);
    // The at= value 1:30 is read as minutes and seconds, so the first item starts 90 seconds in.
    EXPECT_EQ(synth::targetName(s->items[0].target), "geo2:2");
    EXPECT_DOUBLE_EQ(s->items[0].atSeconds, 90.0);
    // The polar target is named by its channel with two decimals, and length=15:00 becomes 900
    // seconds.
    EXPECT_EQ(synth::targetName(s->items[1].target), "polar:137.50");
    EXPECT_TRUE(s->items[1].apt.ascending);
    EXPECT_DOUBLE_EQ(s->items[1].lengthSeconds, 900.0);
    EXPECT_EQ(s->items[2].meteor.sync, synth::MeteorSync::Type221);
    EXPECT_EQ(s->items[3].okean.sync, synth::OkeanSync::Stripes);

    const std::pair<const char*, int> bad[] = {
        {"meteosat code=C03\nmeteosat colour=red\n", 2},
        {"\n\nnoaa direction=sideways", 3},
        {"signal 120", 1},
        {"meteor sync=3-5 at=soon", 1},
        {"wav", 1},
        {"meteosat code", 1},
        {"\f\v \nwav", 2}, // a line of other white space is blank
    };
    for (const auto& [text, line] : bad) {
        EXPECT_FALSE(synth::parseScenario(text, &error)) << text;
        EXPECT_EQ(error.line, line) << text;
        EXPECT_FALSE(error.message.empty());
    }
    // The built-in default scenario text must parse as well.
    EXPECT_TRUE(synth::parseScenario(synth::defaultScenarioText(), &error)) << error.message;
}

TEST(Scenario, ProgrammePlacesItemsAndStampsPicturesFromItsClock) {
    synth::ScenarioError error;
    auto s = synth::parseScenario("start 2024-05-01T12:00\nreceiver-noise 0\n"
                                  "meteosat code=C03 at=5\nmeteosat code=D2\n",
                                  &error);
    ASSERT_TRUE(s.has_value());
    synth::Programme programme(*s, 0);
    const synth::Target geo{synth::Input::Geo1, "1"};
    // The second picture follows the first on the same target.
    const auto length = synth::wefaxLayout(s->items[0].wefax).totalSamples;
    // The total is the 5-second lead (24000 samples) plus two pictures, each taken to be as long
    // as the first one's layout.
    EXPECT_EQ(programme.lengthSamples(), 5 * 4800 + 2 * length);
    // The stream up to each picture's header is enough.
    const auto layout = synth::wefaxLayout(s->items[0].wefax);
    // The buffer ends exactly where the first picture's image begins, after its start tone and
    // header.
    std::vector<std::uint8_t> stream(5 * 4800 + layout.pictureStart);
    programme.fill(geo, 0, stream);
    // The pair {21600, 1200} holds the Meteosat skip counts that findHeader applies after its
    // white block and after its edges.
    const auto header = wefaxref::findHeader(stream, {21600, 1200});
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(wefaxref::meteosatHeader(stream.data() + *header).title, "C03  01-05-24 1200");
    std::vector<std::uint8_t> second(layout.pictureStart);
    // Filling from the second picture's first sample reads its own start tone and header only.
    programme.fill(geo, 5 * 4800 + length, second);
    const auto header2 = wefaxref::findHeader(second, {21600, 1200});
    ASSERT_TRUE(header2.has_value());
    // Five seconds and one picture later, the clock reads 12:03.
    EXPECT_EQ(wefaxref::meteosatHeader(second.data() + *header2).title, "D2   01-05-24 1203");
}

TEST(Scenario, NoiseIsDeterministicForASeed) {
    synth::ScenarioError error;
    auto a = synth::parseScenario("seed 4\nnoise input=1 length=10\n", &error);
    auto b = a;
    auto c = synth::parseScenario("seed 5\nnoise input=1 length=10\n", &error);
    synth::Programme pa(*a, 0), pb(*b, 0), pc(*c, 0);
    const synth::Target t{synth::Input::Geo1, "1"};
    std::vector<std::uint8_t> sa(4800), sb(4800), sc(4800);
    // The same seed gives the same samples even when read in another order.
    pa.fill(t, 0, sa);
    for (std::size_t i = sb.size(); i-- > 0;)
        sb[i] = pb.sample(t, i);
    pc.fill(t, 0, sc);
    EXPECT_EQ(sa, sb);
    EXPECT_NE(sa, sc);
}

TEST(Scenario, PolarPassFadesAndLosesItsSignal) {
    synth::ScenarioError error;
    auto s = synth::parseScenario(
        "receiver-noise 0\nnoaa channel=137.62 length=60 fade=10 los=30\n", &error);
    ASSERT_TRUE(s.has_value());
    synth::Programme programme(*s, 0);
    const synth::Target t{synth::Input::Polar, "137.62"};
    // At 4800 samples a second, 2400 samples cover half a second.
    std::vector<std::uint8_t> line(2400);
    // Past the loss of signal and its fade the squelch has closed: the samples
    // the polar worker counts as no signal (10 or less).
    programme.fill(t, 45 * 4800, line);
    EXPECT_LE(*std::max_element(line.begin(), line.end()), 10);
    // In the clear middle of the pass the sync pulses reach full white.
    programme.fill(t, 20 * 4800, line);
    EXPECT_EQ(*std::max_element(line.begin(), line.end()), 255);
}

TEST(Scenario, TemperatureScenesPaintTheirChannelsScale) {
    synth::ScenarioError error;
    auto s = synth::parseScenario("meteosat code=D2 picture=temp:220,300\n"
                                  "noaa chA=2 chB=3 pictureB=temp:250 lines=10\n",
                                  &error);
    ASSERT_TRUE(s.has_value()) << error.message;
    synth::Programme programme(*s, 0);
    // Meteosat: cold cloud bright, warm ground dark, on the infrared scale.
    const auto wefax = programme.wefaxPicture(0);
    ASSERT_TRUE(wefax.picture);
    std::vector<std::uint8_t> row(840);
    // Row 400 of 800 is rendered; its first and last pixels must take the two listed temperatures.
    wefax.picture->renderRow(400, 800, row);
    EXPECT_EQ(row.front(), satviews::meteosatIrPixel(220.0));
    EXPECT_EQ(row.back(), satviews::meteosatIrPixel(300.0));
    // NOAA: the scene and the telemetry follow the infrared model.
    const auto pass = programme.aptPass(1);
    ASSERT_TRUE(pass.telemetry.prtStep.has_value());
    // An APT scan is 909 samples wide here, and column 400 falls inside the channel B scene.
    std::vector<std::uint8_t> scan(909);
    pass.pictureB->renderRow(5, 10, scan);
    EXPECT_EQ(scan[400], satviews::apt::sceneGrey(3, 250.0, *pass.telemetry.prtStep));

    // An empty list, a lone 20 for Meteosat and a non-numeric second value must each be rejected.
    for (const char* bad :
         {"meteosat picture=temp:\n", "meteosat picture=temp:20\n", "noaa pictureA=temp:250,x\n"})
        EXPECT_FALSE(synth::parseScenario(bad, &error)) << bad;
}
