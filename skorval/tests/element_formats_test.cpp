/*
 * Checks reading and writing element sets in the two-line, AMSAT and OMM (XML, JSON, CSV) formats,
 * and the Alpha-5 form of large catalogue numbers. ImportTest opens a database where NOAA 19 and
 * TWIN share one catalogue number, so one set from a file updates two slots, and its import helper
 * writes text to a file and runs importElementsFile with a sink that keeps every progress line.
 * Imports match sets to slots by catalogue number and keep each slot's name; sets that fail a
 * check digit, a range or a field rule are skipped and counted out. Writer tests produce text and
 * read it back through a fresh database and through TRACK.SAT.
 */
#include "skorval/amsat_format.h"
#include "skorval/database_actions.h"
#include "skorval/omm_format.h"
#include "skorval/two_line_format.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <sstream>

namespace skorval::test {
namespace {

// Every library in this file opens at this same instant.
constexpr std::int32_t kTime = 1611489600; // 2021-01-24 12:00 UTC

// Keeps every progress line in order so tests can compare the exact messages.
class CollectingProgress : public ProgressSink {
public:
    void addLine(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
};

// A station whose database holds a few satellites, for the imports.
class ImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // TWIN shares NOAA 19's number, so each update for 33591 lands in slots 1 and 3; GONE in
        // slot 4 has a number no test file carries.
        SatElements twin = makeRecord("TWIN", 33591);
        station.writeTrackSat({makeRecord("NOAA 19", 33591), makeRecord("NOAA 18", 28654), twin,
                               makeRecord("GONE", 99)});
        library = station.openLibrary(kTime);
    }
    // Every call overwrites input.txt, and progress lines pile up until a test clears them.
    int import(const std::string& text, ElementFormat format) {
        const std::string path = station.filePath("input.txt");
        writeFile(path, text);
        return importElementsFile(*library, path, format, progress);
    }
    SatElements slot(int i) { return library->database().slot(i); }

