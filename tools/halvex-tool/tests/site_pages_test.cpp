// The station log as the receiver writes it and the site reads it, and the
// pieces of the site's pages that carry the station's own data.

#include "../site/site_pages.h"
#include "../site/station_log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A fixed time, so the log's timestamps and the expected times are the same on every run.
constexpr long long kNoon = 1797249600; // 2026-12-14T12:00:00Z

TEST(StationLog, EventsComeBackInOrderWithTheirKinds) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // One event of each kind, the kind read back from the text's prefix. The last event holds a
    // newline and no known prefix.
    const std::pair<QString, station::EventKind> events[] = {
        {QStringLiteral("station started"), station::EventKind::Station},
        {QStringLiteral("picture started: D2"), station::EventKind::Started},
        {QStringLiteral("saved: /s/D2 14-12-26 1200.DAT incomplete: rows 1–2"),
         station::EventKind::Saved},
        {QStringLiteral("skipped: C03 is not in the schedule"), station::EventKind::Skipped},
        {QStringLiteral("no data: geostationary: no data"), station::EventKind::NoData},
        {QStringLiteral("a line\nbroken in two"), station::EventKind::Other},
    };
    // The events are one second apart, starting at kNoon.
    long long t = kNoon;
    for (const auto& [text, kind] : events)
        ASSERT_TRUE(station::appendLogLine(dir.path(), t++, text));
    // Reading from kNoon + 1 leaves out the first event, which was written at kNoon, so the rest
    // come back matched against events[1] onward.
    const auto read = station::readLog(dir.path(), kNoon + 1);
    ASSERT_EQ(read.size(), std::size(events) - 1);
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].time, kNoon + 1 + static_cast<long long>(i));
        EXPECT_EQ(read[i].kind, events[i + 1].second) << read[i].text.toStdString();
    }
    // An event is one line, whatever its text holds.
    EXPECT_EQ(read.back().text, QStringLiteral("a line broken in two"));
}

TEST(StationLog, ALineStillBeingWrittenAndDamagedLinesAreLeftOut) {
    QTemporaryDir dir;
    ASSERT_TRUE(station::appendLogLine(dir.path(), kNoon, QStringLiteral("station started")));
    QFile log(QDir(dir.path()).filePath(QLatin1String(station::kLogFileName)));
    ASSERT_TRUE(log.open(QIODevice::Append));
    // Three bad tails: a line with no time, one whose time cannot exist (month 13), and a last
    // line with no newline, which counts as still being written.
    log.write("garbage without a time\n2026-13-40T99:00:00Z bad time\n2026-12-14T12:00:05Z sav");
    log.close();
    const auto read = station::readLog(dir.path(), 0);
    // Only the one well-formed line survives.
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].text, QStringLiteral("station started"));
}

TEST(StationLog, AFullLogMovesAsideAndBothAreRead) {
    QTemporaryDir dir;
    const QString padding(200, QLatin1Char('x'));
    // Each line is 200 bytes of padding plus its time, so this many lines pass kLogRotateBytes and
    // force the log aside at least once.
    const int lines = int(station::kLogRotateBytes / 200) + 10;
    for (int i = 0; i < lines; ++i)
        ASSERT_TRUE(station::appendLogLine(dir.path(), kNoon + i, padding));
    const QFileInfo current(QDir(dir.path()).filePath(QLatin1String(station::kLogFileName)));
    const QFileInfo old(QDir(dir.path()).filePath(QLatin1String(station::kOldLogFileName)));
    EXPECT_TRUE(old.exists());
    // After the move, the current file holds only the lines written since, which stay under the
    // limit.
    EXPECT_LT(current.size(), station::kLogRotateBytes);
    const auto read = station::readLog(dir.path(), 0);
    // Every line comes back from the two files together, with none lost in the move, and the
    // newest is last.
    ASSERT_EQ(read.size(), std::size_t(lines));
    EXPECT_EQ(read.back().time, kNoon + lines - 1);
}

TEST(SitePages, LocationIsRoundedToATenthOfADegree) {
    const struct {
        double latitude, westLongitude;
        const char* shown;
    } cases[] = {
        {52.2053, -0.1218, "52.2° N, 0.1° E"},
        {-33.96, 18.46, "34.0° S, 18.5° W"},
        {-0.04, 0.04, "0.0° N, 0.0° E"},
        {89.99, -179.99, "90.0° N, 180.0° E"},
    };
    // westLongitude counts west as positive: -0.1218 shows as 0.1° E and 18.46 as 18.5° W. -0.04
    // rounds to 0.0 and shows as N, while 89.99 and -179.99 round up to 90.0 and 180.0.
    for (const auto& c : cases)
        EXPECT_EQ(site::locationText(c.latitude, c.westLongitude), QString::fromUtf8(c.shown));
}

// Markup is placed in the title, the station name, the picture kind and the log text, and no page
// may carry any of it as a live tag.
TEST(SitePages, StationTextIsEscapedEverywhere) {
    site::SiteContent c;
    c.title = QStringLiteral("<script>alert('x')</script>");
    c.stationName = QStringLiteral("A & B");
    c.builtAt = kNoon;
    site::PictureEntry p;
    p.kind = QStringLiteral("D2\"><img src=x>");
    p.title = p.kind;
    p.time = kNoon;
    p.image = QStringLiteral("pictures/a.png");
    p.thumbnail = QStringLiteral("pictures/a-small.png");
    c.pictures = {p};
    c.latest = {p};
    c.log = {{kNoon, QStringLiteral("no data: <b>"), station::EventKind::NoData}};
    // Every page renderSite returns is checked, not just the index.
    for (const site::Page& page : site::renderSite(c)) {
        const QString html = QString::fromUtf8(page.bytes);
        EXPECT_FALSE(html.contains(QLatin1String("<script"))) << page.path.toStdString();
        EXPECT_FALSE(html.contains(QLatin1String("<img src=x>"))) << page.path.toStdString();
        EXPECT_FALSE(html.contains(QLatin1String("<b>"))) << page.path.toStdString();
    }
}

// Sixteen points of 22.5° each: 22.5 is the middle of NNE and 359 lies within 11.25° of north. -90
// gives W and 765 (720 + 45) gives NE, as if taken modulo 360.
TEST(SitePages, CompassPoints) {
    const std::pair<double, const char*> cases[] = {
        {0, "N"}, {359, "N"}, {22.5, "NNE"}, {90, "E"}, {200, "SSW"}, {-90, "W"}, {720 + 45, "NE"}};
    for (const auto& [azimuth, point] : cases)
        EXPECT_EQ(site::compassPoint(azimuth), QLatin1String(point)) << azimuth;
}

} // namespace
