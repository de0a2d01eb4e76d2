// Simulated passes of every type, as the receiver interface hears them, through
// the polar decoder and the window's line copying: the pictures that come out
// must be the pictures that were sent, line for line and in step.

#include "polar/polar_stream_decoder.h"

#include "tools/rxsim/apt_synth.h"
#include "tools/rxsim/meteor_synth.h"
#include "tools/rxsim/okean_synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

using namespace polar;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr long long kStartMs = 1714564800000LL; // 2024-05-01 12:00 UTC

// Receiver hiss before the pass, a little noise on it and silence after it.
Bytes onTheAir(const Bytes& pass, int noise = 4) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> hiss(90, 170);
    std::uniform_int_distribution<int> jitter(-noise, noise);
    Bytes s;
    for (int i = 0; i < 3 * kSamplesPerSecond; ++i)
        s.push_back(static_cast<std::uint8_t>(hiss(rng)));
    for (std::uint8_t v : pass)
        s.push_back(static_cast<std::uint8_t>(std::clamp(v + jitter(rng), 0, 255)));
    s.insert(s.end(), 2 * kSamplesPerSecond, 0);
    return s;
}

// Decoded line j in the order its samples arrived (an ascending picture holds
// its lines from the bottom up, reversed).
Bytes received(const PolarPicture& p, int j) {
    const auto row = p.row(p.rowOfLine(j));
    Bytes line(row.begin(), row.end());
    if (p.ascending())
        std::reverse(line.begin(), line.end());
    return line;
}

double meanDifference(const Bytes& a, std::size_t aFrom, const Bytes& b, std::size_t bFrom,
                      std::size_t count) {
    long sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += std::abs(int(a[aFrom + i]) - int(b[bFrom + i]));
    return double(sum) / double(count);
}

struct InStep {
    int decoded = -1; // the first decoded line that is a sent line
    int sent = -1;    // that sent line
};

// Finds the first decoded line that matches one of the first sent lines;
// expected(k) gives sent line k in the decoded layout.
InStep firstInStep(const PolarPicture& p, const std::function<Bytes(int)>& expected,
                   std::size_t compared) {
    for (int j = 0; j < std::min(p.lineCount(), 20); ++j) {
        const Bytes line = received(p, j);
        for (int k = 0; k < 24; ++k)
            if (meanDifference(line, 0, expected(k), 0, compared) < 3.0)
                return {j, k};
    }
    return {};
}

std::unique_ptr<PolarPicture> decodeOne(const Bytes& stream, const PolarParameters& p) {
    PolarStreamDecoder decoder(p, kStartMs);
    auto pictures = decoder.decode(stream);
    EXPECT_EQ(pictures.size(), 1u);
    return pictures.empty() ? nullptr : std::move(pictures.front());
}

} // namespace

TEST(EndToEnd, NoaaPassesComeOutAsSent) {
    struct Case {
        bool ascending;
        bool everyLine;
        // Samples the receiver's clock loses: one in this many (0: none).
        int dropEvery;
    };
    for (const Case c : {Case{false, false, 0}, Case{true, false, 0}, Case{false, true, 4000}}) {
        SCOPED_TRACE(testing::Message()
                     << "ascending " << c.ascending << " every line " << c.everyLine);
        synth::AptPass pass;
        pass.lines = 160;
        pass.ascending = c.ascending;
        const synth::AptSynth apt(pass);
        Bytes samples = synth::synthesizeApt(pass);
        if (c.dropEvery > 0) {
            Bytes drifting;
            for (std::size_t i = 0; i < samples.size(); ++i)
                if (i % static_cast<std::size_t>(c.dropEvery) != 0)
                    drifting.push_back(samples[i]);
            samples = std::move(drifting);
        }
        PolarParameters p;
        p.ascending = c.ascending;
        p.noaaEveryLine = c.everyLine;
        p.satelliteName = QStringLiteral("NOAA 19");
        auto picture = decodeOne(onTheAir(samples), p);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->satelliteType(), kNoaa);
        EXPECT_EQ(picture->title(false).left(12), QStringLiteral("NOAA 19 1200"));

        // A decoded line starts in sync A of a sent line and runs into the next:
        // find the line and the word it starts at from the first decoded line.
        auto wordsOf = [&](int k) {
            Bytes w(2 * synth::kAptWordsPerLine);
            apt.renderWords(k, std::span<std::uint8_t, synth::kAptWordsPerLine>(w.data(), 2080));
            apt.renderWords(
                k + 1, std::span<std::uint8_t, synth::kAptWordsPerLine>(w.data() + 2080, 2080));
            return w;
        };
        const Bytes first = received(*picture, 0);
        int bestLine = 0, bestWord = 0;
        double bestDiff = 1e9;
        for (int k = 0; k < 6; ++k) {
            const Bytes w = wordsOf(k);
            for (int d = 0; d < 120; ++d) {
                const double diff = meanDifference(first, 0, w, static_cast<std::size_t>(d), 2080);
                if (diff < bestDiff) {
                    bestDiff = diff;
                    bestLine = k;
                    bestWord = d;
                }
            }
        }
        EXPECT_LT(bestWord, 40); // inside sync A
        const int lines = std::min(picture->lineCount(), pass.lines - bestLine - 1);
        EXPECT_GE(lines, pass.lines - 5);
        // Every line in step with the first (the drifting clock needs the
        // every-line resync, which may start a line a sample or so either way).
        const int slack = c.dropEvery > 0 ? 2 : 0;
        for (int j = 0; j < lines; ++j) {
            const Bytes line = received(*picture, j);
            const Bytes w = wordsOf(bestLine + j);
            double diff = 1e9;
            for (int d = bestWord - slack; d <= bestWord + slack; ++d)
                if (d >= 0)
                    diff = std::min(diff,
                                    meanDifference(line, 0, w, static_cast<std::size_t>(d), 2080));
            ASSERT_LT(diff, 6.0) << "line " << j;
        }
    }
}

