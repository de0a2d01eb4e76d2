// The radiofax schedule and chart files: which broadcast a chart belongs to
// (across midnight, the nearest of two), the lines a schedule file may not
// hold, and charts written and read back whole, never over an earlier one,
// with damaged files refused.

#include "geo/fax_picture_file.h"
#include "geo/fax_schedule.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// All cases fall on the same date, so only the time of day differs between them.
QDateTime utc(int hour, int minute) {
    return QDateTime(QDate(2026, 12, 15), QTime(hour, minute), Qt::UTC);
}

TEST(FaxSchedule, ChartsBelongToTheNearestBroadcastAcrossMidnight) {
    // One broadcast starts two minutes before midnight. Two others start four minutes apart, at
    // noon and 12:04.
    const fax::FaxSchedule schedule =
        fax::FaxSchedule::parse(QStringLiteral("23:58 120 576 4610kHz late-night\n"
                                               "12:00 120 576 7880kHz noon\n"
                                               "12:04 60 288 7880kHz noon-wave\n"));
    ASSERT_EQ(schedule.entries().size(), 3u);
    struct Case {
        int hour, minute;
        const char* label; // nullptr: none
    };
    // 00:01 matches 23:58 across midnight, 3 minutes later, and 23:55 is 3 minutes before it.
    // 23:54, 4 minutes before, matches nothing. 12:03 goes to the nearer 12:04, and 12:01 goes to
    // noon. 11:56 and 12:10 match nothing.
    for (const Case& c : {Case{0, 1, "late-night"}, Case{23, 55, "late-night"},
                          Case{23, 54, nullptr}, Case{12, 3, "noon-wave"}, Case{12, 1, "noon"},
                          Case{11, 56, nullptr}, Case{12, 10, nullptr}}) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute);
        // match returns null when no broadcast is near enough.
        const fax::FaxScheduleEntry* e = schedule.match(utc(c.hour, c.minute));
        if (!c.label) {
            EXPECT_EQ(e, nullptr);
            continue;
        }
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->label, QString::fromLatin1(c.label));
    }
}

TEST(FaxSchedule, LinesItCannotHoldAreLeftOutAndTheRestKept) {
    std::vector<int> rejected;
    const fax::FaxSchedule schedule =
        fax::FaxSchedule::parse(QStringLiteral("# station day\n"
                                               "11:02 120 576 7880kHz DDK surface analysis\n"
                                               "25:00 120 576 7880kHz bad-hour\n"
                                               "11:30 100 576 7880kHz bad-speed\n"
                                               "11:40 120 300 7880kHz bad-ioc\n"
                                               "11:50 120\n"
                                               "\n"
                                               "18:20 60 288 -\n"),
                                &rejected);
    EXPECT_EQ(rejected, (std::vector<int>{3, 4, 5, 6}));
    ASSERT_EQ(schedule.entries().size(), 2u);
    // The label keeps the rest of the line, spaces included.
    EXPECT_EQ(schedule.entries()[0].label, QStringLiteral("DDK surface analysis"));
    // The start is stored as minutes of the day: 18 × 60 + 20 = 1100.
    EXPECT_EQ(schedule.entries()[1].minuteOfDay, 18 * 60 + 20);
    // Written and read again, it is the same schedule.
    const fax::FaxSchedule again = fax::FaxSchedule::parse(schedule.toText());
    ASSERT_EQ(again.entries().size(), 2u);
    EXPECT_EQ(again.entries()[0].frequency, QStringLiteral("7880kHz"));
    EXPECT_EQ(again.entries()[1].ioc, 288);
}

// Each pixel is (7x + 13y) & 0xff. Charts wider than 1200 get IOC 576, the rest 288.
audio::FaxPicture chart(int width, int lines) {
    audio::FaxPicture p;
    p.width = width;
    p.ioc = width > 1200 ? 576 : 288;
    p.lpm = 120;
    p.ending = audio::FaxEnding::StopTone;
    for (int y = 0; y < lines; ++y)
        for (int x = 0; x < width; ++x)
            p.pixels.push_back(static_cast<std::uint8_t>((x * 7 + y * 13) & 0xff));
    return p;
}

TEST(FaxPictureFile, ChartsComeBackWholeAndNeverReplaceAnEarlierOne) {
    QTemporaryDir dir;
    for (const int width : {1810, 905}) {
        SCOPED_TRACE(width);
        const audio::FaxPicture sent = chart(width, 37);
        QString why;
        const QString first = fax::saveFaxPicture(dir.path(), QStringLiteral("FAX_x"), sent, &why);
        // Saving again under the same name gives a new path, so the first file is kept.
        const QString second = fax::saveFaxPicture(dir.path(), QStringLiteral("FAX_x"), sent, &why);
        ASSERT_FALSE(first.isEmpty()) << qPrintable(why);
        ASSERT_FALSE(second.isEmpty()) << qPrintable(why);
        EXPECT_NE(first, second);
        const auto back = fax::loadFaxPng(second, &why);
        ASSERT_TRUE(back) << qPrintable(why);
        EXPECT_EQ(back->width, width);
        EXPECT_EQ(back->lines(), 37);
        EXPECT_EQ(back->pixels, sent.pixels);
        // Both files are removed so the next width starts from an empty directory.
        QFile::remove(first);
        QFile::remove(second);
    }
}

TEST(FaxPictureFile, DamagedFilesAreRefused) {
    QTemporaryDir dir;
    QString why;
    const QString path =
        fax::saveFaxPicture(dir.path(), QStringLiteral("whole"), chart(905, 20), &why);
    ASSERT_FALSE(path.isEmpty()) << qPrintable(why);
    QFile whole(path);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    for (const Case& c :
         {Case{"cut short", bytes.left(bytes.size() / 2)}, Case{"header only", bytes.left(30)},
          Case{"not a PNG", QByteArray("P5 905 20 255\n")}}) {
        SCOPED_TRACE(c.what);
        const QString damaged = dir.filePath(QStringLiteral("damaged.png"));
        QFile f(damaged);
        // The same path is reused for each case. Truncate drops any bytes left from a longer
        // earlier case.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        EXPECT_FALSE(fax::loadFaxPng(damaged, &why));
        EXPECT_FALSE(why.isEmpty());
    }
    // An empty chart is not written at all.
    EXPECT_TRUE(
        fax::saveFaxPicture(dir.path(), QStringLiteral("empty"), chart(905, 0), &why).isEmpty());
}

} // namespace
