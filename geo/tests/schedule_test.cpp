// Autosave and channel schedules, the schedule's time text and the autosave file.

#include "geo/autosave_schedule.h"
#include "geo/channel_schedule.h"
#include "geo/colour_reception.h"
#include "geo/dat_file.h"
#include "geo/picture_saver.h"
#include "receiver/input_select.h"

#include "imaging/overlay_mask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace reception;

// Entry D2 at 705 (11:45) saves pictures whose names start with D2 in any case, trailing text or
// spaces allowed, within two minutes either side: 703 and 707 save, 702 and 708 do not. A name
// shorter than the pattern, such as D, or an empty one never matches.
TEST(AutosaveDecision, EntriesMatchByNamePrefixAndTimeWithinTwoMinutes) {
    const std::vector<AutosaveEntry> d2{{QStringLiteral("D2"), 11 * 60 + 45}};
    struct Case {
        const char* name;
        int minute;
        bool saved;
    };
    const Case cases[] = {
        {"D2", 11 * 60 + 43, true},  {"d2xx", 11 * 60 + 47, true}, {"D2  ", 11 * 60 + 45, true},
        {"D2", 11 * 60 + 42, false}, {"D2", 11 * 60 + 48, false},  {"D3", 11 * 60 + 45, false},
        {"D", 11 * 60 + 45, false},  {"", 11 * 60 + 45, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shouldSave(d2, QString::fromLatin1(c.name), c.minute), c.saved)
            << c.name << " at " << c.minute;

    // An entry without name and time saves everything; no entries save nothing.
    EXPECT_TRUE(shouldSave({{QString(), kNoTime}}, QStringLiteral("ASYNC"), 3));
    EXPECT_FALSE(shouldSave({}, QStringLiteral("D2"), 705));
    // No wrap at midnight.
    EXPECT_FALSE(shouldSave({{QString(), 23 * 60 + 59}}, QStringLiteral("C03"), 1));
    // An unreadable time matches its pictures at any time.
    const int bad = parseTimeText(QStringLiteral("25:00"));
    EXPECT_EQ(formatTime(bad), "??:??");
    EXPECT_TRUE(shouldSave({{QStringLiteral("C03"), bad}}, QStringLiteral("C03"), 2));
}

// Times are minutes since midnight; three digits read as H MM, so 945 gives 9 × 60 + 45 = 585, and
// one digit is an hour, so 5 gives 300. Hour 24 wraps to 0, so 24:10 gives 10, but hour 25 or
// minute 60 give kBadTime. Empty text gives kNoTime, kept apart from kBadTime.
TEST(TimeText, ReadsHourAndMinuteDigitsInEveryForm) {
    struct Case {
        const char* text;
        int minutes;
    };
    const Case cases[] = {
        {"", kNoTime},
        {"x12", kBadTime},
        {"1145", 705},
        {"11:45", 705},
        {"11.45", 705},
        {"945", 585},
        {"9:45", 585},
        {"2400", 0},
        {"24:10", 10},
        {"25:00", kBadTime},
        {"12:60", kBadTime},
        {"5", 300},
        {"0", 0},
        {"99999999999", kBadTime},
        {":45", kBadTime},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseTimeText(QString::fromLatin1(c.text)), c.minutes) << c.text;
    // Hours are not zero-padded and minutes are: 5 becomes 0:05; kNoTime formats as empty text.
    EXPECT_EQ(formatTime(705), "11:45");
    EXPECT_EQ(formatTime(5), "0:05");
    EXPECT_EQ(formatTime(kNoTime), "");
}

TEST(AutosaveScheduleFile, OldFormIsReadAndWrittenBackInTheCurrentForm) {
    // Old form: a 16-bit little-endian count of 3, then per entry a 9-byte NUL-padded name and a
    // 16-bit little-endian time, 11 bytes each.
    QByteArray old;
    old.append('\x03').append('\x00');
    auto entry = [&old](const char* name, qint16 time) {
        QByteArray field(name);
        field.resize(9, '\0');
        old.append(field);
        old.append(static_cast<char>(time & 0xFF)).append(static_cast<char>((time >> 8) & 0xFF));
    };
    entry("D2", 705);
    entry("C03", -1);
    entry("ABCDEFGHI", 30); // fills its field without a NUL
    const auto entries = AutosaveSchedule::parse(old);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].pattern, "D2");
    EXPECT_EQ(entries[0].time, 705);
    // A stored time of -1 reads back as kNoTime.
    EXPECT_EQ(entries[1].time, kNoTime);
    // A name that fills all nine bytes is read in full without a terminator.
    EXPECT_EQ(entries[2].pattern, "ABCDEFGHI");

    QTemporaryDir dir;
    const QString path = dir.filePath("GEOSCHED.SCH");
    ASSERT_TRUE(AutosaveSchedule::save(entries, path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // Written back as 2 + 3 × 14 = 44 bytes with the count stored as -3, while the old bytes held
    // +3 with 11-byte entries.
    ASSERT_EQ(written.size(), 2 + 3 * 14);
    EXPECT_EQ(static_cast<qint16>(static_cast<std::uint8_t>(written[0]) |
                                  (static_cast<std::uint8_t>(written[1]) << 8)),
              -3);
    // load reads the current form written just above back into the same entries.
    const auto back = AutosaveSchedule::load(path);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[2].pattern, "ABCDEFGHI");
    EXPECT_EQ(back[0].time, 705);
}

