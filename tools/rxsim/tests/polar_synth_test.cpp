/*
 * Synthesises NOAA APT, Meteor and Okean passes, passes them through a simulated receiver, and
 * runs the polarref readers over the result. This checks that each signal is found and followed
 * line by line without drift. received() adds a hiss lead-in and applies gain and Gaussian noise.
 * Each test then compares cursor positions with the known lead and line length, and for NOAA also
 * compares the telemetry read from the frame with the pass settings.
 */
#include "tools/rxsim/apt_synth.h"
#include "tools/rxsim/meteor_synth.h"
#include "tools/rxsim/okean_synth.h"

#include "polar_reference.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::vector<std::uint8_t> received(const std::vector<std::uint8_t>& signal, std::size_t lead,
                                   double gain, double noise, unsigned seed, int hissSpread = 40) {
    // A fixed seed makes every stream repeatable.
    std::mt19937 rng(seed);
    std::normal_distribution<double> n(0.0, noise);
    // Lead samples are uniform hiss in 100 ± hissSpread; signal samples are scaled by gain, given
    // noise, then rounded and clamped to 0..255.
    std::uniform_int_distribution<int> hiss(100 - hissSpread, 100 + hissSpread);
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < lead; ++i)
        out.push_back(static_cast<std::uint8_t>(hiss(rng)));
    for (std::uint8_t s : signal)
        out.push_back(
            static_cast<std::uint8_t>(std::clamp(std::lround(s * gain + n(rng)), 0L, 255L)));
    return out;
}

} // namespace

TEST(AptSynth, CorrelatorLocksAndTelemetryFrameNamesBothChannels) {
    for (const bool ascending : {false, true}) {
        SCOPED_TRACE(ascending ? "ascending" : "descending");
        synth::AptPass pass;
        pass.lines = 400;
        pass.ascending = ascending;
        pass.channelA = 2;
        pass.channelB = 4;
        pass.firstLine = 37;
        const auto rx = received(synth::synthesizeApt(pass), 3333, 0.95, 2.0, ascending ? 5 : 6);
        polarref::Reader r{rx};
        ASSERT_TRUE(polarref::noaaStart(r));
        // The correlation peaks at the end of sync A's burst; every line after
        // the start is read from the same place.
        const std::size_t phase = (r.pos - 3333) % 2400;
        EXPECT_LT(phase, 45u);
        std::vector<std::array<std::uint8_t, 2080>> lines;
        // Resamples every complete line that remains after the lock point.
        while (r.pos + 2400 <= rx.size()) {
            auto line = polarref::noaaResample(rx.data() + r.pos);
            if (ascending)
                std::reverse(line.begin(), line.end());
            lines.push_back(line);
            r.pos += 2400;
        }
        for (int half = 0; half < 2; ++half) {
            // Stored ascending lines are reversed, so half 0 then holds channel B.
            const bool isB = (half == 1) != ascending;
            const auto frame = polarref::readFrame(lines, half, ascending);
            ASSERT_TRUE(frame.has_value()) << half;
            EXPECT_EQ(frame->channel, isB ? pass.channelB : pass.channelA);
            for (int w = 0; w < 8; ++w)
                EXPECT_NEAR(frame->wedges[w], 0.95 * (32 * (w + 1) - 1), 4) << w;
            EXPECT_NEAR(frame->wedges[8], 0, 4);
            for (int w = 0; w < 4; ++w)
                EXPECT_NEAR(frame->wedges[9 + w], 0.95 * pass.telemetry.thermistors[w], 4);
            EXPECT_NEAR(frame->wedges[13], 0.95 * pass.telemetry.patch, 4);
            const int backScan =
                isB ? pass.telemetry.backScanInfrared : pass.telemetry.backScanVisible;
            EXPECT_NEAR(frame->wedges[14], 0.95 * backScan, 4);
            if (isB) {
                EXPECT_NEAR(frame->referenceLevel, 0.95 * synth::aptSpaceLevel(4), 4);
            }
        }
    }
}

TEST(MeteorSynth, StartSearchAndLineSyncsStayInStep) {
    for (const auto sync : {synth::MeteorSync::Type35, synth::MeteorSync::Type221}) {
        SCOPED_TRACE(sync == synth::MeteorSync::Type35 ? "3-5" : "2-21");
        synth::MeteorPass pass;
        pass.lines = 12;
        pass.sync = sync;
        const std::size_t lead = 1717;
        // Gain 0.9 checks that the fixed thresholds still work on a weaker signal.
        for (const double gain : {1.0, 0.9}) {
            const auto rx = received(synth::synthesizeMeteor(pass), lead, gain, 2.0, 9);
            polarref::Reader r{rx};
            ASSERT_TRUE(polarref::meteorStart(r));
            for (int line = 1; line < pass.lines; ++line) {
                // Skips 2250 samples; each sync must then end at the same offset in its line, so
                // any drift would show within a few lines.
                r.pos += 2250;
                if (sync == synth::MeteorSync::Type35)
                    EXPECT_TRUE(polarref::meteor35Sync(r)) << line;
                else
                    polarref::meteor221Sync(r);
                // The picture samples of the line follow the sync region.
                EXPECT_EQ(r.pos, lead + line * 2400 + 150) << line;
            }
        }
    }
}

TEST(OkeanSynth, WhiteBarAndStripesMarkEveryLine) {
    for (const auto sync : {synth::OkeanSync::WhiteBar, synth::OkeanSync::Stripes}) {
        SCOPED_TRACE(sync == synth::OkeanSync::WhiteBar ? "white bar" : "stripes");
        synth::OkeanPass pass;
        pass.lines = 12;
        pass.sync = sync;
        // A flat picture at 120, 108 after the gain, makes neither a run above 150 nor swings of
        // 25.
        pass.picture = std::make_shared<synth::FlatPicture>(120);
        const std::size_t lead = 999;
        // Receiver hiss alone passes the stripes test, so the lead-in is quiet.
        const auto rx = received(synth::synthesizeOkean(pass), lead, 0.9, 2.0, 3, 5);
        polarref::Reader r{rx};
        polarref::Stripes stripes;
        auto search = [&](bool withTimeout) {
            if (sync == synth::OkeanSync::WhiteBar)
                return polarref::okeanWhiteBar(r, withTimeout);
            stripes.reset();
            return stripes.search(r);
        };
        // The first search runs without the timeout, because the length of the lead-in is not
        // bounded.
        ASSERT_TRUE(search(false));
        EXPECT_EQ(r.pos, lead + 80);
        for (int line = 1; line < pass.lines; ++line) {
            // Jumps to the start of the next 1200-sample line; the mark must be found 80 samples
            // in.
            r.pos += 1120;
            ASSERT_TRUE(search(true));
            EXPECT_EQ(r.pos, lead + line * 1200 + 80) << line;
        }
    }
}
