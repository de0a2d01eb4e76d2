/*
 * Checks the three geostationary header decoders against headers built from known text. Each case
 * encodes a 39-character line with the wefax helpers, decodes it, and compares the name and title;
 * GOES cases also compare the skip count and layout flags. The last test feeds random, constant
 * and too-short buffers and only bounds the lengths of what comes back.
 */
#include "receiver/geo_header.h"
#include "wefax_signal.h"

#include <gtest/gtest.h>

using namespace receiver;

namespace {

// 39 header characters: satellite letter at 5, channel letter at 8, date YYMMDD
// at 11, time at 17, the picture code at 21.
std::string headerText(const std::string& code, char satellite = ' ', char channel = ' ') {
    // Every field not given is a space. resize pads or cuts to exactly 39 characters: a
    // four-letter code ends at character 24 and 14 spaces follow.
    std::string t = "HDR  " + std::string(1, satellite) + "  " + std::string(1, channel) +
                    "  250314" + "1145" + code;
    t.resize(39, ' ');
    return t;
}

} // namespace

TEST(MeteosatHeader, NameTitleAndDate) {
    struct Case {
        std::string code;
        std::string name;
        std::string title;
    };
    // The date field 250314 appears in the title as 14-03-25, after the name and a space and
    // before the time. TEST and ADMN titles carry only the name.
    for (const Case& c : {Case{"D2  ", "D2  ", "D2   14-03-25 1145"},
                          Case{"c03x", "C03X", "C03X 14-03-25 1145"}, // lower case read as upper
                          Case{"TEST", "TEST", "TEST"}, Case{"ADMN", "ADMN", "ADMN"},
                          Case{"E2#?", "E2  ", "E2   14-03-25 1145"}}) { // others become spaces
        SCOPED_TRACE(c.code);
        const GeoHeader h = decodeMeteosatHeader(wefax::meteosatHeader(headerText(c.code)));
        EXPECT_EQ(h.name, c.name);
        EXPECT_EQ(h.title, c.title);
    }
}

TEST(GoesHeader, SectorsMeteosatCodesMarkerAndOthers) {
    struct Case {
        std::vector<int> codes;
        double spacing;
        std::string name;
        std::string title;
        int skip;
        bool meteosatLayout;
        bool switchToMeteosat;
    };
    // The marker case takes an ordinary header and overwrites the first two code characters with
    // 255.
    std::vector<int> marker = wefax::codesOf(headerText("XX  "));
    marker[21] = marker[22] = 255;
    // Satellite and channel letters pair with a sector code: 'I', 'V' and NE give GOES8_NEVS. A
    // Meteosat code such as D2 asks for the switch with no lines skipped, and an unlisted code
    // keeps its text without the date.
    const Case cases[] = {
        {wefax::codesOf(headerText("NE  ", 'I', 'V')), 1.42, "GOES8_NEVS",
         "GOES8_NEVS 14-03-25 1145", 2, false, false},
        {wefax::codesOf(headerText("FD  ", 'K', 'W')), 1.413, "GOES10FDWV",
         "GOES10FDWV 14-03-25 1145", 2, false, false},
        {wefax::codesOf(headerText("TW  ", 'J', 'I')), 1.428, "GOES9_TWIR",
         "GOES9_TWIR 14-03-25 1145", 2, false, false},
        {wefax::codesOf(headerText("US  ", 'Q', 'Q')), 1.42, "GOES_US", "GOES_US 14-03-25 1145", 2,
         false, false},
        {wefax::codesOf(headerText("D2  ")), 1.42, "D2  ", "D2   14-03-25 1145", 0, false, true},
        {marker, 1.42, "GOES", "GOES", 74, true, false},
        {wefax::codesOf(headerText("XY12")), 1.42, "XY12", "XY12", 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GeoHeader h = decodeGoesHeader(wefax::goesHeader(c.codes, c.spacing));
        EXPECT_EQ(h.name, c.name);
        EXPECT_EQ(h.title, c.title);
        EXPECT_EQ(h.linesToSkip, c.skip);
        EXPECT_EQ(h.meteosatLayout, c.meteosatLayout);
        EXPECT_EQ(h.switchToMeteosat, c.switchToMeteosat);
    }
}

TEST(GmsHeader, NamesFromCharacterTwentyThree) {
    struct Case {
        std::string text;
        std::string name;
    };
    // The fixed prefix is 23 characters long, so each case's text lands at character 23.
    auto text = [](const std::string& at23) {
        std::string t = "GMS5 VIS 250314 1145 ZZ" + at23;
        t.resize(39, ' ');
        return t;
    };
    for (const Case& c :
         {Case{text("MAN"), "MANAM"}, Case{text("T1"), "TEST"}, Case{text("T "), "T"},
          Case{text("B-2"), "B"}, Case{text("*AB"), "UNKNOWN"}}) {
        SCOPED_TRACE(c.text);
        const GeoHeader h = decodeGmsHeader(wefax::gmsHeader(c.text));
        EXPECT_EQ(h.name, c.name);
        std::string expectedTitle = c.text;
        // Only an unrecognised name changes the title, with a question mark at character 23.
        if (c.name == "UNKNOWN")
            expectedTitle[23] = '?';
        EXPECT_EQ(h.title, expectedTitle);
    }
}

TEST(Headers, NoiseAndShortBuffersDecodeToSomethingHarmless) {
    std::vector<std::uint8_t> noise(2400);
    // A fixed seed gives the same noise on every run; each byte takes bits 16 to 23 of the state.
    unsigned state = 12345;
    for (auto& s : noise) {
        state = state * 1103515245u + 12345u;
        s = static_cast<std::uint8_t>(state >> 16);
    }
    for (const std::vector<std::uint8_t>& h :
         {noise, std::vector<std::uint8_t>(2400, 255), std::vector<std::uint8_t>(2400, 0),
          std::vector<std::uint8_t>(7, 200)}) {
        EXPECT_LE(decodeMeteosatHeader(h).title.size(), 39u);
        EXPECT_LE(decodeGoesHeader(h).name.size(), 11u);
        EXPECT_LE(decodeGmsHeader(h).title.size(), 39u);
    }
}