TEST(EndToEnd, MeteorPassesComeOutAsSent) {
    struct Case {
        synth::MeteorSync sync;
        bool asynchronous;
        bool ascending;
    };
    for (const Case c : {Case{synth::MeteorSync::Type35, true, false},
                         Case{synth::MeteorSync::Type221, true, true},
                         Case{synth::MeteorSync::Type35, false, false}}) {
        SCOPED_TRACE(testing::Message() << "sync " << int(c.sync) << " async " << c.asynchronous
                                        << " ascending " << c.ascending);
        synth::MeteorPass pass;
        pass.lines = 120;
        pass.sync = c.sync;
        pass.ascending = c.ascending;
        const synth::MeteorSynth meteor(pass);
        PolarParameters p;
        p.satelliteType = kMeteor;
        p.asynchronous = c.asynchronous;
        p.ascending = c.ascending;
        p.meteorSync =
            c.sync == synth::MeteorSync::Type35 ? MeteorSyncType::Type35 : MeteorSyncType::Type221;
        auto picture = decodeOne(onTheAir(synth::synthesizeMeteor(pass)), p);
        ASSERT_TRUE(picture);
        // The picture samples of sent line k, where the mode keeps them.
        const bool shifted = c.asynchronous && c.sync == synth::MeteorSync::Type35;
        auto expected = [&](int k) {
            Bytes line(2400, 0);
            Bytes sent(2400);
            meteor.renderLine(k, std::span<std::uint8_t, 2400>(sent));
            std::copy(sent.begin() + 150, sent.end(), line.begin() + (shifted ? 150 : 0));
            return line;
        };
        // The 2-21 start search fires inside the burst, so the first line starts
        // early; the line syncs bring the next in step.
        const InStep in = firstInStep(*picture, expected, shifted ? 2400 : 2250);
        ASSERT_GE(in.decoded, 0);
        EXPECT_EQ(in.decoded, c.sync == synth::MeteorSync::Type221 ? 1 : 0);
        const int lines = std::min(picture->lineCount(), in.decoded + pass.lines - in.sent);
        EXPECT_GE(lines - in.decoded, pass.lines - 4);
        for (int j = in.decoded; j < lines; ++j) {
            const Bytes line = received(*picture, j);
            if (shifted) {
                for (int x = 0; x < 150; ++x)
                    ASSERT_EQ(line[static_cast<std::size_t>(x)], 0) << "line " << j;
            }
            ASSERT_LT(meanDifference(line, shifted ? 150 : 0, expected(in.sent + j - in.decoded),
                                     shifted ? 150 : 0, 2250),
                      3.0)
                << "line " << j;
        }
    }
}

