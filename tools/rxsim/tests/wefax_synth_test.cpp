/*
 * Checks the WEFAX synthesiser against the independent reference reader. For each family, the
 * header must decode to the expected name and title after lead-in hiss, reduced gain and added
 * noise. The picture must start where the decoder would begin reading. Meteosat lines must arrive
 * bottom-up and mirrored, and the start and stop tones must pass and fail the tone test. Each test
 * synthesises a picture, takes its layout from wefaxLayout, and finds the header with the family's
 * skip counts from countsFor.
 */
#include "tools/rxsim/wefax_synth.h"

#include "wefax_reference.h"

#include <gtest/gtest.h>

#include <random>

using synth::WefaxFamily;
using synth::WefaxPicture;

namespace {

// These are the findHeader skip counts for each family; the final return only covers a value
// outside the listed cases.
wefaxref::Counts countsFor(WefaxFamily family) {
    switch (family) {
    case WefaxFamily::Meteosat:
        return {21600, 1200};
    case WefaxFamily::Goes:
        return {92400, 0};
    case WefaxFamily::NewGoes:
        return {21600, 1200};
    case WefaxFamily::Gms:
        return {21600, 3600};
    }
    return {0, 0};
}

// What the receiver hands over: some noise before the picture, the interface's
// gain a little below full scale, and a little noise on every sample.
std::vector<std::uint8_t> received(const std::vector<std::uint8_t>& signal, std::size_t lead,
                                   double gain, double noise, unsigned seed) {
    // A fixed seed for each case keeps the lead hiss and noise the same on every run.
    std::mt19937 rng(seed);
    std::normal_distribution<double> n(0.0, noise);
    std::uniform_int_distribution<int> hiss(60, 140);
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < lead; ++i)
        out.push_back(static_cast<std::uint8_t>(hiss(rng)));
    for (std::uint8_t s : signal)
        out.push_back(
            static_cast<std::uint8_t>(std::clamp(std::lround(s * gain + n(rng)), 0L, 255L)));
    return out;
}

struct HeaderCase {
    WefaxPicture picture;
    const char* name;
    const char* title;
};

// Every picture gets the time 2024-05-07 13:45, which the expected titles show as 07-05-24 1345.
WefaxPicture make(WefaxFamily family, const char* code) {
    WefaxPicture p;
    p.family = family;
    p.code = code;
    p.time = {2024, 5, 7, 13, 45};
    return p;
}

} // namespace

TEST(WefaxSynth, HeadersDecodeAsTheStationReadsThem) {
    WefaxPicture goesFd = make(WefaxFamily::NewGoes, "FD");
    goesFd.goesSatellite = 'K';
    goesFd.goesChannel = 'W';
    // Both spacings, 1.412 and 1.428, lie inside the 1.410 to 1.429 range that goesHeader
    // searches.
    goesFd.goesBitSpacing = 1.412;
    WefaxPicture goesOther = make(WefaxFamily::NewGoes, "NH01");
    goesOther.goesSatellite = 'X';
    goesOther.goesChannel = 'V';
    goesOther.goesBitSpacing = 1.428;
    // "XX" has no sector prefix and no C, D or E digit, so it decodes raw without a date; the GMS
    // code "/" has no EBCDIC letter and reads as UNKNOWN.
    const std::vector<HeaderCase> cases = {
        {make(WefaxFamily::Meteosat, "C03"), "C03 ", "C03  07-05-24 1345"},
        {make(WefaxFamily::Meteosat, "D2"), "D2  ", "D2   07-05-24 1345"},
        {make(WefaxFamily::Meteosat, "ADMN"), "ADMN", "ADMN"},
        {make(WefaxFamily::NewGoes, "NH01"), "GOES8_NHIR", "GOES8_NHIR 07-05-24 1345"},
        {goesFd, "GOES10FDWV", "GOES10FDWV 07-05-24 1345"},
        {goesOther, "GOES_NHVS", "GOES_NHVS 07-05-24 1345"},
        {make(WefaxFamily::NewGoes, "D4"), "D4  ", "D4   07-05-24 1345"},
        {make(WefaxFamily::NewGoes, "XX"), "XX  ", "XX  "},
        {make(WefaxFamily::Gms, "A"), "A", "GMS5 WEFAX 240507 1345 A               "},
        {make(WefaxFamily::Gms, "MAN"), "MANAM", "GMS5 WEFAX 240507 1345 MAN             "},
        {make(WefaxFamily::Gms, "T2"), "TEST", "GMS5 WEFAX 240507 1345 T2              "},
        {make(WefaxFamily::Gms, "/"), "UNKNOWN", "GMS5 WEFAX 240507 1345 ?               "},
    };
    unsigned seed = 1;
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.picture.code + " " + synth::wefaxFamilyName(c.picture.family));
        const auto signal = synth::synthesizeWefax(c.picture);
        const auto layout = synth::wefaxLayout(c.picture);
        ASSERT_EQ(signal.size(), layout.totalSamples);
        // The lead grows by 131 samples with each case, starting at 908 for seed 1.
        const std::size_t lead = 777 + seed * 131;
        // Up to the end of the header is all the header decoders see.
        const std::vector<std::uint8_t> start(signal.begin(),
                                              signal.begin() + layout.headerStart + 3 * 1200);
        const auto rx = received(start, lead, 0.9, 3.0, seed++);
        const auto header = wefaxref::findHeader(rx, countsFor(c.picture.family));
        ASSERT_TRUE(header.has_value());
        // The header must be found exactly the lead length after the layout's header start.
        EXPECT_EQ(*header, lead + layout.headerStart);
        const std::uint8_t* h = rx.data() + *header;
        wefaxref::Header decoded;
        // Both GOES families use the same goesHeader decoder.
        if (c.picture.family == WefaxFamily::Meteosat)
            decoded = wefaxref::meteosatHeader(h);
        else if (c.picture.family == WefaxFamily::Gms)
            decoded = wefaxref::gmsHeader(h);
        else
            decoded = wefaxref::goesHeader(h);
        EXPECT_EQ(decoded.name, c.name);
        EXPECT_EQ(decoded.title, c.title);
    }
}

