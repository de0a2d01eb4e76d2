#include "skorval/database_actions.h"
#include "skorval/day_number.h"
#include "skorval/element_database.h"
#include "skorval/elements_form.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>

namespace skorval::test {
namespace {

// Every library in this file opens at this same instant, so ages and derived state do not depend
// on when the tests run.
constexpr std::int32_t kTime = 1611489600; // 2021-01-24 12:00 UTC

// Answers the library's questions from a script and records what it was shown.
class ScriptedUi : public UserInterface {
public:
    // One answer is taken from the front for each selectSatellite call, so a test must queue
    // exactly as many as the action asks for; nullopt plays Cancel.
    std::deque<std::optional<std::size_t>> selections;
    // Tried in order by editElements; a nullopt entry is a Cancel pressed at that point in the
    // script.
    std::deque<std::optional<ElementsForm>> forms;
    // Returned by every confirm call; tests flip it between actions to cover both Yes and No.
    bool confirmAnswer = true;
    // Handed back by both file choosers whatever the filter; nullopt stands for Cancel.
    std::optional<std::string> file;
    // Message ids in the order they reached the user, from confirm, showMessage and every positive
    // validator verdict.
    std::vector<int> shown;
    std::vector<int> validation; // what the validator said of each submitted form
    // The list passed to the last selection, kept so a test can check whether the Sun was offered.
    std::vector<std::string> lastEntries;

    std::optional<std::size_t> selectSatellite(const std::vector<std::string>& entries) override {
        lastEntries = entries;
        auto s = selections.front();
        selections.pop_front();
        return s;
    }
    std::optional<ElementsForm> editElements(const ElementsForm& initial, ElementsMode,
                                             const ElementsValidator& validate) override {
        // Kept so tests can check the values the dialog opened with.
        initialForm = initial;
        // Like the dialog: every rejected form is shown its message and the next
        // one is tried; Cancel when the script runs out.
        while (!forms.empty()) {
            auto f = forms.front();
            forms.pop_front();
            if (!f)
                return std::nullopt;
            // A verdict of 0 accepts the form, a positive one is a message id the user sees, and a
            // negative one is logged here but never shown.
            const int verdict = validate(*f);
            validation.push_back(verdict);
            if (verdict == 0)
                return f;
            if (verdict > 0)
                shown.push_back(verdict);
        }
        return std::nullopt;
    }
    bool confirm(int id, const QStringList& args, MessageIcon) override {
        shown.push_back(id);
        confirmArgs = args;
        return confirmAnswer;
    }
    void showMessage(int id, const QStringList& args, MessageIcon) override {
        shown.push_back(id);
        messageArgs = args;
    }
    // The filter argument is ignored; only the scripted path matters.
    std::optional<std::string> chooseOpenFile(const std::string&) override { return file; }
    std::optional<std::string> chooseSaveFile(const std::string&) override { return file; }

    // Declared after the overrides but written by editElements and confirm; ordering of members
    // has no effect here.
    ElementsForm initialForm;
    QStringList confirmArgs, messageArgs;
};

// Sets only the two fields the add checks look at; the rest keep ElementsForm's defaults.
ElementsForm newForm(const std::string& name, std::uint32_t number) {
    ElementsForm f;
    f.name = name;
    f.catalogueNumber = number;
    return f;
}

TEST(ElementDatabase, LookUpByNameFollowsTheSlotRules) {
    TestStation station;
    SatElements hidden = makeRecord("NOAA 19", 1);
    hidden.epochYear = -1; // a name in an empty slot is never found
    // Fills slots 1 to 4 in this order: NOAA 19, MET-M2, noaa 19 and the hidden record.
    station.writeTrackSat({makeRecord("NOAA 19", 33591), makeRecord("MET-M2", 40069),
                           makeRecord("noaa 19", 33592), hidden});
    auto library = station.openLibrary(kTime);
    ElementDatabase& db = library->database();

    EXPECT_EQ(db.index("SUN"), 0);
    EXPECT_EQ(db.index("sun"), 0);
    EXPECT_EQ(db.index("Sun"), 0);
    // Slots 1 and 3 both match because lookup ignores case, and slot 4 drops out because of its
    // year -1.
    EXPECT_EQ(db.index("NOAA 19"), 3); // the higher of two matching slots
    EXPECT_EQ(db.index("met-m2"), 2);
    // Only whole names match; a prefix is not enough.
    EXPECT_EQ(db.index("NOAA"), -1);
    // An unknown name gives the Sun record from slot 0, whose catalogue number is 0.
    EXPECT_EQ(recordName(db.data("nothing")), "SUN");
    EXPECT_EQ(db.data("nothing").catalogueNumber, 0);
    EXPECT_EQ(db.data("Met-M2").catalogueNumber, 40069);
    // The Sun's slot carries a fixed mean motion of its own rather than anything read from the
    // file.
    EXPECT_DOUBLE_EQ(db.slot(0).meanMotionRevPerDay, 0.002737909256);
}

TEST(ElementDatabase, TrackSatKeepsItsLayoutAndSurvivesShortAndOddFiles) {
    TestStation station;
    SatElements e = noaa19();
    station.writeTrackSat({e});
    const std::string bytes = readFile(station.filePath("TRACK.SAT"));
    // 64 records of 80 bytes, written in full even though only one satellite was given.
    ASSERT_EQ(bytes.size(), 5120u);
    double epochDay;
    // The record layout read by these checks: name in bytes 0 to 9, catalogue number in 10 and 11,
    // year byte at 12, epoch day as a double from 14.
    std::memcpy(&epochDay, bytes.data() + 14, 8); // unaligned at 14
    EXPECT_DOUBLE_EQ(epochDay, e.epochDay);
    // Offset 80 starts the second file record, that is slot 2, and its year byte 0xff is the -1
    // that marks the slot empty.
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[80 + 12]), 0xff); // slot 2 empty: year -1

