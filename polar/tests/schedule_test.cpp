// Unattended polar reception: the schedule file, the start/arm/abandon decisions
// over the clock, the choice of the next automatic pass, and the record and
// deletion of saved pictures.

#include "platform/calendar.h"
#include "polar/polar_autosave.h"
#include "polar/polar_schedule.h"
#include "polar/polar_scheduler.h"
#include "polar/polar_types.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <map>

namespace polar {
namespace {

// Fits a signed 32-bit field, so pass() below can cast times built on it to std::int32_t without
// loss.
constexpr long long kT = 1'800'000'000; // an entry's time

// Only the time and satellite type are set; every other field keeps its default, which is what the
// round-trip and scheduler tests compare against.
PolarScheduleEntry entryAt(long long time, int type = 3) {
    PolarScheduleEntry e;
    e.time = time;
    e.satelliteType = type;
    return e;
}

// Entry 0 (type 3) must come back equal in every field, while for the type 4 and type 5 entries
// syncVariant is not taken from what was written but from the settings passed to parse.
TEST(PolarScheduleFile, RoundTripKeepsEntriesAndTakesSyncVariantFromSettings) {
    std::vector<PolarScheduleEntry> in{entryAt(kT), entryAt(kT + 6000, 4), entryAt(kT + 9000, 5)};
    in[0].direction = 0;
    in[0].channel = 7;
    in[0].syncMode = 1;
    in[1].syncVariant = 0;
    const QByteArray bytes = PolarScheduleFile::format(in);
    // A 2-byte count followed by one fixed-size record per entry: 3 entries give 2 + 3 *
    // kEntryBytes bytes.
    ASSERT_EQ(bytes.size(), 2 + 3 * PolarScheduleFile::kEntryBytes);
    // The braced pair gives the two sync settings parse falls back on, both 1 here, labelled by
    // the satellite family each applies to.
    const auto out = PolarScheduleFile::parse(bytes, {/*meteor*/ 1, /*okean*/ 1});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], in[0]);
    EXPECT_EQ(out[1].time, kT + 6000);
    EXPECT_EQ(out[1].syncVariant, 1); // from MeteorSyncType
    EXPECT_EQ(out[2].syncVariant, 1); // from OkeanSyncStripes
}

// 2070 lies past 2^31 - 1 seconds, so both times coming back equal shows the written form carries
// more than a signed 32-bit seconds count.
TEST(PolarScheduleFile, EntriesOfLaterYearsKeepTheirTimes) {
    // 2035, and 2070 whose seconds no longer fit a signed 32-bit field.
    const long long in2035 = platform::calendar::utcCalendarTime(2035, 6, 1, 9, 30);
    const long long in2070 = platform::calendar::utcCalendarTime(2070, 1, 2, 3, 4);
    const auto out =
        PolarScheduleFile::parse(PolarScheduleFile::format({entryAt(in2035), entryAt(in2070)}), {});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].time, in2035);
    EXPECT_EQ(out[1].time, in2070);
    // With false the day is unpadded and the month is two digits: 1 June 2035 reads 1/06/2035.
    EXPECT_EQ(scheduleDateText(in2035, false), QStringLiteral("1/06/2035"));
}

// format writes at most 100 entries, so 130 in gives 2 + 100 * kEntryBytes bytes out.
TEST(PolarScheduleFile, NeverReadsOrWritesBeyondHundredEntries) {
    std::vector<PolarScheduleEntry> many(130, entryAt(kT));
    const QByteArray written = PolarScheduleFile::format(many);
    EXPECT_EQ(written.size(), 2 + 100 * PolarScheduleFile::kEntryBytes);

    // A count beyond 100 with the bytes for it, a count beyond the bytes, and a
    // negative count.
    QByteArray over = QByteArray(2 + 130 * 12, '\0');
    // A count of 130 with enough zero bytes behind it still parses to only 100 entries.
    over[0] = char(130);
    EXPECT_EQ(PolarScheduleFile::parse(over, {}).size(), 100u);
    // The full count of 100 but bytes for only 5 whole records plus 7 more: parse keeps the 5
    // complete ones and drops the partial one.
    QByteArray short_ = written.left(2 + 5 * 12 + 7);
    EXPECT_EQ(PolarScheduleFile::parse(short_, {}).size(), 5u);
    QByteArray negative = written;
    // Both count bytes 0xFF read as a negative count, which yields no entries rather than a huge
    // read.
    negative[0] = char(0xFF);
    negative[1] = char(0xFF);
    EXPECT_TRUE(PolarScheduleFile::parse(negative, {}).empty());
    EXPECT_TRUE(PolarScheduleFile::parse(QByteArray(), {}).empty());
}