    TestStation station;
    std::unique_ptr<OrbitLibrary> library;
    CollectingProgress progress;
};

const char* const kNoaa19Line1 =
    "1 33591U 09005A   21024.11321805  .00000047  00000-0  50836-4 0  9992";
const char* const kNoaa19Line2 =
    "2 33591  99.1927  41.1717 0014063 173.6595 186.4756 14.12449631616545";

// Replaces columns first.. of a line and renews its check digit.
std::string patched(std::string line, std::size_t first, const std::string& text) {
    // Columns are 1-based, so column first is index first - 1; then column 69 takes the check
    // digit of the first 68 characters.
    line.replace(first - 1, text.size(), text);
    line[68] = twoLineCheckDigit(line.substr(0, 68));
    return line;
}

TEST(TwoLineFormat, CheckDigitAcceptsRealLinesAndCatchesChanges) {
    std::istringstream file(kRealTwoLineText);
    std::string line;
    int checked = 0;
    while (std::getline(file, line)) {
        if (line.size() >= 69) {
            EXPECT_TRUE(twoLineCheckDigitOk(line)) << line;
            ++checked;
        }
    }
    // Four full-length lines, that is two satellites of two lines each.
    EXPECT_EQ(checked, 4);
    std::string changed = kNoaa19Line2;
    // Index 10 is a digit of the inclination; changing it by one breaks the check digit.
    changed[10] = '8';
    EXPECT_FALSE(twoLineCheckDigitOk(changed));
    // A line cut to 68 characters has no check digit and fails.
    EXPECT_FALSE(twoLineCheckDigitOk(std::string(kNoaa19Line1).substr(0, 68)));
}

TEST_F(ImportTest, TwoLineFileUpdatesEverySlotWithTheNumberAndKeepsNames) {
    const int updates = import(kRealTwoLineText, ElementFormat::TwoLine);
    // GONE keeps its old values because no set in the file carries 99.
    EXPECT_EQ(updates, 3); // NOAA 19 twice (two slots), NOAA 18 once
    const SatElements a = slot(1), twin = slot(3);
    EXPECT_EQ(recordName(a), "NOAA 19");
    // Each slot keeps its own name even though the file's set is named differently.
    EXPECT_EQ(recordName(twin), "TWIN");
    for (const SatElements& e : {a, twin}) {
        EXPECT_EQ(e.catalogueNumber, 33591);
        EXPECT_EQ(e.epochYear, 21);
        EXPECT_NEAR(e.epochDay, 24.11321805, 1e-9);
        EXPECT_EQ(e.elementSet, 999);
        EXPECT_DOUBLE_EQ(e.inclinationDeg, 99.1927);
        EXPECT_DOUBLE_EQ(e.ascendingNodeDeg, 41.1717);
        EXPECT_DOUBLE_EQ(e.eccentricity, 0.0014063);
        EXPECT_DOUBLE_EQ(e.meanMotionRevPerDay, 14.12449631);
        EXPECT_DOUBLE_EQ(e.decayRevPerDay2, 0.00000047);
    }
    // The first progress line reports NOAA 18 with its number and name.
    EXPECT_EQ(progress.lines[0], " FOUND : 28654 : NOAA 18\n");
}

TEST_F(ImportTest, TwoLineHostileGroupsAreSkipped) {
    struct Case {
        const char* what;
        std::string line1, line2;
        int updates;
        const char* progressLine;
    };
    const std::string l1 = kNoaa19Line1, l2 = kNoaa19Line2;
    std::string badCheck = l1;
    badCheck[68] = '0';
    // Each case puts a name line before its two lines; only the sound pair updates, and it updates
    // both slot 1 and slot 3.
    const Case cases[] = {
        {"line 1 check digit", badCheck, l2, 0, " Checksum Error : Line 1\n"},
        {"line 2 check digit", l1, l2.substr(0, 68) + "0", 0, " Checksum Error : Line 2\n"},
        {"day 0", patched(l1, 21, "000.00000000"), l2, 0, nullptr},
        {"day 367", patched(l1, 21, "367.00000000"), l2, 0, nullptr},
        {"catalogue numbers differ", l1, patched(l2, 3, "33592"), 0, nullptr},
        {"lines swapped", l2, l1, 0, nullptr},
        {"mean motion below 1", l1, patched(l2, 53, " 0.99000000"), 0, nullptr},
        {"inclination 180", l1, patched(l2, 9, "180.0000"), 0, nullptr},
        {"line 1 only", l1, "", 0, nullptr},
        {"sound", l1, l2, 2, nullptr},
    };
    for (const Case& c : cases) {
        progress.lines.clear();
        std::string text = "NOAA 19\n" + c.line1 + "\n";
        if (!c.line2.empty())
            text += c.line2 + "\n";
        EXPECT_EQ(import(text, ElementFormat::TwoLine), c.updates) << c.what;
        if (c.progressLine != nullptr) {
            EXPECT_EQ(progress.lines, std::vector<std::string>{c.progressLine}) << c.what;
        }
    }
}

TEST_F(ImportTest, TwoLineEpochAndDecayRules) {
    // Year 00, day 123.5, a negative first derivative (stored as 0), CRLF endings.
    const std::string l1 = patched(patched(kNoaa19Line1, 19, "00123.50000000"), 34, "-.00001000");
    ASSERT_EQ(import("NOAA 19\r\n" + l1 + "\r\n" + kNoaa19Line2 + "\r\n", ElementFormat::TwoLine),
              2);
    EXPECT_EQ(slot(1).epochYear, 0);
    EXPECT_DOUBLE_EQ(slot(1).epochDay, 123.5);
    EXPECT_EQ(slot(1).decayRevPerDay2, 0.0);

    // A catalogue number past 16 bits must not land on the satellite it wraps to.
    const std::string wrap1 = patched(kNoaa19Line1, 3, "99127"); // 99127 - 65536 = 33591
    const std::string wrap2 = patched(kNoaa19Line2, 3, "99127");
    // No slot holds 99127, so nothing is updated.
    EXPECT_EQ(import("X\n" + wrap1 + "\n" + wrap2 + "\n", ElementFormat::TwoLine), 0);
}

TEST_F(ImportTest, AmsatFileWithUsualLabels) {
    const std::string text = "Satellite: NOAA-19\n"
                             "Catalog number: 33591\n"
                             "Epoch time:      21024.11321805\n"
                             "Element set:     999\n"
                             "Inclination:       99.1927 deg\n"
                             "RA of node:        41.1717 deg\n"
                             "Eccentricity:    0.0014063\n"
                             "Arg of perigee:   173.6595 deg\n"
                             "Mean anomaly:     186.4756 deg\n"
                             "Mean motion:   14.12449631 rev/day\n"
                             "Decay rate:     -4.7e-07 rev/day^2\n"
                             "Epoch rev:          61654\n"
                             "Checksum:             312\n"
                             "\n"
                             "Satellite: NOAA-18\n"
                             "Catalog number: 28654\n"
                             "Epoch time:      21024.16332206\n"
                             "Inclination:       99.0153 deg\n"
                             "RA of node:        88.3271 deg\n"
                             "Eccentricity:    0.0013664\n"
                             "Arg of perigee:   332.4394 deg\n"
                             "Mean anomaly:      27.6052 deg\n"
                             "Mean motion:   0.95 rev/day\n";
    // The name NOAA-19 is not used for matching; the number puts the set in slots 1 and 3.
    EXPECT_EQ(import(text, ElementFormat::Amsat), 2); // NOAA 19 in two slots; NOAA 18 not
    const SatElements e = slot(1);
    EXPECT_EQ(e.epochYear, 21);
    EXPECT_NEAR(e.epochDay, 24.11321805, 1e-9);
    EXPECT_EQ(e.elementSet, 999);
    EXPECT_DOUBLE_EQ(e.ascendingNodeDeg, 41.1717);
    EXPECT_DOUBLE_EQ(e.argPerigeeDeg, 173.6595);
    EXPECT_DOUBLE_EQ(e.meanAnomalyDeg, 186.4756);
    EXPECT_DOUBLE_EQ(e.meanMotionRevPerDay, 14.12449631);
    EXPECT_DOUBLE_EQ(e.decayRevPerDay2, 4.7e-07); // the sign is lost
    // NOAA 18 was found but its mean motion below 1 kept it out.
    EXPECT_EQ(progress.lines.back(), " FOUND : 28654 : NOAA 18\n");
    // Slot 2 keeps its earlier mean motion.
    EXPECT_DOUBLE_EQ(slot(2).meanMotionRevPerDay, noaa19().meanMotionRevPerDay);
}

TEST_F(ImportTest, AmsatOutOfRangeValuesLeaveTheSetIncomplete) {
    const std::string base = "Satellite: X\nCatalog Number: 28654\nEpoch Time: 21024.5\n"
                             "Inclination: 99\nRAAN: 10\nEccentricity: 0.001\n"
                             "Arg of Perigee: 10\nMean Anomaly: 10\nMean Motion: 14\n";
    // Labels match whatever their case and RAAN is taken for the node, so the sound set updates
    // NOAA 18 in slot 2.
    EXPECT_EQ(import(base, ElementFormat::Amsat), 1);
    // Each bad line shows a range end that is refused: inclination 190, a node of exactly 360,
    // eccentricity of exactly 1, anomaly 400, a huge epoch and an infinite mean motion.
    for (const char* bad : {"Inclination: 190\n", "RAAN: 360\n", "Eccentricity: 1.0\n",
                            "Mean Anomaly: 400\n", "Epoch Time: 1e20\n", "Mean Motion: inf\n"}) {
        // A later bad line does not overwrite; a bad line for a field read nowhere
        // else leaves the set unstored.
        std::string text = base;
        // The key is the label up to and including its colon, so the matching line in base can be
        // found.
        const std::string key = std::string(bad).substr(0, std::string(bad).find(':') + 1);
        const std::size_t at = text.find(key);
        // Replaces the whole old line, its newline included, with the bad one.
        text.replace(at, text.find('\n', at) - at + 1, bad);
        EXPECT_EQ(import(text, ElementFormat::Amsat), 0) << bad;
    }
}

TEST(ElementWriters, TwoLineLinesAre69CharactersAndReadBack) {
    SatElements a = noaa19();
    SatElements b = makeRecord("LOW", 12345);
    b.epochYear = 0;
    b.epochDay = 5.25;
    b.eccentricity = 0.7;
    // Written with a leading minus and no zero before the point, in the same ten columns as the
    // positive form.
    b.decayRevPerDay2 = -0.00001234; // negative: written in the usual short form
    b.elementSet = 0;
    const std::vector<SatElements> records{a, emptyRecord(), b};
    const std::string text = writeTwoLine(records);

    std::istringstream in(text);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line))
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "NOAA 19");
    // The international designator columns stay blank, the epoch starts at column 19, and the
    // element set ends at column 68.
    EXPECT_EQ(lines[1], "1 33591U          21024.11321805 0.00000047                      999" +
                            std::string(1, twoLineCheckDigit(lines[1].substr(0, 68))));
    for (int i : {1, 2, 4, 5}) {
        EXPECT_EQ(lines[i].size(), 69u) << lines[i];
        EXPECT_TRUE(twoLineCheckDigitOk(lines[i])) << lines[i];
    }
    EXPECT_EQ(lines[2].substr(0, 68),
              "2 33591  99.1927  41.1717 0014063 173.6595 186.4756 14.12449631    1");
    EXPECT_EQ(lines[4].substr(33, 10), "-.00001234");

    // Read back into a database that knows both numbers.
    TestStation station;
    station.writeTrackSat({makeRecord("NOAA 19", 33591), makeRecord("LOW", 12345)});
    auto library = station.openLibrary(kTime);
    writeFile(station.filePath("out.tle"), text);
    NullProgress quiet;
    // Both written sets match a slot by number, so two are updated.
    EXPECT_EQ(
        importElementsFile(*library, station.filePath("out.tle"), ElementFormat::TwoLine, quiet),
        2);
    const SatElements back = library->database().slot(1);
    EXPECT_EQ(back.epochYear, a.epochYear);
    EXPECT_NEAR(back.epochDay, a.epochDay, 1e-8);
    // The tolerances follow the written precision: four decimals for angles, seven digits for
    // eccentricity, eight decimals for the epoch and motions.
    EXPECT_NEAR(back.inclinationDeg, a.inclinationDeg, 1e-4);
    EXPECT_NEAR(back.eccentricity, a.eccentricity, 1e-7);
    EXPECT_NEAR(back.meanMotionRevPerDay, a.meanMotionRevPerDay, 1e-8);
    EXPECT_NEAR(back.decayRevPerDay2, a.decayRevPerDay2, 1e-8);
    EXPECT_EQ(back.elementSet, a.elementSet);
    EXPECT_EQ(library->database().slot(2).epochYear, 0);
    EXPECT_DOUBLE_EQ(library->database().slot(2).epochDay, 5.25);
}