TEST(AutosaveScheduleFile, EmptyEntriesDropAndCountsAreBounded) {
    std::vector<AutosaveEntry> many(400, AutosaveEntry{QStringLiteral("D2"), 5});
    many[1] = AutosaveEntry{QString(), kNoTime};
    QByteArray bytes = AutosaveSchedule::format(many);
    // format writes at most 360 entries, the empty one included: 2 + 360 × 14 bytes; parse then
    // drops the empty one, leaving 359.
    EXPECT_EQ(bytes.size(), 2 + 360 * 14);
    EXPECT_EQ(AutosaveSchedule::parse(bytes).size(), 359u);
    // A count larger than the bytes: only whole entries are read.
    bytes[0] = '\x00';
    bytes[1] = '\x80'; // -32768
    // With the count at -32768 and only 2 + 14 × 3 + 5 bytes, parse reads the three whole entries,
    // ignores the 5 left over and drops the empty entry at index 1, so 2 remain.
    EXPECT_EQ(AutosaveSchedule::parse(bytes.left(2 + 14 * 3 + 5)).size(), 2u);
    // A single byte cannot hold the count, so nothing is read; a path that cannot be opened
    // likewise gives no entries.
    EXPECT_TRUE(AutosaveSchedule::parse(QByteArray("\x01")).empty());
    EXPECT_TRUE(AutosaveSchedule::load(QStringLiteral("/nonexistent/GEOSCHED.SCH")).empty());
}

TEST(ChannelScheduleFile, LinkLooksOneMinuteAhead) {
    // One byte per minute of the day, 1440 in all; byte 690 is 11:30 and asks for channel 2.
    QByteArray bytes(1440, '1');
    bytes[690] = '2';
    QTemporaryDir dir;
    const QString path = dir.filePath("HALVEX.CHN");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const ChannelSchedule schedule = ChannelSchedule::load(path);
    EXPECT_EQ(schedule.channel(690), 2);
    const QByteArray loaded = schedule.toBytes();
    using receiver::GeoChannelMode;
    // In Scheduled mode the answer at H:M comes from minute H × 60 + M + 1: 11:29 reads byte 690
    // and wants channel 2, while 11:28 reads 689 and 11:30 reads 691, both channel 1.
    EXPECT_FALSE(receiver::geoWantsChannel2(GeoChannelMode::Scheduled, loaded, 11, 28));
    EXPECT_TRUE(receiver::geoWantsChannel2(GeoChannelMode::Scheduled, loaded, 11, 29));
    EXPECT_FALSE(receiver::geoWantsChannel2(GeoChannelMode::Scheduled, loaded, 11, 30));

    // Missing: all channel 1; odd bytes read as channel 1; written back whole.
    EXPECT_EQ(ChannelSchedule::load(dir.filePath("none")).toBytes(), QByteArray(1440, '1'));
    // The x and the NUL read as channel 1, the 2 as channel 2, and every minute past the three
    // given bytes defaults to 1; save then writes all 1440 bytes.
    const ChannelSchedule odd = ChannelSchedule::fromBytes(QByteArray("x2\0", 3));
    EXPECT_EQ(odd.channel(0), 1);
    EXPECT_EQ(odd.channel(1), 2);
    EXPECT_EQ(odd.channel(1439), 1);
    ASSERT_TRUE(odd.save(path));
    EXPECT_EQ(QFileInfo(path).size(), 1440);
}

// colourChoiceFor maps a picture name and a type number to a colour channel and the mask file to
// burn in; names it does not know, such as D0 or one holding a path, give ColourChannel::None and
// no mask.
TEST(ColourReception, PictureNamesChooseChannelAndMask) {
    struct Case {
        const char* name;
        int type;
        ColourChannel channel;
        const char* overlay;
    };
    // Trailing spaces are ignored, so D2 with spaces gives D2X.ORL, and several names share a
    // mask, as C2 and D2 do.
    const Case cases[] = {
        {"D2  ", 0, ColourChannel::Infrared, "D2X.ORL"},
        {"C2", 0, ColourChannel::Visible, "D2X.ORL"},
        {"E5", 0, ColourChannel::WaterVapour, "D5X.ORL"},
        {"CTOT", 0, ColourChannel::Visible, "DTOTX.ORL"},
        {"C03", 0, ColourChannel::Visible, "C03X.ORL"},
        {"LZ", 0, ColourChannel::Visible, "LZX.ORL"},
        {"GMSS", 0, ColourChannel::Infrared, "MET_GMSS.ORL"},
        {"M", 2, ColourChannel::WaterVapour, "GMSC.ORL"},
        {"I", 2, ColourChannel::Visible, "GMSH.ORL"},
        {"GOES8_NEIR", 1, ColourChannel::Infrared, "GOES8_NE.ORL"},
        {"GOES8_TEIR", 1, ColourChannel::None, ""},
        {"D0", 0, ColourChannel::None, ""},
        {"D2/..", 0, ColourChannel::None, ""},
    };
    for (const Case& c : cases) {
        const ColourChoice choice = colourChoiceFor(QString::fromLatin1(c.name), c.type);
        EXPECT_EQ(choice.channel, c.channel) << c.name;
        EXPECT_EQ(choice.overlayFile, QString::fromLatin1(c.overlay)) << c.name;
    }
}