// A missing file loads as an empty list rather than an error; once save writes one entry, load
// returns it.
TEST(PolarScheduleFile, MissingFileHasNoEntries) {
    QTemporaryDir dir;
    EXPECT_TRUE(PolarScheduleFile::load({}, dir.filePath("POLARSCH.SCH")).empty());
    ASSERT_TRUE(PolarScheduleFile::save({entryAt(kT)}, dir.filePath("POLARSCH.SCH")));
    EXPECT_EQ(PolarScheduleFile::load({}, dir.filePath("POLARSCH.SCH")).size(), 1u);
}

// Each expected value is seconds after midnight UTC on 14/12/2026. For example, 14/12/2035 is 9 *
// 365 + 2 leap days (2028, 2032) = 3287 days later, and 31/12/2079 is 53 * 365 + 13 leap days + 17
// = 19375 days later.
TEST(PolarScheduleFile, DateAndTimeFieldsReadAsTheDialogTakesThem) {
    const long long base =
        QDateTime(QDate(2026, 12, 14), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
    const struct {
        const char* date;
        const char* time;
        long long expected; // seconds after base, or -1 for unreadable
    } cases[] = {
        {"14/12/2026", "1430", 14 * 3600 + 30 * 60},
        {"14.12.2026", "14:30", 14 * 3600 + 30 * 60},
        {"14/12/2026", "24:10", 10 * 60}, // hour 24 is 0 on the same date
        {"14/12/2026", "930", 9 * 3600 + 30 * 60},
        {"14/12/2026", "25:00", -1},
        {"14/12/2026", "12:60", -1},
        {"14/12/2035", "12:00", 12 * 3600 + 3287 * 86400},
        {"14/12/35", "12:00", 12 * 3600 + 3287 * 86400}, // two digits: 2035, not 1935
        {"31/12/2079", "0:00", 19375 * 86400},
        {"1/1/2080", "0:00", -1},
        {"30/2/2028", "12:00", -1},
        {"", "12:00", -1},
        {"14/12/2026", "x12", -1},
    };
    // An unreadable pair yields an empty optional; value_or(0) only matters if a readable case
    // came back empty, where it fails the comparison.
    for (const auto& c : cases) {
        const auto t =
            parseScheduleDateTime(QString::fromLatin1(c.date), QString::fromLatin1(c.time), false);
        if (c.expected < 0)
            EXPECT_FALSE(t) << c.date << " " << c.time;
        else
            EXPECT_EQ(t.value_or(0), base + c.expected) << c.date << " " << c.time;
    }
    // Formatting goes the other way: the date as d/mm/yyyy and the time with an unpadded hour and
    // a two-digit minute, so 9 h 5 min reads 9:05.
    EXPECT_EQ(scheduleDateText(base, false), QStringLiteral("14/12/2026"));
    EXPECT_EQ(scheduleTimeText(base + 9 * 3600 + 5 * 60, false), QStringLiteral("9:05"));
}

// --- decisions over the clock ----------------------------------------------------

struct StartCase {
    // Negative means the tick comes before the entry's time.
    long long offset; // now - entry time
    bool sharedPort;
    bool starts;
};

// The fourth tick field is true, so the start-up gate is open. Without a shared port the entry
// starts from 29 s before to 29 s after its time, both ends at 30 excluded; with a shared port the
// window opens at 269 s before, but still closes after 29 s.
TEST(PolarScheduler, ScheduleEntryStartsOnlyWithinItsWindow) {
    const StartCase cases[] = {
        {-31, false, false}, {-30, false, false}, {-29, false, true},
        {0, false, true},    {29, false, true},   {30, false, false},
        {-269, true, true},  {-270, true, false}, {29, true, true},
    };
    for (const StartCase& c : cases) {
        // A fresh scheduler for each case, since an entry that has started is not offered again.
        PolarScheduler s(PolarMode::Schedule);
        s.setEntries({entryAt(kT)});
        const ScheduleDecision d =
            s.tick({kT + c.offset, PolarState::AutosaveWaiting, c.sharedPort, true});
        EXPECT_EQ(d.action == ScheduleAction::Start, c.starts)
            << "offset " << c.offset << " shared " << c.sharedPort;
    }
}

// With a shared port, the entry waits in None, even at its exact time, until the fourth field is
// true.
TEST(PolarScheduler, SharedPortWaitsForGeostationaryStartUp) {
    PolarScheduler s(PolarMode::Schedule);
    s.setEntries({entryAt(kT)});
    EXPECT_EQ(s.tick({kT, PolarState::AutosaveWaiting, true, false}).action, ScheduleAction::None);
    EXPECT_EQ(s.tick({kT, PolarState::AutosaveWaiting, true, true}).action, ScheduleAction::Start);
}

// Each entry is returned at most once. After kT has fired, the next tick gives kT + 10 although kT
// is still inside its window, and the third tick finds both used.
TEST(PolarScheduler, AnEntryFiresOnceEvenWhenTheClockGoesBack) {
    PolarScheduler s(PolarMode::Schedule);
    s.setEntries({entryAt(kT), entryAt(kT + 10)});
    EXPECT_EQ(s.tick({kT - 5, PolarState::AutosaveWaiting}).entry.time, kT);
    // The picture ended at once; the second entry is next, the first never again.
    EXPECT_EQ(s.tick({kT - 4, PolarState::AutosaveWaiting}).entry.time, kT + 10);
    EXPECT_EQ(s.tick({kT - 3, PolarState::AutosaveWaiting}).action, ScheduleAction::None);
}

// Each case first starts the entry, then ticks while waiting for the picture: up to 900 s after
// the entry time it keeps waiting, 901 s abandons, 20 s early still waits, and an hour early
// counts as a backward jump and abandons.
TEST(PolarScheduler, WaitingForThePictureIsAbandonedAfter900SecondsOrABackwardJump) {
    const struct {
        long long now;
        ScheduleAction action;
    } cases[] = {
        {kT + 900, ScheduleAction::None},
        {kT + 901, ScheduleAction::Abandon},
        {kT - 20, ScheduleAction::None},
        {kT - 3600, ScheduleAction::Abandon},
    };
    for (const auto& c : cases) {
        PolarScheduler s(PolarMode::Schedule);
        s.setEntries({entryAt(kT)});
        ASSERT_EQ(s.tick({kT, PolarState::AutosaveWaiting}).action, ScheduleAction::Start);
        EXPECT_EQ(s.tick({c.now, PolarState::WaitingForImage}).action, c.action) << c.now - kT;
    }
}

// An automatic pass with its own start 30 s before its time and its stop 700 s after.
PolarScheduleEntry autoEntry() {
    PolarScheduleEntry e = entryAt(kT);
    e.startTime = kT - 30;
    e.stopTime = kT + 700;
    e.satelliteName = QStringLiteral("NOAA 19");
    return e;
}

// offer accepts a pass only in AutosaveWaiting, and refuses one whose time equals the pass it
// already holds. Start comes once startTime (kT - 30) has passed, Begin follows in Armed, and
// Abandon comes at stopTime (kT + 700) exactly.
TEST(PolarScheduler, AutomaticPassIsArmedBegunAndEndedByItsTimes) {
    PolarScheduler s(PolarMode::Automatic);
    EXPECT_FALSE(s.offer(autoEntry(), PolarState::ReadingImage)); // only while waiting
    EXPECT_TRUE(s.offer(autoEntry(), PolarState::AutosaveWaiting));
    EXPECT_FALSE(s.offer(autoEntry(), PolarState::AutosaveWaiting)); // same time: no news

    EXPECT_EQ(s.tick({kT - 31, PolarState::AutosaveWaiting}).action, ScheduleAction::None);
    EXPECT_EQ(s.tick({kT - 29, PolarState::AutosaveWaiting}).action, ScheduleAction::Start);
    EXPECT_EQ(s.tick({kT - 29, PolarState::Armed}).action,
              ScheduleAction::Begin); // start - 30 passed
    EXPECT_EQ(s.tick({kT + 699, PolarState::WaitingForImage}).action, ScheduleAction::None);
    EXPECT_EQ(s.tick({kT + 700, PolarState::WaitingForImage}).action, ScheduleAction::Abandon);
    // The same pass is never started twice.
    EXPECT_EQ(s.tick({kT + 5, PolarState::AutosaveWaiting}).action, ScheduleAction::None);
}

// Start still comes at the entry time, but Begin waits for startTime kT + 100. A jump to kT +
// 5000, beyond stopTime kT + 700, abandons while armed.
TEST(PolarScheduler, ArmedPassWhoseTimeHasGoneIsAbandoned) {
    PolarScheduleEntry e = autoEntry();
    e.startTime = kT + 100; // a start elevation above the horizon
    PolarScheduler s(PolarMode::Automatic);
    s.offer(e, PolarState::AutosaveWaiting);
    ASSERT_EQ(s.tick({kT, PolarState::AutosaveWaiting}).action, ScheduleAction::Start);
    EXPECT_EQ(s.tick({kT + 50, PolarState::Armed}).action, ScheduleAction::None);
    EXPECT_EQ(s.tick({kT + 100, PolarState::Armed}).action, ScheduleAction::Begin);
    // A clock that jumps past the pass's end gives it up rather than waits.
    EXPECT_EQ(s.tick({kT + 5000, PolarState::Armed}).action, ScheduleAction::Abandon);
}

// --- the automatic choice ---------------------------------------------------------

// Passes by slot, in time order.
struct FakePasses {
    // Per slot, passes in time order; operator() returns the first one not yet set at t, ignores
    // its third argument, and throws from at() for an unknown slot.
    std::map<int, std::vector<PassInfo>> passes;
    PassInfo operator()(int slot, long long t, double) const {
        for (const PassInfo& p : passes.at(slot))
            if (p.setTime >= t)
                return p;
        // With no pass left it returns a zero-length pass 14 days ahead whose maximum elevation is
        // 0.
        PassInfo none{};
        none.riseTime = static_cast<std::int32_t>(t + 14 * 86400);
        none.setTime = none.riseTime;
        return none;
    }
};

// Start and end equal rise and set, so any margins seen in results come from chooseNextPass.
PassInfo pass(long long rise, long long set, double maxEl, double riseAz = 10, double setAz = 170) {
    PassInfo p{};
    p.riseTime = static_cast<std::int32_t>(rise);
    p.setTime = static_cast<std::int32_t>(set);
    p.startTime = p.riseTime;
    p.endTime = p.setTime;
    p.maxElevationDeg = maxEl;
    p.riseAzimuthDeg = riseAz;
    p.setAzimuthDeg = setAz;
    return p;
}

// Two enabled places on slots 0 and 1, named SAT0 and SAT1, with priorities 1 and 2; a pass must
// reach at least 20 degrees maximum elevation.
AutoOptions twoPlaces() {
    AutoOptions o;
    o.minMaxElevationDeg = 20;
    for (int i = 0; i < 2; ++i) {
        AutoPlace& p = o.places[static_cast<std::size_t>(i)];
        p.slot = i;
        p.enabled = true;
        p.priority = i + 1;
        p.name = QStringLiteral("SAT%1").arg(i);
    }
    return o;
}

// The chosen entry gets 30 s margins: start 2970 and stop 3830 after kT. Rising at azimuth 170 and
// setting at 10 gives direction 0.
TEST(AutomaticChoice, EarliestQualifyingPassWithMarginsAndDirection) {
    FakePasses f;
    f.passes[0] = {pass(kT, kT + 600, 15), pass(kT + 6000, kT + 6700, 60, 350, 170)};
    f.passes[1] = {pass(kT + 3000, kT + 3800, 45, 170, 10)};
    const auto e = chooseNextPass(twoPlaces(), kT - 100, std::cref(f));
    ASSERT_TRUE(e);
    // The 15 degree pass of SAT0 is too low: SAT1's pass comes first.
    EXPECT_EQ(e->satelliteName, QStringLiteral("SAT1"));
    EXPECT_EQ(e->time, kT + 3000);
    EXPECT_EQ(e->startTime, kT + 3000 - 30);
    EXPECT_EQ(e->stopTime, kT + 3800 + 30);
    EXPECT_EQ(e->direction, 0); // rises in the south: flying north
}

// Both passes qualify and rise together; swapping the priority numbers makes SAT1 win, so the
// lower number decides.
TEST(AutomaticChoice, EqualRiseGoesToTheSmallerPriorityNumber) {
    FakePasses f;
    f.passes[0] = {pass(kT, kT + 600, 40)};
    f.passes[1] = {pass(kT, kT + 600, 80)};
    AutoOptions o = twoPlaces();
    o.places[0].priority = 2;
    o.places[1].priority = 1;
    EXPECT_EQ(chooseNextPass(o, kT - 100, std::cref(f))->satelliteName, QStringLiteral("SAT1"));
}

// SAT1 rises first, but its stop is cut to SAT0's start less 30 s and a further 10 s: kT + 260
// instead of kT + 630.
TEST(AutomaticChoice, LowerPriorityPassEndsBeforeAHigherOneBegins) {
    FakePasses f;
    f.passes[0] = {pass(kT + 300, kT + 900, 40)}; // priority 1
    f.passes[1] = {pass(kT, kT + 600, 40)};       // priority 2, first
    const auto e = chooseNextPass(twoPlaces(), kT - 100, std::cref(f));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->satelliteName, QStringLiteral("SAT1"));
    EXPECT_EQ(e->stopTime, kT + 300 - 30 - 10);
}