// --- today's element sets: OMM and Alpha-5 ----------------------------------------

// NOAA 19 as the 2021 two-line set above, and one satellite numbered past both
// 65535 and the five two-line columns, in each of the three OMM forms.
const char* const kOmmXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<ndm xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<omm id="CCSDS_OMM_VERS" version="2.0"><header><CREATION_DATE/><ORIGINATOR/></header>
<body><segment><metadata><OBJECT_NAME>NOAA 19</OBJECT_NAME><OBJECT_ID>2009-005A</OBJECT_ID>
<CENTER_NAME>EARTH</CENTER_NAME><REF_FRAME>TEME</REF_FRAME><TIME_SYSTEM>UTC</TIME_SYSTEM>
<MEAN_ELEMENT_THEORY>SGP4</MEAN_ELEMENT_THEORY></metadata>
<data><meanElements><EPOCH>2021-01-24T02:43:02.039520</EPOCH><MEAN_MOTION>14.12449631</MEAN_MOTION>
<ECCENTRICITY>.0014063</ECCENTRICITY><INCLINATION>99.1927</INCLINATION>
<RA_OF_ASC_NODE>41.1717</RA_OF_ASC_NODE><ARG_OF_PERICENTER>173.6595</ARG_OF_PERICENTER>
<MEAN_ANOMALY>186.4756</MEAN_ANOMALY></meanElements>
<tleParameters><EPHEMERIS_TYPE>0</EPHEMERIS_TYPE><CLASSIFICATION_TYPE>U</CLASSIFICATION_TYPE>
<NORAD_CAT_ID>33591</NORAD_CAT_ID><ELEMENT_SET_NO>999</ELEMENT_SET_NO>
<REV_AT_EPOCH>61654</REV_AT_EPOCH><BSTAR>.50836E-4</BSTAR><MEAN_MOTION_DOT>4.7E-7</MEAN_MOTION_DOT>
<MEAN_MOTION_DDOT>0</MEAN_MOTION_DDOT></tleParameters></data></segment></body></omm>
<omm id="CCSDS_OMM_VERS" version="2.0"><body><segment><metadata><OBJECT_NAME>NEW ONE</OBJECT_NAME>
</metadata><data><meanElements><EPOCH>2026-03-22T12:00:00</EPOCH><MEAN_MOTION>14.2</MEAN_MOTION>
<ECCENTRICITY>0.0002</ECCENTRICITY><INCLINATION>98.7</INCLINATION><RA_OF_ASC_NODE>10</RA_OF_ASC_NODE>
<ARG_OF_PERICENTER>20</ARG_OF_PERICENTER><MEAN_ANOMALY>30</MEAN_ANOMALY></meanElements>
<tleParameters><NORAD_CAT_ID>400123</NORAD_CAT_ID></tleParameters></data></segment></body></omm>
</ndm>
)";

