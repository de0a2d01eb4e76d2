/*
 * Tests the geostationary decoding path end to end on synthetic streams held in memory. Each run
 * feeds a MemorySampleSource or a LossySource into a GeoDecoder and checks the outcome, the
 * picture text, the layout and pixels of the buffer, the finished picture with its gaps, and how
 * far the source was read. Environments derived from GeoDecoderEnvironment stand in for settings
 * changes and act as probes. The first tests check the resampler weights and the start-tone rule
 * on their own.
 */
#include "receiver/geo_decoder.h"
#include "receiver/line_resampler.h"
#include "receiver/tone_detector.h"
#include "wefax_signal.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace receiver;

namespace {

// Builds a 39-character header: "HDR  ", the satellite character, two spaces, the channel
// character, two spaces, "250314", "1145" and then the code, padded with spaces or cut to 39.
std::string headerText(const std::string& code, char satellite = ' ', char channel = ' ') {
    std::string t = "HDR  " + std::string(1, satellite) + "  " + std::string(1, channel) +
                    "  250314" + "1145" + code;
    t.resize(39, ' ');
    return t;
}

// Members are initialised in declaration order: samples comes before source so that the source's
// span views the moved-in stream, and source, outputs and environment come before the decoder that
// refers to them. The 0x55 fill marks rows the decoder never writes.
struct DecodeRun {
    wefax::Samples samples;
    GeoOutputs outputs;
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(kGeoPixels, 0x55);
    GeoDecoderEnvironment environment;
    MemorySampleSource source;
    GeoDecoder decoder;

    DecodeRun(wefax::Samples stream, GeoDecoderSettings settings)
        : samples(std::move(stream)), source(samples),
          decoder(source, outputs, settings, environment) {
        // Each run starts with the outputs waiting for the start tone.
        outputs.state = GeoState::WaitingForTone;
    }
    GeoDecoder::Outcome picture() { return decoder.receivePicture(buffer.data()); }
    std::string name() const { return outputs.pictureText().name.toStdString(); }
    std::string title() const { return outputs.pictureText().title.toStdString(); }
    wefax::Picture seen() const { return wefax::fromBuffer(buffer.data()); }
};

// All other settings keep their defaults.
GeoDecoderSettings settingsFor(GeoSatellite satellite, bool goes8 = false) {
    GeoDecoderSettings s;
    s.satellite = satellite;
    s.goes8Mode = goes8;
    return s;
}

} // namespace

TEST(LineResampler, WeightsFollowTheKernelAndPhaseZeroCopiesTheSample) {
    for (int phase = 0; phase < 7; ++phase) {
        // Phase p stands for the fractional offset (3p mod 7)/7, because a line of 1200 samples
        // becomes 840 pixels: pixel j lies at sample 10j/7, whose fraction is 3j mod 7 sevenths;
        // phase 1 is 3/7 and phase 3 is 2/7.
        const double t = (3 * phase % 7) / 7.0;
        const double exact[4] = {cubicKernel(t + 1), cubicKernel(t), cubicKernel(1 - t),
                                 cubicKernel(2 - t)};
        int sum = 0;
        for (int k = 0; k < 4; ++k) {
            const int w =
                kResampleWeights[static_cast<std::size_t>(phase)][static_cast<std::size_t>(k)];
            // Weights are in units of 1/10000; each must lie within 1 of the kernel and each row
            // must sum to within 2 of 10000.
            EXPECT_NEAR(w, exact[k] * 10000, 1.0) << "phase " << phase << " tap " << k;
            sum += w;
        }
        EXPECT_NEAR(sum, 10000, 2);
    }
    std::array<std::uint8_t, 1200> line{};
    for (int i = 0; i < 1200; ++i)
        line[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i * 37) % 200 + 20);
    std::array<std::uint8_t, 840> pixels{};
    resampleLine(line, pixels);
    // Pixels 0, 7 and 833 fall on samples 0, 10 and 1190 exactly (833 × 10/7 = 1190), so they must
    // copy the sample unchanged.
    EXPECT_EQ(pixels[0], line[0]);
    EXPECT_EQ(pixels[7], line[10]);
    EXPECT_EQ(pixels[833], line[1190]);

    // A constant line must come out exactly constant, which holds only when each row of weights
    // reproduces a flat input.
    line.fill(173);
    resampleLine(line, pixels);
    for (std::uint8_t p : pixels)
        ASSERT_EQ(p, 173);
}