    // A file cut inside its second record: only whole records count.
    std::string cut = bytes.substr(0, 120);
    std::memcpy(cut.data(), "ABCDEFGHIJ", 10); // no terminator in the name
    writeFile(station.filePath("TRACK.SAT"), cut);
    auto library = station.openLibrary(kTime);
    const SlotArray table = library->database().snapshot();
    // Ten name bytes with no terminator come back as nine characters, so the last byte of the name
    // field never reaches the name.
    EXPECT_EQ(recordName(table[1]), "ABCDEFGHI");
    EXPECT_EQ(table[1].catalogueNumber, 33591);
    // Everything from slot 2 on stays empty, the partly read record included.
    for (int i = 2; i < kSlotCount; ++i)
        EXPECT_FALSE(isInUse(table[i])) << i;
}

TEST(ElementDatabase, MissingFileGivesAnEmptyDatabaseAndTheFirstSaveCreatesIt) {
    TestStation station;
    auto library = station.openLibrary(kTime);
    ElementDatabase& db = library->database();
    // With false the Sun is part of the list, so an empty database still offers one entry.
    EXPECT_EQ(db.selectionEntries(false), std::vector<std::string>{"SUN"});
    // The first free slot follows the Sun.
    EXPECT_EQ(db.freeSlot(), 1);
    EXPECT_EQ(db.add(makeRecord("NEW", 123)), AddOutcome::Added);
    const std::string bytes = readFile(station.filePath("TRACK.SAT"));
    ASSERT_EQ(bytes.size(), 5120u);
    // The add wrote the file at once, creating all 5120 bytes with the new name in the first
    // record.
    EXPECT_EQ(bytes.substr(0, 4), std::string("NEW\0", 4));
}

TEST(ElementDatabase, AddChecksNameNumberAndRoom) {
    TestStation station;
    station.writeTrackSat({makeRecord("NOAA 19", 33591)});
    auto library = station.openLibrary(kTime);
    ElementDatabase& db = library->database();

    struct Case {
        const char* name;
        std::uint16_t number;
        AddOutcome expected;
    };
    // The order of the checks shows here: missing name or number first, then a clash of number,
    // then of name, and the length last; TOOLONGNAME has 11 characters.
    const Case cases[] = {
        {"", 5, AddOutcome::MissingNameOrNumber},
        {"X", 0, AddOutcome::MissingNameOrNumber},
        {"OTHER", 33591, AddOutcome::DuplicateNumber},
        {"NOAA 19", 33591, AddOutcome::DuplicateNumber}, // both clash: the number's message
        {"NOAA 19", 7, AddOutcome::DuplicateName},
        {"TOOLONGNAME", 7, AddOutcome::NameTooLong},
        {"noaa 19", 7, AddOutcome::Added}, // names are unique case-sensitively
    };
    for (const Case& c : cases)
        EXPECT_EQ(db.add(makeRecord(c.name, c.number)), c.expected) << c.name << " " << c.number;
    // The accepted add took the first free slot, right after NOAA 19 in slot 1.
    EXPECT_EQ(db.index("noaa 19"), 2);
    // The stored record has element set 0 whatever the record passed to add carried.
    EXPECT_EQ(db.slot(2).elementSet, 0);

    // Adds unique names and numbers until freeSlot reports no room left.
    for (std::uint16_t n = 100; db.freeSlot() > 0; ++n)
        ASSERT_EQ(db.add(makeRecord("S" + std::to_string(n), n)), AddOutcome::Added);
    const SlotArray before = db.snapshot();
    EXPECT_EQ(db.add(makeRecord("LAST", 9999)), AddOutcome::DatabaseFull);
    // A refused add leaves every byte of the table as it was.
    EXPECT_EQ(std::memcmp(before.data(), db.snapshot().data(), sizeof(before)), 0);

    // The dialog path reports the full database before it opens anything.
    ScriptedUi ui;
    ui.forms.push_back(newForm("LAST", 9999));
    addSatelliteAction(*library, ui);
    EXPECT_EQ(ui.shown, std::vector<int>{1031});
    // The form is still queued, so editElements was never called.
    EXPECT_EQ(ui.forms.size(), 1u);
}