TEST(WefaxSynth, GoesMarkerAndLayoutsPlaceThePictureWhereTheDecoderReadsIt) {
    // An empty code with the marker flag set tests the marker path of goesHeader.
    WefaxPicture marker = make(WefaxFamily::NewGoes, "");
    marker.goesMarker = true;
    const auto signal = synth::synthesizeWefax(marker);
    const auto layout = synth::wefaxLayout(marker);
    const auto header = wefaxref::findHeader(signal, countsFor(WefaxFamily::NewGoes));
    ASSERT_TRUE(header.has_value());
    const auto decoded = wefaxref::goesHeader(signal.data() + *header);
    EXPECT_TRUE(decoded.marker);
    EXPECT_EQ(decoded.name, "GOES");
    // The decoder skips 74 lines after a marker header and reads the Meteosat layout.
    EXPECT_EQ(layout.pictureStart, *header + 2400 + 74 * 1200);
    EXPECT_TRUE(layout.meteosatOrder);

    // Each entry gives the number of 1200-sample lines the decoder skips between the end of the
    // header and the first picture line.
    const std::pair<WefaxFamily, int> skips[] = {{WefaxFamily::Meteosat, 0},
                                                 {WefaxFamily::Goes, 2},
                                                 {WefaxFamily::NewGoes, 2},
                                                 {WefaxFamily::Gms, 0}};
    for (const auto& [family, lines] : skips) {
        const WefaxPicture p = make(family, "NH01");
        const auto s = synth::synthesizeWefax(p);
        const auto h = wefaxref::findHeader(s, countsFor(family));
        ASSERT_TRUE(h.has_value());
        EXPECT_EQ(synth::wefaxLayout(p).pictureStart, *h + 2400 + lines * 1200);
    }
}

TEST(WefaxSynth, MeteosatPictureArrivesBottomUpAndRightToLeft) {
    WefaxPicture p = make(WefaxFamily::Meteosat, "C03");
    p.picture = synth::defaultChart();
    const auto signal = synth::synthesizeWefax(p);
    const auto layout = synth::wefaxLayout(p);
    std::array<std::uint8_t, 840> top{}, bottom{};
    p.picture->renderRow(0, 800, top);
    p.picture->renderRow(799, 800, bottom);
    // Line 0 is the bottom row, sent from east to west; its pixel n lands in column
    // 839 - n. Pixels at phase 0 of the resampler are exact copies.
    const auto first = wefaxref::resampleLine(signal.data() + layout.pictureStart);
    const auto last = wefaxref::resampleLine(signal.data() + layout.pictureStart + 799 * 1200);
    // Every seventh pixel uses row 0 of the resampler, so these columns are exact copies of a
    // signal sample.
    for (int n = 0; n < 840; n += 7) {
        EXPECT_EQ(first[n], bottom[839 - n]) << n;
        EXPECT_EQ(last[n], top[839 - n]) << n;
    }
    // The white orientation block (top left) arrives at the far end of a late
    // line, the black one (bottom right) at the start of the first.
    const auto upper = wefaxref::resampleLine(signal.data() + layout.pictureStart + 549 * 1200);
    // Column 835 holds pixel 4 from the left, because each line is mirrored.
    EXPECT_EQ(upper[835], 255);
    EXPECT_EQ(first[3], 0);
}

TEST(WefaxSynth, StartAndStopTonesPassTheToneTests) {
    const WefaxPicture p = make(WefaxFamily::NewGoes, "NH01");
    WefaxPicture shortPicture = p;
    // A picture of 300 lines keeps the signal short and checks that the stop tone follows the last
    // line directly.
    shortPicture.lines = 300;
    const auto signal = synth::synthesizeWefax(shortPicture);
    const auto layout = synth::wefaxLayout(shortPicture);
    EXPECT_EQ(layout.stopToneStart, layout.pictureStart + 300 * 1200);
    // Every whole 640-sample window inside the start tone must pass by itself.
    for (std::size_t w = 0; w + 640 <= layout.startToneSamples; w += 640)
        EXPECT_TRUE(wefaxref::toneWindowPasses(signal.data() + w));
    // The stop tone fails the start-tone test (too many transitions).
    EXPECT_FALSE(wefaxref::toneWindowPasses(signal.data() + layout.stopToneStart));
}
