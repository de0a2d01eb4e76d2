// The polar decoding core on hand-made streams: its fixed tables, the start
// searches' thresholds, line acquisition per mode and the picture cycle.

#include "polar/channel_command.h"
#include "polar/noaa_correlator.h"
#include "polar/noaa_resampler.h"
#include "polar/okean_sync.h"
#include "polar/polar_decoder_core.h"
#include "polar/stream_environment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace polar;
using Samples = std::vector<std::uint8_t>;

namespace {

// A line of mid grey with a burst of sync A (seven cycles of 1040 Hz) of the
// given amplitude at offset at.
Samples burstLine(int at, double amplitude, std::uint8_t rest = 128) {
    Samples line(kLineBufferSamples, rest);
    for (int i = 0; i < 32; ++i)
        line[static_cast<std::size_t>(at + i)] = static_cast<std::uint8_t>(std::lround(
            128.0 + amplitude * std::sin(2.0 * std::numbers::pi * 1040.0 / 4800.0 * i)));
    return line;
}

void append(Samples& to, const Samples& from) {
    to.insert(to.end(), from.begin(), from.end());
}

// The highest smoothed correlation level a burst of this amplitude reaches.
int peakLevel(double amplitude) {
    NoaaCorrelator c;
    int best = 0;
    for (int line = 0; line < 2; ++line)
        for (std::uint8_t s : burstLine(500, amplitude)) {
            c.push(s);
            best = std::max(best, c.level());
        }
    return best;
}

// Runs one picture cycle of the core over samples.
struct CoreRun {
    PolarShared shared;
    StreamEnvironment env;
    PolarDecoderCore core{shared, env};
    explicit CoreRun(const Samples& samples, PolarParameters p, int state) : env(samples, 0) {
        shared.setParameters(p);
        shared.state.store(state);
    }
    Samples slot(int k) {
        Samples out(static_cast<std::size_t>(shared.ring.width()));
        shared.ring.copySlot(k, out);
        return out;
    }
};

} // namespace

TEST(PolarTables, ResamplingWeightsAndSyncTemplateAreTheIntegerTables) {
    const NoaaWeights expected{{
        {0, -1101, -1474, -1338, -910, -409, -54, -655, -1365, -1456, -1147, -655, -200},
        {10000, 9563, 8397, 6722, 4756, 2717, 823, 9886, 9057, 7610, 5762, 3732, 1738},
        {0, 1738, 3732, 5762, 7610, 9057, 9886, 823, 2717, 4756, 6722, 8397, 9563},
        {0, -200, -655, -1147, -1456, -1365, -655, -54, -409, -910, -1338, -1474, -1101},
    }};
    EXPECT_EQ(buildNoaaWeights(), expected);
    const SyncTemplate tmpl{127, 44, -74, -57, 32, 51, -4, -38, -9, 23, 15, -11,
                            -14, 2,  11,  1,   -7, -3, 3,  4,   -1, -3, 0,  2};
    EXPECT_EQ(buildSyncTemplate(), tmpl);

    // A flat line stays flat (the weights of each phase sum to 10000) except at
    // the ends, where the missing samples count as black.
    Samples flat(kLineBufferSamples, 200);
    std::array<std::uint8_t, kNoaaWidth> pixels{};
    resampleNoaaLine(std::span<const std::uint8_t, kLineBufferSamples>(flat), pixels, false);
    for (int n = 1; n < kNoaaWidth - 1; ++n)
        ASSERT_EQ(pixels[static_cast<std::size_t>(n)], 200) << n;
}

TEST(PolarTables, ChannelAndEndCommands) {
    using receiver::InterfaceType;
    using receiver::ReceiverInput;
    using B = std::vector<std::uint8_t>;
    EXPECT_EQ(channelCommand(kManualChannel1, ReceiverInput::Polar, InterfaceType::C), B{0x02});
    EXPECT_EQ(channelCommand(kManualChannel2, ReceiverInput::Polar, InterfaceType::A), B{0x03});
    EXPECT_EQ(channelCommand(6, ReceiverInput::Polar, InterfaceType::A), B{0xD2});
    EXPECT_EQ(channelCommand(5, ReceiverInput::Polar, InterfaceType::A), B{0xC3});
    EXPECT_EQ(channelCommand(kManualChannel1, ReceiverInput::Geostationary1, InterfaceType::C),
              B{0x00});
    EXPECT_EQ(channelCommand(kManualChannel2, ReceiverInput::Geostationary2, InterfaceType::C),
              (B{0x01, 0x9A}));
    EXPECT_EQ(channelCommand(kManualChannel1, ReceiverInput::Geostationary2, InterfaceType::B),
              B{0x00});
    EXPECT_EQ(endCommand(ReceiverInput::Polar, InterfaceType::C), B{0x02});
    EXPECT_EQ(endCommand(ReceiverInput::Geostationary2, InterfaceType::C), (B{0x00, 0x8A}));
}