TEST(StartTone, ThreeWindowsInARunAreNeeded) {
    auto windows = [](std::initializer_list<bool> pattern) {
        wefax::Samples s;
        for (bool isTone : pattern)
            wefax::append(s, isTone ? wefax::tone(640, 300) : wefax::flat(640, 128));
        return s;
    };
    EXPECT_TRUE(isStartToneWindow(wefax::tone(640, 300)));
    EXPECT_FALSE(isStartToneWindow(wefax::tone(640, 450)));
    EXPECT_FALSE(isStartToneWindow(wefax::flat(640, 128)));

    // Tone windows come in pairs separated by flat windows, so no three run together and the
    // stream ends while the decoder still waits; the second run has three in a row and ends in
    // synchronisation.
    DecodeRun reset(windows({true, true, false, true, true, false}),
                    settingsFor(GeoSatellite::Meteosat));
    EXPECT_EQ(reset.picture(), GeoDecoder::Outcome::Stopped);
    EXPECT_EQ(reset.outputs.state, GeoState::WaitingForTone);

    DecodeRun run(windows({false, true, true, true}), settingsFor(GeoSatellite::Meteosat));
    EXPECT_EQ(run.picture(), GeoDecoder::Outcome::Stopped);
    EXPECT_EQ(run.outputs.state, GeoState::Synchronizing);
}

TEST(GeoDecoder, MeteosatPictureIsStoredRotatedWithItsHeader) {
    const wefax::Picture sent = wefax::testChart(3);
    wefax::Samples s = wefax::preamble(GeoSatellite::Meteosat, false);
    wefax::append(s, wefax::meteosatHeader(headerText("D2  ")));
    const wefax::Samples lines = wefax::pictureLines(sent, true);
    wefax::append(s, lines);
    wefax::append(s, wefax::flat(5000, 128));

    DecodeRun run(s, settingsFor(GeoSatellite::Meteosat));
    ASSERT_EQ(run.picture(), GeoDecoder::Outcome::Complete);
    EXPECT_EQ(run.name(), "D2  ");
    EXPECT_EQ(run.title(), "D2   14-03-25 1145");
    EXPECT_EQ(run.outputs.state, GeoState::WaitingForTone);
    EXPECT_EQ(run.outputs.lastLine, 0);
    EXPECT_EQ(run.outputs.pictureType, 0);
    // The first sample of the first line lands in the bottom-right corner.
    EXPECT_EQ(run.buffer[839], lines[0]);
    // Compared with the sent chart, the decoded picture must exceed 35 dB PSNR.
    EXPECT_GT(wefax::psnr(run.seen(), sent), 35.0);
    // Handed over whole, as a clean picture.
    const std::vector<FinishedPicture> finished = run.outputs.takeFinished();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_TRUE(finished[0].complete()) << finished[0].gaps.describe().toStdString();
    EXPECT_TRUE(
        std::equal(finished[0].pixels.begin(), finished[0].pixels.end(), run.buffer.begin()));
}

TEST(GeoDecoder, SettingsChangedWhileRunningAreTakenBeforeTheNextPicture) {
    const wefax::Picture sent = wefax::testChart(3);
    wefax::Samples s = wefax::preamble(GeoSatellite::Meteosat, false);
    wefax::append(s, wefax::meteosatHeader(headerText("D2  ")));
    wefax::append(s, wefax::pictureLines(sent, true));
    wefax::append(s, wefax::flat(5000, 128));

    // The reception was started for GMS; the user's Meteosat arrives once.
    struct Changed : GeoDecoderEnvironment {
        int asked = 0;
        std::optional<GeoDecoderSettings> changedSettings() override {
            if (asked++ > 0)
                return std::nullopt;
            return settingsFor(GeoSatellite::Meteosat);
        }
    };
    DecodeRun run(s, settingsFor(GeoSatellite::Gms));
    Changed changed;
    // A second decoder over run's source and outputs, started for GMS with the Changed
    // environment; the picture must still be read as Meteosat.
    GeoDecoder decoder(run.source, run.outputs, settingsFor(GeoSatellite::Gms), changed);
    ASSERT_EQ(decoder.receivePicture(run.buffer.data()), GeoDecoder::Outcome::Complete);
    EXPECT_EQ(run.name(), "D2  ");
    EXPECT_EQ(run.outputs.pictureType, 0);
    EXPECT_GT(wefax::psnr(run.seen(), sent), 35.0);
}