// Here the second set carries its numbers as quoted strings, which the reader must accept too.
const char* const kOmmJson =
    R"([{"OBJECT_NAME":"NOAA 19","EPOCH":"2021-01-24T02:43:02.039520","MEAN_MOTION":14.12449631,)"
    R"("ECCENTRICITY":0.0014063,"INCLINATION":99.1927,"RA_OF_ASC_NODE":41.1717,)"
    R"("ARG_OF_PERICENTER":173.6595,"MEAN_ANOMALY":186.4756,"NORAD_CAT_ID":33591,)"
    R"("ELEMENT_SET_NO":999,"MEAN_MOTION_DOT":4.7e-7},)"
    R"({"OBJECT_NAME":"NEW ONE","EPOCH":"2026-03-22T12:00:00","MEAN_MOTION":"14.2",)"
    R"("ECCENTRICITY":"0.0002","INCLINATION":"98.7","RA_OF_ASC_NODE":"10",)"
    R"("ARG_OF_PERICENTER":"20","MEAN_ANOMALY":"30","NORAD_CAT_ID":"400123"}])";

// The second row's name holds a comma inside quotes, and rows end in CRLF.
const char* const kOmmCsv =
    "OBJECT_NAME,OBJECT_ID,EPOCH,MEAN_MOTION,ECCENTRICITY,INCLINATION,RA_OF_ASC_NODE,"
    "ARG_OF_PERICENTER,MEAN_ANOMALY,EPHEMERIS_TYPE,CLASSIFICATION_TYPE,NORAD_CAT_ID,"
    "ELEMENT_SET_NO,REV_AT_EPOCH,BSTAR,MEAN_MOTION_DOT,MEAN_MOTION_DDOT\r\n"
    "NOAA 19,2009-005A,2021-01-24T02:43:02.039520,14.12449631,.0014063,99.1927,41.1717,"
    "173.6595,186.4756,0,U,33591,999,61654,.50836E-4,4.7E-7,0\r\n"
    "\"NEW, ONE\",2026-999A,2026-03-22T12:00:00,14.2,0.0002,98.7,10,20,30,0,U,400123,1,1,0,0,0\r\n";