TEST(PolarTables, LevelNameForAPicture) {
    PolarParameters p;
    p.satelliteType = kOkean;
    EXPECT_EQ(p.levelNameAfter({}), QStringLiteral("Okean"));
    EXPECT_EQ(p.levelNameAfter(QStringLiteral("Okean night")), QStringLiteral("Okean night"));
    p.levelName = QStringLiteral("OKEAN-O");
    EXPECT_EQ(p.levelNameAfter(QStringLiteral("Okean night")), QStringLiteral("OKEAN-O"));
    p.levelName.clear();
    p.satelliteType = 11; // a wild type is tuned as NOAA
    EXPECT_EQ(p.levelNameAfter({}), QStringLiteral("NOAA"));
}

TEST(NoaaStart, NeedsTwoWindowsPeakingTogetherAboveSixty) {
    // The burst amplitudes whose smoothed peak is exactly 60 and 61 (the peak
    // grows with the amplitude).
    auto lowestReaching = [](int level) {
        double lo = 1, hi = 127;
        while (hi - lo > 1e-4) {
            const double mid = (lo + hi) / 2;
            (peakLevel(mid) >= level ? hi : lo) = mid;
        }
        return hi;
    };
    const double at60 = lowestReaching(60);
    const double at61 = lowestReaching(61);
    ASSERT_EQ(peakLevel(at60), 60);
    ASSERT_EQ(peakLevel(at61), 61);

    auto foundAt = [](const Samples& s) {
        NoaaCorrelator c;
        for (std::size_t i = 0; i < s.size(); ++i)
            if (c.push(s[i]))
                return static_cast<long>(i);
        return -1L;
    };
    // The correlation starts once 24 samples fill its ring; each window is a
    // line. The start is found as the second window closes.
    Samples strong, weak, wandering;
    for (int line = 0; line < 6; ++line) {
        append(strong, burstLine(500, at61));
        append(weak, burstLine(500, at60));
        append(wandering, burstLine(line == 0 ? 900 : 500, at61));
    }
    EXPECT_EQ(foundAt(strong), 23 + 2 * kLineBufferSamples - 1);
    EXPECT_EQ(foundAt(weak), -1);
    // A first window peaking elsewhere costs one more window.
    EXPECT_EQ(foundAt(wandering), 23 + 3 * kLineBufferSamples - 1);
}

TEST(OkeanStart, StripesMustHoldFromOneLineToTheNext) {
    // Detections as (first sample, how many in a row); the start is found on the
    // first detection of the second row, or never (-1).
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> rows;
        long found;
    };
    const Case cases[] = {
        {"two short rows a line apart", {{100, 9}, {1300, 9}}, 1300},
        {"two samples late", {{100, 9}, {1302, 9}}, 1302},
        {"three samples late", {{100, 9}, {1303, 9}, {2503, 9}}, 2503},
        {"a detection between", {{100, 9}, {700, 1}, {1300, 9}, {2500, 9}}, 2500},
        {"a long first row", {{100, 30}, {1300, 9}}, -1},
        {"a single row", {{100, 9}}, -1},
    };
    for (const Case& c : cases) {
        std::vector<bool> detected(4000, false);
        for (const auto& [first, count] : c.rows)
            for (int i = 0; i < count; ++i)
                detected[static_cast<std::size_t>(first + i)] = true;
        OkeanStripeRows rows;
        rows.reset();
        long found = -1;
        for (std::size_t i = 0; i < detected.size() && found < 0; ++i)
            if (rows.push(detected[i]))
                found = static_cast<long>(i);
        EXPECT_EQ(found, c.found) << c.what;
    }
}

TEST(NoaaEveryLine, ResyncWithinFortySamplesNeedsNoCorrelator) {
    // After 2388 samples of the line, the resync looks for sync A: rise, fall,
    // rise, fall and black again. Examined samples count from the first one.
    for (const int examined : {40, 41}) {
        Samples s(kLineBufferSamples * 3, 128);
        const std::size_t from = 2388;
        const int dark = examined - 5;
        for (int i = 0; i < dark; ++i)
            s[from + static_cast<std::size_t>(i)] = 0;
        const std::uint8_t pattern[] = {255, 0, 255, 0, 0};
        for (int i = 0; i < 5; ++i)
            s[from + static_cast<std::size_t>(dark + i)] = pattern[i];

        PolarParameters p;
        p.noaaEveryLine = true;
        CoreRun run(s, p, PolarState::ReadingImage);
        int lines = 0;
        run.env.onLine = [&](int) {
            ++lines;
            run.env.stop();
        };
        run.core.runPictureCycle();
        EXPECT_EQ(run.core.counters().pictureSearches, 0);
        EXPECT_EQ(run.core.counters().resyncSearches, examined > 40 ? 1 : 0) << examined;
        EXPECT_EQ(lines, examined > 40 ? 0 : 1) << examined;
    }
}