TEST(ElementDatabase, AddDialogStaysOpenUntilTheFormIsSound) {
    TestStation station;
    station.writeTrackSat({makeRecord("NOAA 19", 33591)});
    auto library = station.openLibrary(kTime);
    ScriptedUi ui;
    // The empty form draws verdict 1032 and the clashing name 1034, both shown; the out of range
    // eccentricity draws kFieldOutOfRange, which is never shown.
    ui.forms.push_back(newForm("", 0));
    ui.forms.push_back(newForm("NOAA 19", 5));
    ElementsForm outOfRange = newForm("NEW", 5);
    outOfRange.eccentricity = 1.5;
    ui.forms.push_back(outOfRange);
    ElementsForm good = newForm("NEW", 5);
    // The form's epoch is YYDDD.ddd: 26081.25 is stored as year 26 and day 81.25.
    good.epoch = 26081.25;
    good.meanMotionRevPerDay = 14.2;
    ui.forms.push_back(good);
    addSatelliteAction(*library, ui);

    EXPECT_EQ(ui.shown, (std::vector<int>{1032, 1034}));
    EXPECT_EQ(ui.validation, (std::vector<int>{1032, 1034, kFieldOutOfRange, 0}));
    // 95001.0 is year 95, day 1.
    EXPECT_EQ(ui.initialForm.epoch, 95001.0); // the dialog's starting values
    EXPECT_EQ(ui.initialForm.inclinationDeg, 99.0);
    EXPECT_EQ(ui.initialForm.meanMotionRevPerDay, 14.0);
    const SatElements added = library->database().data("NEW");
    EXPECT_EQ(added.epochYear, 26);
    EXPECT_DOUBLE_EQ(added.epochDay, 81.25);
    // The new record went to slot 2 and the library's derived state already counts it.
    EXPECT_TRUE(library->isSlotInUse(2)); // derived at once
}

TEST(ElementDatabase, DeleteEmptiesTheSlotAfterConfirmation) {
    TestStation station;
    station.writeTrackSat({makeRecord("NOAA 18", 28654), makeRecord("NOAA 19", 33591)});
    auto library = station.openLibrary(kTime);
    ScriptedUi ui;
    // Three answers for three actions: Cancel, then selection 1 twice.
    ui.selections = {std::nullopt, 1, 1};
    ui.confirmAnswer = true;

    EXPECT_EQ(deleteSatelliteAction(*library, ui), 0); // Cancel in the selection
    // Without the Sun the list is indexed from slot 1, so selection 1 is NOAA 19 in slot 2.
    EXPECT_EQ(ui.lastEntries, (std::vector<std::string>{"NOAA 18", "NOAA 19"})); // no Sun

    ui.confirmAnswer = false;
    EXPECT_EQ(deleteSatelliteAction(*library, ui), 0);
    // The confirmation names the satellite and its catalogue number as text.
    EXPECT_EQ(ui.confirmArgs, (QStringList{"NOAA 19", "33591"}));
    // Answering No leaves the record where it was.
    EXPECT_EQ(library->database().index("NOAA 19"), 2);

    ui.confirmAnswer = true;
    EXPECT_EQ(deleteSatelliteAction(*library, ui), 1);
    const SatElements slot = library->database().slot(2);
    EXPECT_EQ(recordName(slot), "");
    EXPECT_EQ(slot.catalogueNumber, 0);
    // Deleting blanks the name, zeroes the number and sets the empty-slot year of -1.
    EXPECT_EQ(slot.epochYear, -1);
    EXPECT_DOUBLE_EQ(slot.inclinationDeg, noaa19().inclinationDeg); // other fields stay
    EXPECT_EQ(library->database().selectionEntries(false),
              (std::vector<std::string>{"SUN", "NOAA 18"}));
    EXPECT_FALSE(library->isSlotInUse(2));
    // And on disk.
    auto reread = station.openLibrary(kTime);
    EXPECT_EQ(reread->database().index("NOAA 19"), -1);
}