// The fixture's database with the OMM text as the parameter.
class OmmImportTest : public ImportTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OmmImportTest, EveryFormFillsTheSlotsOfItsNumbersAndTrackSatKeepsThem) {
    // NOAA 19 (twice, with TWIN) and a satellite numbered 400123, which neither the
    // 16-bit field nor the two-line columns can hold.
    SatElements newer = makeRecord("NEW ONE", 400123);
    // Year 20 as a starting value, so the change to year 26 shows the import wrote it.
    newer.epochYear = 20;
    ASSERT_EQ(library->database().add(newer), AddOutcome::Added);
    ASSERT_TRUE(detectOmm(GetParam()));
    // The format asked for is TwoLine, yet the text is read as OMM; three slots change: 1, 3 and
    // the one holding NEW ONE.
    EXPECT_EQ(import(GetParam(), ElementFormat::TwoLine), 3); // chosen by content
    for (int i : {1, 3}) {
        const SatElements e = slot(i);
        EXPECT_EQ(catalogueNumber(e), 33591u);
        EXPECT_EQ(e.epochYear, 21);
        // The epoch 02:43:02.039520 is 9782.03952 seconds, which is 0.11321805 of a day.
        EXPECT_NEAR(e.epochDay, 24.11321805, 1e-8);
        EXPECT_EQ(e.elementSet, 999);
        EXPECT_DOUBLE_EQ(e.inclinationDeg, 99.1927);
        EXPECT_DOUBLE_EQ(e.eccentricity, 0.0014063);
        EXPECT_DOUBLE_EQ(e.meanMotionRevPerDay, 14.12449631);
        EXPECT_DOUBLE_EQ(e.decayRevPerDay2, 4.7e-7);
    }
    const int at = library->database().index("NEW ONE");
    ASSERT_GT(at, 0);
    EXPECT_EQ(slot(at).epochYear, 26);
    // Noon on 22 March 2026 is day 81.5.
    EXPECT_DOUBLE_EQ(slot(at).epochDay, 81.5);

