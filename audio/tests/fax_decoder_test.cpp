#include "audio/fax_decoder.h"

#include "tools/rxsim/fax_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Runs the broadcast through the decoder; a picture is started by hand once
// startNowAt frames have been pushed, and stopAfter ends the recording early.
std::vector<audio::FaxPicture> decode(const synth::FaxBroadcast& broadcast, int rateHz,
                                      const audio::FaxSettings& settings = {},
                                      long long startNowAt = -1, long long stopAfter = -1) {
    synth::FaxSynth synth(broadcast, rateHz);
    audio::FaxDecoder decoder(rateHz, settings);
    std::vector<float> block(4096);
    long long frames = 0;
    for (;;) {
        std::size_t n = synth.generate(block);
        if (stopAfter >= 0)
            n = static_cast<std::size_t>(
                std::clamp(stopAfter - frames, 0LL, static_cast<long long>(n)));
        if (n == 0)
            break;
        if (startNowAt >= frames && startNowAt < frames + static_cast<long long>(n)) {
            const auto before = static_cast<std::size_t>(startNowAt - frames);
            decoder.push(std::span<const float>(block).first(before));
            decoder.startNow();
            decoder.push(std::span<const float>(block).subspan(before, n - before));
        } else {
            decoder.push(std::span<const float>(block).first(n));
        }
        frames += static_cast<long long>(n);
    }
    decoder.finish();
    return decoder.takeFinished();
}

// The left edge of the chart's frame in each line: it must stand in one
// column from top to bottom, where the chart has it.
void expectStraight(const audio::FaxPicture& p) {
    const int margin = static_cast<int>(p.width * 0.06);
    std::vector<int> edges;
    for (int y = 4; y < p.lines() - 4; ++y) {
        const std::uint8_t* row = p.pixels.data() + static_cast<std::size_t>(y) * p.width;
        // The first dark stretch of the frame's width after the white margin:
        // hiss darkens single pixels, never a whole stretch. Lines of the grid,
        // dark all along, say nothing.
        const int frame = std::max(p.width / 300, 2);
        int x = -1;
        int total = 0;
        for (int i = margin / 2; i < margin * 2; ++i) {
            int sum = 0;
            for (int k = 0; k < frame; ++k)
                sum += row[i + k];
            total += row[i];
            if (x < 0 && sum < 64 * frame)
                x = i;
        }
        if (total / (margin * 3 / 2) < 128 || x < 0)
            continue;
        edges.push_back(x);
    }
    ASSERT_FALSE(edges.empty());
    std::sort(edges.begin(), edges.end());
    // A few lines may be hit by noise; the edge itself must not wander.
    const std::size_t trim = edges.size() / 20;
    const int lowest = edges[trim];
    const int highest = edges[edges.size() - 1 - trim];
    EXPECT_LE(highest - lowest, 3) << "the frame's edge leans";
    EXPECT_NEAR(lowest, margin, 3) << "the lines start in the wrong place";
}

// The share of pixels that match the chart sent (from chart line firstLine on,
// the decoded lines allowed to sit one line off).
double matchShare(const audio::FaxPicture& p, int chartLines, int firstLine = 0) {
    double best = 0.0;
    for (int shift = -1; shift <= 1; ++shift) {
        long long same = 0;
        long long all = 0;
        for (int y = 2; y < p.lines() - 2; ++y) {
            const int chartY = y + firstLine + shift;
            if (chartY < 0 || chartY >= chartLines)
                continue;
            for (int x = 0; x < p.width; x += 3) {
                const int sent = synth::faxChartPixel(x, chartY, p.width, chartLines);
                const int got = p.pixels[static_cast<std::size_t>(y) * p.width + x];
                same += (sent < 128) == (got < 128) ? 1 : 0;
                ++all;
            }
        }
        if (all > 0)
            best = std::max(best, static_cast<double>(same) / all);
    }
    return best;
}

struct BroadcastCase {
    const char* what;
    int lpm;
    int ioc;
    int lines;
    int rateHz;
    double clockPpm;
    double noise;
    double fading;
};

void PrintTo(const BroadcastCase& c, std::ostream* os) {
    *os << c.what << ": " << c.lpm << " lpm, IOC " << c.ioc << ", " << c.rateHz << " Hz, "
        << c.clockPpm << " ppm";
}

class FaxBroadcastTest : public ::testing::TestWithParam<BroadcastCase> {};

TEST_P(FaxBroadcastTest, GivesTheChartStraight) {
    const BroadcastCase& c = GetParam();
    synth::FaxBroadcast b;
    b.lpm = c.lpm;
    b.ioc = c.ioc;
    b.lines = c.lines;
    b.clockErrorPpm = c.clockPpm;
    b.noise = c.noise;
    b.fading = c.fading;
    const auto pictures = decode(b, c.rateHz);
    ASSERT_EQ(pictures.size(), 1u);
    const audio::FaxPicture& p = pictures[0];
    EXPECT_EQ(p.lpm, c.lpm);
    EXPECT_EQ(p.ioc, c.ioc);
    EXPECT_EQ(p.width, audio::faxWidthForIoc(c.ioc));
    EXPECT_TRUE(p.complete()) << p.describe();
    EXPECT_TRUE(p.startTone);
    EXPECT_TRUE(p.phased);
    EXPECT_NEAR(p.lines(), c.lines, 1);
    EXPECT_NEAR(p.clockPpm, c.clockPpm, 30.0);
    expectStraight(p);
    EXPECT_GT(matchShare(p, c.lines), 0.9);
}