namespace {

// A recording in which a stretch never arrived: silence stands in for it and is
// counted as lost, as the link does for blocks it could not read.
class LossySource : public SampleSource {
public:
    LossySource(std::span<const std::uint8_t> samples, std::size_t lostFrom, std::size_t lostTo)
        : m_samples(samples), m_from(lostFrom), m_to(lostTo) {}
    bool take(std::span<std::uint8_t> out) override {
        for (std::uint8_t& x : out) {
            if (m_pos >= m_samples.size())
                return false;
            const bool lost = m_pos >= m_from && m_pos < m_to;
            x = lost ? 0 : m_samples[m_pos];
            m_lost += lost ? 1 : 0;
            ++m_pos;
        }
        return true;
    }
    std::uint64_t lostSamples() const override { return m_lost; }

private:
    std::span<const std::uint8_t> m_samples;
    std::size_t m_from, m_to, m_pos = 0;
    std::uint64_t m_lost = 0;
};

} // namespace

TEST(PictureGaps, LostStretchSilentHalfAndCutEndAreKeptAndMarked) {
    // Meteosat lines arrive bottom-up: line k is row 799 - k from the top.
    wefax::Samples s = wefax::preamble(GeoSatellite::Meteosat, false);
    wefax::append(s, wefax::meteosatHeader(headerText("D2  ")));
    const std::size_t first = s.size();
    wefax::append(s, wefax::pictureLines(wefax::testChart(3), true));
    wefax::append(s, wefax::flat(5000, 128));
    // Offset of picture line k in the stream.
    auto line = [&](int k) { return first + static_cast<std::size_t>(k) * kSamplesPerLine; };

    wefax::Samples faded = s;
    for (std::size_t i = line(400); i < line(800); ++i)
        faded[i] = static_cast<std::uint8_t>(i % 4); // a closed squelch's rustle
    const wefax::Samples cut(s.begin(), s.begin() + static_cast<long>(line(500) + 17));

    struct Case {
        const char* what;
        const wefax::Samples& samples;
        std::size_t lostFrom, lostTo;
        GeoDecoder::Outcome outcome;
        QString report;
    };
    const Case cases[] = {
        {"lost blocks", s, line(100), line(150), GeoDecoder::Outcome::Complete,
         QStringLiteral("incomplete: rows 650\u2013699 without signal")},
        {"silent half", faded, 0, 0, GeoDecoder::Outcome::Complete,
         QStringLiteral("incomplete: rows 0\u2013399 without signal")},
        {"recording ends", cut, 0, 0, GeoDecoder::Outcome::Stopped,
         QStringLiteral("incomplete: rows 0\u2013299 without signal")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GeoOutputs outputs;
        outputs.state = GeoState::WaitingForTone;
        GeoDecoderEnvironment environment;
        LossySource source(c.samples, c.lostFrom, c.lostTo);
        GeoDecoder decoder(source, outputs, settingsFor(GeoSatellite::Meteosat), environment);
        std::vector<std::uint8_t> buffer(kGeoPixels);
        EXPECT_EQ(decoder.receivePicture(buffer.data()), c.outcome);
        const std::vector<FinishedPicture> finished = outputs.takeFinished();
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(finished[0].text.name, "D2  ");
        EXPECT_FALSE(finished[0].complete());
        EXPECT_EQ(finished[0].gaps.describe(), c.report);
    }
}

TEST(GeoDecoder, GoesStopToneEndsThePictureAndBlackensTheRest) {
    const wefax::Picture sent = wefax::testChart(5);
    wefax::Samples s = wefax::preamble(GeoSatellite::Goes, false);
    // After the picture come two stop-tone lines and then ten lines at level 200, which must stay
    // unread.
    wefax::append(s, wefax::flat(2400 + 2 * 1200, 128)); // header and the two skipped lines
    wefax::append(s, wefax::pictureLines(sent, false, 300));
    wefax::append(s, wefax::stopToneLine());
    wefax::append(s, wefax::stopToneLine());
    wefax::append(s, wefax::flat(1200 * 10, 200));

    DecodeRun run(s, settingsFor(GeoSatellite::Goes));
    ASSERT_EQ(run.picture(), GeoDecoder::Outcome::Complete);
    EXPECT_EQ(run.name(), "GOES");
    EXPECT_EQ(run.outputs.lastLine, 799);
    // Reading must stop at the end of the second stop tone, right before the trailing lines.
    EXPECT_EQ(run.source.position(), s.size() - 1200 * 10);
    // 300 picture lines plus 2 stop-tone lines fill 302 rows, and the other 800 − 302 = 498 rows
    // must be blackened to 0.
    for (int i = 0; i < 498 * 840; ++i)
        ASSERT_EQ(run.buffer[static_cast<std::size_t>(i)], 0) << "row " << i / 840;
    // Row 498 holds line 301, the second stop tone line.
    EXPECT_NE(run.buffer[498 * 840 + 400], 0x55);
    // Line 0 is the top row.
    EXPECT_NEAR(run.buffer[799 * 840 + 420], sent[420], 3);
}

TEST(GeoDecoder, GoesRelaysMeteosatPicturesInTheirLayoutThenReturnsToGoes) {
    const wefax::Picture first = wefax::testChart(1);
    const wefax::Picture second = wefax::testChart(9);
    wefax::Samples s = wefax::preamble(GeoSatellite::Goes, true);
    wefax::append(s, wefax::goesHeader(wefax::codesOf(headerText("D2  "))));
    wefax::append(s, wefax::pictureLines(first, true));
    wefax::append(s, wefax::preamble(GeoSatellite::Goes, true));
    wefax::append(s, wefax::goesHeader(wefax::codesOf(headerText("NE  ", 'I', 'I'))));
    // Two flat lines stand for the lines the GOES layout skips, as in the stop-tone test.
    wefax::append(s, wefax::flat(2 * 1200, 0));
    wefax::append(s, wefax::pictureLines(second, false));

    // When a picture starts, no line of it is complete yet, whatever the last
    // picture left behind.
    struct StartWatch : GeoDecoderEnvironment {
        GeoOutputs* outputs = nullptr;
        std::vector<int> lastLineAtStart;
        long long nowMs() override {
            lastLineAtStart.push_back(outputs->lastLine);
            return 0;
        }
    };
    DecodeRun run(s, settingsFor(GeoSatellite::Goes, true));
    StartWatch watch;
    watch.outputs = &run.outputs;
    GeoDecoder decoder(run.source, run.outputs, settingsFor(GeoSatellite::Goes, true), watch);
    ASSERT_EQ(decoder.receivePicture(run.buffer.data()), GeoDecoder::Outcome::Complete);
    EXPECT_EQ(run.name(), "D2  ");
    EXPECT_EQ(run.outputs.pictureType, 0);
    EXPECT_GT(wefax::psnr(run.seen(), first), 35.0);

    ASSERT_EQ(decoder.receivePicture(run.buffer.data()), GeoDecoder::Outcome::Complete);
    EXPECT_EQ(run.name(), "GOES8_NEIR");
    EXPECT_EQ(run.outputs.pictureType, 1);
    EXPECT_GT(wefax::psnr(run.seen(), second), 35.0);
    // Exactly two calls are expected, the first seeing 800 and the second −1.
    EXPECT_EQ(watch.lastLineAtStart, (std::vector<int>{800, -1}));
}

TEST(GeoDecoder, GoesMarkerSkipsSeventyFourLinesAndUsesTheMeteosatLayout) {
    const wefax::Picture sent = wefax::testChart(4);
    std::vector<int> codes = wefax::codesOf(headerText("XX  "));
    // Codes 21 and 22 set to 255 form the marker; 74 flat lines follow that the decoder must pass
    // over before the picture.
    codes[21] = codes[22] = 255;
    wefax::Samples s = wefax::preamble(GeoSatellite::Goes, true);
    wefax::append(s, wefax::goesHeader(codes));
    wefax::append(s, wefax::flat(74 * 1200, 30));
    wefax::append(s, wefax::pictureLines(sent, true));

    DecodeRun run(s, settingsFor(GeoSatellite::Goes, true));
    ASSERT_EQ(run.picture(), GeoDecoder::Outcome::Complete);
    EXPECT_EQ(run.name(), "GOES");
    EXPECT_EQ(run.outputs.pictureType, 0);
    EXPECT_GT(wefax::psnr(run.seen(), sent), 35.0);
}

TEST(GmsSlip, SpreadsTheCorrectionEvenlyOverThePicture) {
    // Slip 7 gives ten single-sample steps over 800 lines, one every 80th line: ahead takes 0
    // instead of 1 there and behind takes 2.
    GmsSlip ahead(7); // w = 10 samples
    GmsSlip behind(-7);
    for (int line = 1; line <= 800; ++line) {
        const bool step = line % 80 == 0;
        ASSERT_EQ(ahead.samplesAfterLine(), step ? 0 : 1) << line;
        ASSERT_EQ(behind.samplesAfterLine(), step ? 2 : 1) << line;
    }
    // −200 × 10/7 = −285.7, truncated toward zero to −285.
    EXPECT_EQ(GmsSlip(-200).slipSamples(), -285);
}

TEST(GeoDecoder, GmsSlipChangesHowManySamplesAPictureConsumes) {
    const wefax::Picture sent = wefax::testChart(2);
    std::string header = "GMS5 IR  250314 1145 ZZB";
    header.resize(39, ' ');
    wefax::Samples s = wefax::preamble(GeoSatellite::Gms, false);
    wefax::append(s, wefax::gmsHeader(header));
    const std::size_t pictureStart = s.size();
    wefax::append(s, wefax::pictureLines(sent, false));
    wefax::append(s, wefax::flat(1200, 0));

    for (int slip : {0, 7, -7}) {
        SCOPED_TRACE(slip);
        GeoDecoderSettings settings = settingsFor(GeoSatellite::Gms);
        settings.gmsSlipEnabled = slip != 0;
        settings.gmsSlipValue = slip;
        DecodeRun run(s, settings);
        ASSERT_EQ(run.picture(), GeoDecoder::Outcome::Complete);
        EXPECT_EQ(run.name(), "B");
        EXPECT_EQ(run.title(), header);
        // Slip 7 consumes 10 samples fewer than 800 full lines and slip −7 consumes 10 more.
        EXPECT_EQ(run.source.position(), pictureStart + 800 * 1200 - slip * 10 / 7);
        // Only the unslipped run is compared with the chart.
        if (slip == 0) {
            EXPECT_GT(wefax::psnr(run.seen(), sent), 35.0);
        }
    }
}

TEST(GeoDecoder, UnsynchronisedStartReadsFromWhereTheStreamStands) {
    const wefax::Picture sent = wefax::testChart(6);
    // The stream is bare picture lines with no tone or header.
    DecodeRun run(wefax::pictureLines(sent, false), settingsFor(GeoSatellite::Gms));
    ASSERT_TRUE(run.outputs.startNow());
    EXPECT_FALSE(run.outputs.startNow()); // only while waiting or synchronising
    ASSERT_EQ(run.picture(), GeoDecoder::Outcome::Complete);
    EXPECT_EQ(run.name(), "ASYNC");
    EXPECT_GT(wefax::psnr(run.seen(), sent), 35.0);
}

TEST(GeoDecoder, TruncatedStreamsAndNoiseEndWithoutAPicture) {
    wefax::Samples picture = wefax::preamble(GeoSatellite::Meteosat, false);
    wefax::append(picture, wefax::meteosatHeader(headerText("C2  ")));
    wefax::append(picture, wefax::pictureLines(wefax::testChart(0), true));
    // Cut inside the tone, the phasing, the header and the picture.
    for (std::size_t cut : {std::size_t{3000}, std::size_t{20000},
                            picture.size() - 800 * 1200 - 700, picture.size() - 300 * 1200 + 17}) {
        SCOPED_TRACE(cut);
        DecodeRun run(wefax::Samples(picture.begin(), picture.begin() + static_cast<long>(cut)),
                      settingsFor(GeoSatellite::Meteosat));
        EXPECT_EQ(run.picture(), GeoDecoder::Outcome::Stopped);
    }
    // Two million samples from a 32-bit linear congruential generator with a fixed seed, top byte
    // kept, so every run sees the same noise.
    wefax::Samples noise(2'000'000);
    unsigned state = 99;
    for (auto& x : noise) {
        state = state * 1664525u + 1013904223u;
        x = static_cast<std::uint8_t>(state >> 24);
    }
    for (GeoSatellite type : {GeoSatellite::Meteosat, GeoSatellite::Goes, GeoSatellite::Gms}) {
        // None of the three layouts may find a picture in noise, GOES 8 mode included.
        DecodeRun run(noise, settingsFor(type, true));
        EXPECT_EQ(run.picture(), GeoDecoder::Outcome::Stopped);
    }
}