TEST(NoaaLines, AscendingLineStartsAtTheLastByte) {
    Samples s(kLineBufferSamples * 2, 0);
    for (int i = 0; i < 40; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(250 - 5 * i);
    std::array<std::uint8_t, kNoaaWidth> straight{};
    resampleNoaaLine(
        std::span<const std::uint8_t, kLineBufferSamples>(s.data(), kLineBufferSamples), straight,
        false);
    ASSERT_GT(straight[0], 100);

    PolarParameters p;
    p.ascending = true;
    CoreRun run(s, p, PolarState::ReadingImage);
    run.env.onLine = [&](int) { run.env.stop(); };
    run.core.runPictureCycle();
    const Samples slot = run.slot(0);
    ASSERT_EQ(slot.size(), std::size_t{kNoaaWidth});
    for (int n = 0; n < kNoaaWidth; ++n)
        ASSERT_EQ(slot[static_cast<std::size_t>(kNoaaWidth - 1 - n)],
                  straight[static_cast<std::size_t>(n)])
            << n;
}

TEST(NoaaLines, FullPictureWrapsToSlotZeroWithoutANewSearch) {
    // Every line carries a strong sync and a grey level that names it, so a
    // lost or extra sample would show as a line out of step.
    constexpr int kLines = 2406;
    Samples s;
    s.reserve(static_cast<std::size_t>(kLines) * kLineBufferSamples);
    for (int k = 0; k < kLines; ++k) {
        Samples line = burstLine(100, 120, 0);
        std::fill(line.begin() + 400, line.begin() + 2200, static_cast<std::uint8_t>(k % 251));
        append(s, line);
    }
    PolarParameters p;
    CoreRun run(s, p, PolarState::WaitingForImage);
    std::vector<std::pair<int, int>> stored; // slot, grey of the line
    run.env.onLine = [&](int slot) {
        stored.emplace_back(slot, run.slot(slot)[1000]);
        if (stored.size() == 2403)
            run.env.stop();
    };
    run.core.run();
    ASSERT_EQ(stored.size(), 2403u);
    EXPECT_EQ(run.core.counters().pictureSearches, 1);
    const int first = stored[0].second;
    for (std::size_t j = 0; j < stored.size(); ++j) {
        ASSERT_EQ(stored[j].first, static_cast<int>(j % kNoaaGeometry.ringSlots)) << j;
        ASSERT_EQ(stored[j].second, static_cast<int>((first + j) % 251)) << j;
    }
    // The end command went out between the 2400th line and the next.
    const auto& commands = run.env.commands();
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(std::vector<std::uint8_t>(commands.begin(), commands.begin() + 3),
              (std::vector<std::uint8_t>{0x02, 0x02, 0x02})); // select, end, select
    EXPECT_EQ(run.env.purges(), 1);
}

TEST(StartDelay, CountsDownAndSearchesAgain) {
    // Bursts all along: the delay's own search finds the start, 40 s are waited
    // out, and the picture's search finds it again.
    Samples s;
    for (int k = 0; k < 2 * 48 + 10; ++k)
        append(s, burstLine(300, 120, 0));
    PolarParameters p;
    p.delayEnabled = true;
    p.delaySeconds = 40;
    CoreRun run(s, p, PolarState::WaitingForImage);
    std::vector<int> shown;
    int lastState = -1;
    std::vector<int> states;
    run.env.onBlock = [&] {
        const int state = run.shared.state.load();
        if (state != lastState)
            states.push_back(state);
        lastState = state;
        if (state == PolarState::Delaying) {
            const int d = run.shared.delayRemaining.load();
            if (shown.empty() || shown.back() != d)
                shown.push_back(d);
        }
    };
    run.env.onLine = [&](int) { run.env.stop(); };
    run.core.runPictureCycle();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 40);
    for (std::size_t i = 1; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], shown[i - 1] - 1);
    EXPECT_LE(shown.back(), 1);
    EXPECT_EQ(run.shared.delayRemaining.load(), 0);
    EXPECT_EQ(states, (std::vector<int>{PolarState::WaitingForImage, PolarState::Delaying,
                                        PolarState::WaitingForImage, PolarState::ReadingImage}));
    EXPECT_EQ(run.core.counters().pictureSearches, 2);
}

TEST(SyncLoss, SilenceWithinAPictureSetsSyncLostAndNoSignal) {
    // A NOAA "Every Line" picture whose signal goes: the line resync fails, the
    // correlator searches for 40 s and reports the sync lost; the silence count
    // climbs for the window's own test.
    Samples s(kLineBufferSamples * 100, 0);
    PolarParameters p;
    p.noaaEveryLine = true;
    CoreRun run(s, p, PolarState::ReadingImage);
    run.core.runPictureCycle();
    EXPECT_TRUE(run.shared.syncLost.load());
    EXPECT_GT(run.shared.noSignalCount.load(), 100000);
    EXPECT_EQ(run.core.counters().resyncSearches, 1);
}

TEST(Draining, IdleStatesReadWithoutSearching) {
    Samples s(kLineBufferSamples * 10, 77);
    PolarParameters p;
    for (const int state : {PolarState::Idle, PolarState::AutosaveWaiting, PolarState::Armed}) {
        CoreRun run(s, p, state);
        run.core.run();
        EXPECT_EQ(run.core.counters().pictureSearches, 0);
        EXPECT_EQ(run.env.position(), s.size());
        EXPECT_TRUE(run.env.commands().empty());
    }
}