INSTANTIATE_TEST_SUITE_P(
    Broadcasts, FaxBroadcastTest,
    ::testing::Values(BroadcastCase{"clean", 120, 576, 160, 11025, 0.0, 0.0, 0.0},
                      BroadcastCase{"fast_clock_noise", 120, 576, 160, 11025, 300.0, 0.3, 0.0},
                      BroadcastCase{"slow_clock_noise_fading", 60, 288, 80, 11025, -300.0, 0.3,
                                    0.6},
                      BroadcastCase{"sound_card_48k", 120, 576, 160, 48000, -300.0, 0.2, 0.0},
                      BroadcastCase{"fast_lines", 240, 576, 240, 11025, 200.0, 0.2, 0.0}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(FaxDecoder, RecordingBegunAfterTheStartToneStillPhases) {
    synth::FaxBroadcast b;
    b.lines = 120;
    b.clockErrorPpm = 250.0;
    b.noise = 0.2;
    b.skipSeconds = b.leadSeconds + b.startToneSeconds + 8.0;
    const auto pictures = decode(b, 11025);
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_FALSE(pictures[0].startTone);
    EXPECT_TRUE(pictures[0].phased);
    EXPECT_TRUE(pictures[0].complete());
    EXPECT_NEAR(pictures[0].lines(), b.lines, 1);
    expectStraight(pictures[0]);
    EXPECT_GT(matchShare(pictures[0], b.lines), 0.95);
}

// A picture whose start was missed altogether, taken by hand: straight with
// the recorder's known clock error given, and straightened from the chart's
// own vertical lines without it.
TEST(FaxDecoder, PictureTakenByHandIsStraight) {
    for (const double correctionPpm : {-280.0, 0.0}) {
        SCOPED_TRACE(correctionPpm);
        synth::FaxBroadcast b;
        b.lines = 200;
        b.clockErrorPpm = -280.0;
        b.noise = 0.2;
        synth::FaxSynth reference(b, 11025);
        // The recording begins ten lines into the picture; the user starts it
        // by hand at the 20th line's start.
        b.skipSeconds = reference.pictureStartSeconds() + 10 * reference.lineSeconds();
        audio::FaxSettings settings;
        settings.lpm = 120;
        settings.correctionPpm = correctionPpm;
        const auto pictures =
            decode(b, 11025, settings,
                   std::llround(10 * reference.lineSeconds() * 11025 * (1.0 - 280e-6)));
        ASSERT_EQ(pictures.size(), 1u);
        const audio::FaxPicture& p = pictures[0];
        EXPECT_FALSE(p.phased);
        EXPECT_TRUE(p.complete());
        EXPECT_NEAR(p.lines(), b.lines - 20, 1);
        EXPECT_NEAR(p.clockPpm, -280.0, 30.0);
        expectStraight(p);
        EXPECT_GT(matchShare(p, b.lines, 20), 0.9);
    }
}

TEST(FaxDecoder, PictureCutShortIsKeptAndMarked) {
    synth::FaxBroadcast b;
    b.lines = 200;
    b.noise = 0.25;
    synth::FaxSynth reference(b, 11025);
    const double half = reference.pictureStartSeconds() + 100 * reference.lineSeconds();
    struct Cut {
        const char* what;
        double lostAt;
        long long framesKept;
        const char* says;
    };
    for (const Cut& cut :
         {Cut{"signal lost", half, -1, "signal lost"},
          Cut{"recording ends", -1.0, std::llround(half * 11025), "audio ended"}}) {
        SCOPED_TRACE(cut.what);
        synth::FaxBroadcast cutB = b;
        cutB.signalLostAtSeconds = cut.lostAt;
        const auto pictures = decode(cutB, 11025, {}, -1, cut.framesKept);
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_FALSE(pictures[0].complete());
        EXPECT_NE(pictures[0].describe().find(cut.says), std::string::npos)
            << pictures[0].describe();
        EXPECT_NEAR(pictures[0].lines(), 100, 2);
        EXPECT_GT(matchShare(pictures[0], b.lines), 0.95);
    }
}

TEST(FaxDecoder, HissAndSilenceHoldNoPicture) {
    for (const double noise : {0.0, 0.4}) {
        synth::FaxBroadcast b;
        b.lines = 100;
        b.noise = noise;
        b.signalLostAtSeconds = 0.0;
        EXPECT_TRUE(decode(b, 11025).empty()) << "noise " << noise;
    }
}

// A damaged float recording: a second of NaN, infinities and huge values
// before the broadcast leaves the chart as it would be.
TEST(FaxDecoder, DamagedSamplesBeforeABroadcastLeaveItWhole) {
    synth::FaxBroadcast b;
    b.lines = 60;
    b.noise = 0.1;
    synth::FaxSynth synth(b, 11025);
    audio::FaxDecoder decoder(11025);
    std::vector<float> damage(11025);
    for (std::size_t i = 0; i < damage.size(); ++i)
        damage[i] = i % 3 == 0   ? std::numeric_limits<float>::quiet_NaN()
                    : i % 3 == 1 ? std::numeric_limits<float>::infinity()
                                 : 1e30f;
    decoder.push(damage);
    std::vector<float> block(4096);
    while (const std::size_t n = synth.generate(block))
        decoder.push(std::span<const float>(block).first(n));
    decoder.finish();
    const auto pictures = decoder.takeFinished();
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_TRUE(pictures[0].complete());
    EXPECT_NEAR(pictures[0].lines(), 60, 1);
    EXPECT_GT(matchShare(pictures[0], b.lines), 0.9);
}

} // namespace