TEST(EndToEnd, OkeanPassesComeOutAsSent) {
    struct Case {
        synth::OkeanSync sync;
        bool asynchronous;
        bool ascending;
    };
    for (const Case c : {Case{synth::OkeanSync::WhiteBar, true, false},
                         Case{synth::OkeanSync::Stripes, true, true},
                         Case{synth::OkeanSync::WhiteBar, false, false}}) {
        SCOPED_TRACE(testing::Message() << "sync " << int(c.sync) << " async " << c.asynchronous
                                        << " ascending " << c.ascending);
        synth::OkeanPass pass;
        pass.lines = 240;
        pass.sync = c.sync;
        pass.ascending = c.ascending;
        const synth::OkeanSynth okean(pass);
        PolarParameters p;
        p.satelliteType = kOkean;
        p.asynchronous = c.asynchronous;
        p.ascending = c.ascending;
        p.okeanSync =
            c.sync == synth::OkeanSync::Stripes ? OkeanSyncType::Stripes : OkeanSyncType::WhiteBar;
        auto picture = decodeOne(onTheAir(synth::synthesizeOkean(pass)), p);
        ASSERT_TRUE(picture);
        auto expected = [&](int k) {
            Bytes line(1200, 0);
            Bytes sent(1200);
            okean.renderLine(k, std::span<std::uint8_t, 1200>(sent));
            std::copy(sent.begin() + 80, sent.end(), line.begin());
            return line;
        };
        // The hiss before the pass starts nothing: the first line is a sent one.
        const InStep in = firstInStep(*picture, expected, 1120);
        ASSERT_GE(in.decoded, 0);
        EXPECT_EQ(in.decoded, 0);
        const int lines = std::min(picture->lineCount(), in.decoded + pass.lines - in.sent);
        EXPECT_GE(lines - in.decoded, pass.lines - 4);
        for (int j = in.decoded; j < lines; ++j) {
            const Bytes line = received(*picture, j);
            if (c.asynchronous) {
                for (int x = 1120; x < 1200; ++x)
                    ASSERT_EQ(line[static_cast<std::size_t>(x)], 0) << "line " << j;
            }
            ASSERT_LT(meanDifference(line, 0, expected(in.sent + j - in.decoded), 0, 1120), 3.0)
                << "line " << j;
        }
    }
}

TEST(EndToEnd, SilenceAndNoiseGiveNoPicture) {
    // Receiver hiss, loud or soft, holds no NOAA sync and no Okean stripes that
    // last from line to line. The Meteor and Okean white-bar start rules are
    // simple enough that hiss can start a picture, which the window ends when
    // the sync or the signal is lost.
    for (const auto& [low, high] : {std::pair{0, 255}, std::pair{90, 170}}) {
        std::mt19937 rng(3);
        std::uniform_int_distribution<int> hiss(low, high);
        Bytes noise(60 * kSamplesPerSecond);
        for (auto& v : noise)
            v = static_cast<std::uint8_t>(hiss(rng));
        PolarParameters noaa;
        EXPECT_TRUE(PolarStreamDecoder(noaa, kStartMs).decode(noise).empty()) << high;
        for (const bool asynchronous : {false, true}) {
            PolarParameters okean;
            okean.satelliteType = kOkean;
            okean.okeanSync = OkeanSyncType::Stripes;
            okean.asynchronous = asynchronous;
            EXPECT_TRUE(PolarStreamDecoder(okean, kStartMs).decode(noise).empty()) << high;
        }
    }
    const Bytes silence(60 * kSamplesPerSecond, 0);
    for (const int type : {kNoaa, kMeteor, kOkean}) {
        PolarParameters p;
        p.satelliteType = type;
        p.asynchronous = true;
        EXPECT_TRUE(PolarStreamDecoder(p, kStartMs).decode(silence).empty()) << type;
        // Not even one block.
        EXPECT_TRUE(PolarStreamDecoder(p, kStartMs).decode(Bytes(599, 200)).empty()) << type;
    }
}

TEST(EndToEnd, PassGoingSilentHalfWayIsKeptWithItsSilentRowsMarked) {
    synth::AptPass pass;
    pass.lines = 160;
    Bytes samples = synth::synthesizeApt(pass);
    // The squelch closes half-way through: a faint rustle near black.
    for (std::size_t i = 80 * 2400; i < samples.size(); ++i)
        samples[i] = static_cast<std::uint8_t>(i % 3);
    PolarParameters p;
    p.satelliteName = QStringLiteral("NOAA 19");
    auto picture = decodeOne(onTheAir(samples), p);
    ASSERT_TRUE(picture);
    const receiver::SignalGaps& gaps = picture->signalGaps();
    ASSERT_EQ(gaps.rows().size(), 1u) << gaps.describe().toStdString();
    EXPECT_GE(gaps.rows().front().first, 76);
    EXPECT_LE(gaps.rows().front().first, 81);
    EXPECT_EQ(gaps.rows().front().last, picture->lineCount() - 1);
    EXPECT_TRUE(gaps.describe().startsWith(QStringLiteral("incomplete: rows ")));
}