TEST(ElementDatabase, EditKeepsNameNumberAndElementSet) {
    TestStation station;
    station.writeTrackSat({noaa19()});
    auto library = station.openLibrary(kTime);
    ScriptedUi ui;
    // Selection 0 in the list without the Sun is slot 1.
    ui.selections = {0};
    ElementsForm edited = formFromRecord(noaa19());
    edited.name = "CHANGED";
    edited.catalogueNumber = 1;
    edited.epoch = 21100.5;
    edited.meanAnomalyDeg = 10.0;
    ui.forms.push_back(edited);
    EXPECT_EQ(updateElementsAction(*library, ui, SKORVAL_UPDATE_EDIT), 1);
    // The dialog opens with year 21 and day 24.11321805 joined into one epoch value.
    EXPECT_EQ(ui.initialForm.epoch, 21024.11321805);
    const SatElements e = library->database().slot(1);
    // The name and number typed into the form are dropped; only the orbital values are taken.
    EXPECT_EQ(recordName(e), "NOAA 19");
    EXPECT_EQ(e.catalogueNumber, 33591);
    EXPECT_EQ(e.elementSet, 999);
    EXPECT_EQ(e.epochYear, 21);
    EXPECT_DOUBLE_EQ(e.epochDay, 100.5);
    EXPECT_DOUBLE_EQ(e.meanAnomalyDeg, 10.0);
    // The perigee lies one mean anomaly back from the epoch: 10 / 360 of a revolution at
    // 14.12449631 rev/day is about 0.001967 days.
    EXPECT_DOUBLE_EQ(library->state(1).perigeeDayNumber,
                     epochDayNumber(21, 100.5) - 10.0 / 360.0 / 14.12449631);
}

TEST(ElementDatabase, WholeDatabaseReplacementNeedsExactly5120Bytes) {
    TestStation station;
    station.writeTrackSat({noaa19()});
    auto library = station.openLibrary(kTime);
    std::vector<std::uint8_t> image;
    for (int i = 0; i < 64; ++i)
        writeFileRecord(i == 5 ? makeRecord("OTHER", 77) : emptyRecord(), image);
    image.push_back(0);
    // 5121 bytes are refused and the database keeps NOAA 19 in slot 1.
    EXPECT_FALSE(library->database().replaceAll(image));
    EXPECT_EQ(library->database().index("NOAA 19"), 1);
    image.pop_back();
    // The exact size replaces everything, so NOAA 19 is gone.
    EXPECT_TRUE(library->database().replaceAll(image));
    EXPECT_EQ(library->database().index("NOAA 19"), -1);
    EXPECT_EQ(library->database().index("OTHER"), 6);
}

TEST(ElementDatabase, UpdateFromFileReportsTheCount) {
    TestStation station;
    station.writeTrackSat({makeRecord("NOAA 19", 33591), makeRecord("NOAA 18", 28654)});
    auto library = station.openLibrary(kTime);
    ScriptedUi ui;
    // With no file chosen the action returns 0 and shows nothing.
    EXPECT_EQ(updateElementsAction(*library, ui, SKORVAL_UPDATE_TWO_LINE), 0); // Cancel
    EXPECT_TRUE(ui.shown.empty());

    ui.file = station.filePath("weather.tle");
    writeFile(*ui.file, kRealTwoLineText);
    // The database holds both satellites in the file, so two are updated; the action itself
    // returns 1 for success.
    EXPECT_EQ(updateElementsAction(*library, ui, SKORVAL_UPDATE_TWO_LINE), 1);
    EXPECT_EQ(ui.shown, std::vector<int>{1040});
    EXPECT_EQ(ui.messageArgs, QStringList{"2 Satellites"});

    ui.shown.clear();
    ui.file = station.filePath("empty.txt");
    writeFile(*ui.file, "nothing here\n");
    // A file with no element set draws message 1041 and a return of 0.
    EXPECT_EQ(updateElementsAction(*library, ui, SKORVAL_UPDATE_AMSAT), 0);
    EXPECT_EQ(ui.shown, std::vector<int>{1041});
    // One satellite takes the singular form.
    EXPECT_EQ(satellitesUpdatedText(1), "1 Satellite");
}