    // Through TRACK.SAT: the records keep their 80 bytes, the field older readers
    // use holds 0, and the full number comes back from the block after them.
    const std::string bytes = readFile(station.filePath("TRACK.SAT"));
    // The file grows past the 64 records by a block that holds full catalogue numbers.
    ASSERT_EQ(bytes.size(), kTrackSatBytes + kCatalogueBlockBytes);
    const std::size_t record = static_cast<std::size_t>(at - 1) * kFileRecordBytes;
    // Bytes 10 and 11 of the record, its 16-bit number field, hold 0 for a number past 65535.
    EXPECT_EQ(bytes[record + 10], 0);
    EXPECT_EQ(bytes[record + 11], 0);
    library.reset();
    auto reopened = station.openLibrary(kTime);
    // Reading the file again brings back 400123 from the block, and slot 1 keeps 33591.
    EXPECT_EQ(catalogueNumber(reopened->database().slot(at)), 400123u);
    EXPECT_EQ(catalogueNumber(reopened->database().slot(1)), 33591u);
}

INSTANTIATE_TEST_SUITE_P(Forms, OmmImportTest, ::testing::Values(kOmmXml, kOmmJson, kOmmCsv),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Names follow the order of Values above: XML, JSON, CSV.
                             return std::string(info.index == 0   ? "Xml"
                                                : info.index == 1 ? "Json"
                                                                  : "Csv");
                         });

// Each case must log exactly one line naming the set and the field at fault, and update nothing.
TEST_F(ImportTest, OmmSetWithAMissingOrBadFieldIsRefusedByName) {
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {R"([{"OBJECT_NAME":"NOAA 19","EPOCH":"2021-01-24T02:43:01","ECCENTRICITY":0.001,)"
         R"("INCLINATION":99,"RA_OF_ASC_NODE":41,"ARG_OF_PERICENTER":173,"MEAN_ANOMALY":186,)"
         R"("NORAD_CAT_ID":33591}])",
         " OMM : NOAA 19 : missing field MEAN_MOTION\n"},
        {R"([{"OBJECT_NAME":"NOAA 19","EPOCH":"yesterday","MEAN_MOTION":14.1,"ECCENTRICITY":0.001,)"
         R"("INCLINATION":99,"RA_OF_ASC_NODE":41,"ARG_OF_PERICENTER":173,"MEAN_ANOMALY":186,)"
         R"("NORAD_CAT_ID":33591}])",
         " OMM : NOAA 19 : unreadable field EPOCH\n"},
        {"<ndm><omm><OBJECT_NAME>NOAA 19</OBJECT_NAME><EPOCH>2021-01-24T02:43:01</EPOCH>"
         "<MEAN_MOTION>14.1</MEAN_MOTION><ECCENTRICITY>1.5</ECCENTRICITY><INCLINATION>99"
         "</INCLINATION><RA_OF_ASC_NODE>41</RA_OF_ASC_NODE><ARG_OF_PERICENTER>173"
         "</ARG_OF_PERICENTER><MEAN_ANOMALY>186</MEAN_ANOMALY><NORAD_CAT_ID>33591</NORAD_CAT_ID>"
         "</omm></ndm>",
         " OMM : NOAA 19 : unreadable field ECCENTRICITY\n"},
        {"NORAD_CAT_ID,EPOCH,MEAN_MOTION\n33591,2021-01-24T02:43:01,14.1\n",
         " OMM : set 1 : missing field ECCENTRICITY\n"},
    };
    const SatElements before = slot(1);
    for (const auto& c : cases) {
        progress.lines.clear();
        EXPECT_EQ(import(c.text, ElementFormat::Omm), 0) << c.line;
        EXPECT_EQ(progress.lines, std::vector<std::string>{c.line});
    }
    // None of the cases touched slot 1.
    EXPECT_EQ(slot(1).epochDay, before.epochDay);
}