TEST(PictureSaver, TitleNamesAFileInsideTheDirectoryWithTheMaskBurntIn) {
    // The title plus .DAT, with separators and .. removed: ../../etc/x becomes etcx.DAT, and a
    // title left empty falls back to Image.DAT.
    EXPECT_EQ(autosaveFileName(QStringLiteral("D2   01-05-24 1145")), "D2   01-05-24 1145.DAT");
    EXPECT_EQ(autosaveFileName(QStringLiteral("../../etc/x")), "etcx.DAT");
    EXPECT_EQ(autosaveFileName(QStringLiteral("..")), "Image.DAT");
    EXPECT_FALSE(autosaveFileName(QStringLiteral("a\\..\\b")).contains(QLatin1String("..")));

    QTemporaryDir dir;
    std::vector<std::uint8_t> pixels(840 * 800, 200);
    // An all-land mask: runs of 256 set bits.
    const QString maskPath = dir.filePath("LAND.ORL");
    {
        QFile f(maskPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 2625 bytes × 256 = 672000 = 840 × 800 pixels, one whole picture of land.
        f.write(QByteArray(672000 / 256, '\x80'));
    }
    imaging::OverlayMask mask;
    ASSERT_TRUE(mask.load(maskPath));
    // The title carries ../ but only names the file; it is stored unchanged inside, and the file
    // itself stays in the directory.
    SaveRequest request{pixels, QStringLiteral("D2"), QStringLiteral("../D2 title"), 0, &mask};
    const QString path = savePicture(dir.path(), request);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(dir.path()).absolutePath());
    geodoc::GeoPicture back;
    ASSERT_TRUE(geodoc::readDatFile(path, back));
    EXPECT_EQ(back.title(), "../D2 title");
    EXPECT_EQ(back.name(), "D2");
    EXPECT_EQ(back.overlayFlag(), 1);
    // Burning in the land mask sets the top bit over half the grey: 0x80 | (200 >> 1) = 228.
    EXPECT_EQ(back.pixel(10, 10), 0x80 | (200 >> 1));

    // An unwritable directory: nothing written, no harm, and the system says why.
    QString why;
    // why receives the system's reason when the save returns an empty path.
    EXPECT_TRUE(savePicture(QStringLiteral("/proc/nonexistent"), request, &why).isEmpty());
    EXPECT_FALSE(why.isEmpty());
}

// A simulator started again sends the titles of the pictures already saved:
// each later picture gets a name of its own and the first stays as it was.
TEST(PictureSaver, ATitleThatNamesAnExistingFileIsSavedUnderANewName) {
    QTemporaryDir dir;
    const QString title = QStringLiteral("D2   14-12-26 1400");
    std::vector<std::uint8_t> first(840 * 800, 10);
    std::vector<std::uint8_t> later(840 * 800, 99);
    // The same title three times: the first keeps the plain name, the later ones get (2) and (3).
    const QString paths[] = {
        savePicture(dir.path(), SaveRequest{first, QStringLiteral("D2"), title, 0, nullptr}),
        savePicture(dir.path(), SaveRequest{later, QStringLiteral("D2"), title, 0, nullptr}),
        savePicture(dir.path(), SaveRequest{later, QStringLiteral("D2"), title, 0, nullptr}),
    };
    EXPECT_EQ(QFileInfo(paths[0]).fileName(), title + QStringLiteral(".DAT"));
    EXPECT_EQ(QFileInfo(paths[1]).fileName(), title + QStringLiteral(" (2).DAT"));
    EXPECT_EQ(QFileInfo(paths[2]).fileName(), title + QStringLiteral(" (3).DAT"));
    geodoc::GeoPicture back;
    ASSERT_TRUE(geodoc::readDatFile(paths[0], back));
    // The first file keeps its 10s; the second holds the later picture's 99s.
    EXPECT_EQ(back.pixel(5, 5), 10);
    ASSERT_TRUE(geodoc::readDatFile(paths[1], back));
    EXPECT_EQ(back.pixel(5, 5), 99);
    // Nothing half-written or temporary is left beside them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}