TEST(ElementDatabase, AFileOverTheLimitIsRefusedWholeNeverCut) {
    // A set at the very end of a large file. One byte over the limit, its mean
    // motion would cross it, and a cut would store "14.2" without a word.
    const std::string set = "Satellite: NOAA-19\nCatalog number: 33591\nEpoch time: 21024.5\n"
                            "Inclination: 99.19\nRA of node: 41.17\nEccentricity: 0.0014\n"
                            "Arg of perigee: 173.66\nMean anomaly: 186.48\n"
                            "Mean motion: 14.23456789\n";
    // Runs once at the limit and once a byte past it.
    for (const qint64 size : {kMaxElementFileBytes, kMaxElementFileBytes + 1}) {
        SCOPED_TRACE(size);
        TestStation station;
        station.writeTrackSat({makeRecord("NOAA 19", 33591)});
        auto library = station.openLibrary(kTime);
        const std::string before = readFile(station.filePath("TRACK.SAT"));
        const std::string path = station.filePath("big.txt");
        // Newlines pad the file so its size is exactly size with the set at the very end.
        writeFile(path, std::string(static_cast<std::size_t>(size) - set.size(), '\n') + set);
        NullProgress progress;
        const int updates = importElementsFile(*library, path, ElementFormat::Amsat, progress);
        const double motion = library->database().slot(1).meanMotionRevPerDay;
        // At the limit the set is read in full, mean motion included.
        if (size <= kMaxElementFileBytes) {
            EXPECT_EQ(updates, 1);
            EXPECT_DOUBLE_EQ(motion, 14.23456789);
            continue;
        }
        // One byte over, the whole file is refused: nothing in the slot or in TRACK.SAT changes.
        EXPECT_EQ(updates, kImportTooLarge);
        EXPECT_DOUBLE_EQ(motion, noaa19().meanMotionRevPerDay);
        EXPECT_TRUE(readFile(station.filePath("TRACK.SAT")) == before);
        ScriptedUi ui;
        ui.file = path;
        // Through the action the refusal shows the same message as a file with nothing found.
        EXPECT_EQ(updateElementsAction(*library, ui, SKORVAL_UPDATE_AMSAT), 0);
        EXPECT_EQ(ui.shown, std::vector<int>{1041});
    }
}

} // namespace
} // namespace skorval::test

namespace skorval::test {
namespace {

TEST(ElementsForm, EpochDateLineAndSelectionScroll) {
    // Day 0 of year 00 prints as day 00 of January 2000.
    EXPECT_EQ(epochDateText(0.0), "00/01/2000 00:00:00.00");
    EXPECT_EQ(epochDateText(95001.0), "01/01/1995 00:00:00.00");
    // Day 367 has no date, so the text is empty.
    EXPECT_EQ(epochDateText(99367.0), "");
    EXPECT_EQ(epochDateText(96366.75), "31/12/1996 18:00:00.00"); // a leap year
    // 1997 is not a leap year, so its day 366 is empty too, while 1996's day 366 is 31 December.
    EXPECT_EQ(epochDateText(97366.0), "");
    // 0.11321805 of a day is 9782.04 seconds, that is 02:43:02.04.
    EXPECT_EQ(epochDateText(21024.11321805), "24/01/2021 02:43:02.04");
    // The age of a set: 22 March 2026 06:00 against noon on 1 April 2026.
    const std::int64_t april = utcTime(2026, 4, 1, 12, 0, 0);
    // 26081.25 is day 81 of 2026 at 06:00; 31 + 28 days bring day 81 to 22 March, and 10 days 6
    // hours later is noon on 1 April.
    ASSERT_TRUE(epochAgeDays(26081.25, april));
    EXPECT_NEAR(*epochAgeDays(26081.25, april), 10.25, 1e-6);
    EXPECT_EQ(epochAgeText(26081.25, april), "10.2 days old");
    // An epoch after the given time gives a negative age.
    EXPECT_EQ(epochAgeText(21024.5, utcTime(2021, 1, 24, 0, 0, 0)), "-0.5 days old");
    // An epoch with no date has no age.
    EXPECT_FALSE(epochAgeDays(99367.0, april));
    // With these entry counts the scroll maximum is -1, 1 and 11.
    EXPECT_EQ(selectionScrollMaximum(24), -1);
    EXPECT_EQ(selectionScrollMaximum(25), 1);
    EXPECT_EQ(selectionScrollMaximum(65), 11);
}

} // namespace
} // namespace skorval::test