// At kT + 700 both passes (set at kT + 600) are over, and the fallback pass reaches 0 degrees,
// below the 20 minimum, so nothing is chosen.
TEST(AutomaticChoice, NothingForDisabledEmptyOrEndedPasses) {
    FakePasses f;
    f.passes[0] = {pass(kT, kT + 600, 40)};
    f.passes[1] = {pass(kT, kT + 600, 40)};
    AutoOptions o = twoPlaces();
    o.places[0].enabled = false;
    o.places[1].slot = -1; // deleted from the database
    EXPECT_FALSE(chooseNextPass(o, kT - 100, std::cref(f)));
    EXPECT_FALSE(chooseNextPass(twoPlaces(), kT + 700, std::cref(f)));
}

// --- saved pictures -------------------------------------------------------------

void touch(const QString& path) {
    // One byte, so the path exists as a real file for the deletion checks.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// Keeping 3, the first three saves delete nothing and the fourth deletes the first. The list reads
// newest first, and reading with a larger limit of 5 still gives only the three kept.
TEST(SavedPictures, FourthSaveWithThreeToKeepDeletesTheOldest) {
    QTemporaryDir dir;
    QStringList saved;
    for (int i = 0; i < 4; ++i) {
        const QString p = dir.filePath(QStringLiteral("NOAA 19 120%1 14-12-2026.NOA").arg(i));
        touch(p);
        saved << p;
        const SavedPictureRecord r = recordSavedPicture(dir.path(), p, 3);
        EXPECT_FALSE(r.listFailed);
        EXPECT_EQ(r.deleted, i == 3 ? saved[0] : QString()) << i;
    }
    EXPECT_FALSE(QFile::exists(saved[0]));
    EXPECT_EQ(readMultiFileList(multiFileListPath(dir.path()), 5),
              (QStringList{saved[3], saved[2], saved[1]}));
}

// Each pass writes a list of two lines ending in `last`, so recording `saved` with a keep count of
// 2 overflows it. Yet nothing is deleted, whether `last` is a non-.NOA file, a .NOA file in
// another directory, or the picture being recorded.
TEST(SavedPictures, NeverDeletesAnythingButAnotherPolarPictureOfTheStation) {
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString saved = dir.filePath("Polar 1200 14-12-2026.NOA");
    const QString notes = dir.filePath("notes.txt");
    const QString outside = elsewhere.filePath("Polar 1100 14-12-2026.NOA");
    for (const QString& p : {saved, notes, outside})
        touch(p);
    for (const QString& last : {notes, outside, saved}) {
        QFile list(multiFileListPath(dir.path()));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        // The list is local 8-bit text with CRLF line ends; "a" names no file.
        list.write(QStringLiteral("a\r\n%1\r\n").arg(last).toLocal8Bit());
        list.close();
        EXPECT_TRUE(recordSavedPicture(dir.path(), saved, 2).deleted.isEmpty());
        EXPECT_TRUE(QFile::exists(last));
    }
}

// With no list yet, recording creates one holding only the new path and deletes nothing.
TEST(SavedPictures, MissingListStartsANewOne) {
    QTemporaryDir dir;
    const QString p = dir.filePath("Polar 1200 14-12-2026.NOA");
    touch(p);
    EXPECT_TRUE(recordSavedPicture(dir.path(), p, 20).deleted.isEmpty());
    EXPECT_EQ(readMultiFileList(multiFileListPath(dir.path()), 20), QStringList{p});
}

} // namespace
} // namespace polar