TEST(ElementWriters, AlphaFiveNumbersRoundTripThroughTwoLineText) {
    const struct {
        std::uint32_t number;
        const char* field;
    } cases[] = {{5, "    5"},      {99999, "99999"},  {100000, "A0000"},
                 {172345, "H2345"}, {179999, "H9999"}, {180000, "J0000"},
                 {229999, "N9999"}, {230000, "P0000"}, {339999, "Z9999"}};
    for (const auto& c : cases) {
        EXPECT_EQ(catalogueField(c.number).value_or("?"), c.field);
        EXPECT_EQ(readCatalogueField(c.field), c.number) << c.field;
    }
    // 340000 needs a letter beyond Z, so it has no field.
    EXPECT_FALSE(catalogueField(340000));
    for (const char* bad : {"I0000", "O1234", "A12", "a0000", "A12x4"})
        EXPECT_FALSE(readCatalogueField(bad)) << bad;

    // A set written with its Alpha-5 number reads back into the slot of that number,
    // through TRACK.SAT; one beyond the columns is left out of the text.
    TestStation station;
    station.writeTrackSat({makeRecord("ALPHA", 172345), makeRecord("HUGE", 700000123)});
    auto library = station.openLibrary(kTime);
    const SlotArray records = library->database().snapshot();
    // Slots 1 and 2 only, leaving out the Sun at slot 0.
    const std::string text = writeTwoLine({records.data() + 1, 2});
    EXPECT_EQ(text.find("HUGE"), std::string::npos);
    ASSERT_NE(text.find("1 H2345U"), std::string::npos) << text;
    std::string changed = text;
    changed.replace(changed.find("21024.11321805"), 14, "26081.50000000");
    changed.replace(68 + 6, 1, std::string(1, twoLineCheckDigit(changed.substr(6, 68))));
    writeFile(station.filePath("alpha.tle"), changed);
    NullProgress quiet;
    // Only ALPHA was written, so only its slot is updated.
    EXPECT_EQ(
        importElementsFile(*library, station.filePath("alpha.tle"), ElementFormat::TwoLine, quiet),
        1);
    library.reset();
    auto reopened = station.openLibrary(kTime);
    EXPECT_EQ(catalogueNumber(reopened->database().slot(1)), 172345u);
    EXPECT_EQ(reopened->database().slot(1).epochYear, 26);
    // HUGE was never in the text and keeps its full number through the reopened file.
    EXPECT_EQ(catalogueNumber(reopened->database().slot(2)), 700000123u);
}

TEST(ElementWriters, AmsatLayout) {
    const std::string text = writeAmsat(std::vector<SatElements>{noaa19(), emptyRecord()});
    // The empty record adds nothing; each set ends with a blank line.
    EXPECT_EQ(text, "Satellite: NOAA 19\n"
                    "Catalog Number: 33591\n"
                    "Epoch Time: 21024.11321805\n"
                    "Element Set: 999\n"
                    "Inclination: 99.1927\n"
                    "RA of Node: 41.1717\n"
                    "Eccentricity: 0.0014063\n"
                    "Arg of Perigee: 173.6595\n"
                    "Mean Anomaly: 186.4756\n"
                    "Mean Motion: 14.12449631\n"
                    "Decay Rate: 0.00000047\n"
                    "Epoch Rev: 1\n"
                    "\n");
}

} // namespace
} // namespace skorval::test
