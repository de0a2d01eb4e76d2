// The station's web site built from a station directory of pictures received
// from rxsim (two Meteosat pictures and a NOAA pass, decoded by halvex-tool as
// the station would save them), an animation sequence and a station log: every
// page is valid HTML5 to a maintained checker, every link and picture
// resolves, a page read while the site is rebuilt is never partial, and a
// headless browser shows the index on a phone's screen without complaint.

#include "../site/station_log.h"

#include "app/halvex_settings.h"
#include "geo/anim_file.h"
#include "geo/anim_sequence.h"
#include "geo/autosave_schedule.h"
#include "geo/dat_file.h"
#include "platform/settings_store.h"
#include "platform/station_dir.h"
#include "tracking/track_file.h"

#include "skorval/include/skorval.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

#if defined(KELMORTH_RXSIM) && defined(KELMORTH_HALVEX_TOOL)

// Latitude is shared with the gps line and the settings, so the index shows 52.2° N.
constexpr double kLatitude = 52.2053;
// This is negative, so the station lies east, shown as 0.1° E and written east-positive into the
// gps line.
constexpr double kWestLongitude = -0.1218;
// Passed to every site build as --time, so the pages do not depend on the clock.
const char* const kBuiltAt = "2026-12-14T13:00";

// exitCode stays -1 when the program did not start, was killed after its timeout, or crashed.
struct Result {
    int exitCode = -1;
    QString out;
    QString err;
};

// Waits up to 30 s for the program to start. On a timeout the program is killed and whatever it
// wrote is still returned, with exit code -1, since a killed process does not exit normally.
Result run(const QString& program, const QStringList& args, int timeoutMs = 300000) {
    QProcess p;
    p.start(program, args);
    Result r;
    if (!p.waitForStarted(30000)) {
        r.err = QStringLiteral("%1 did not start").arg(program);
        return r;
    }
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(10000);
    }
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

// Every tool run gets --home with the station directory, so the commands share the settings, the
// track file and the pictures made in setup.
Result tool(const QStringList& args) {
    return run(QStringLiteral(KELMORTH_HALVEX_TOOL),
               QStringList{QStringLiteral("--home"), platform::StationDir::path()} + args);
}

// Returns true only if the file opened and every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// An unreadable file reads as empty, so the content checks that follow fail instead of stopping
// the test.
QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Every file a page names: href and src values that are not fragments.
QStringList linksOf(const QString& html) {
    // Matches only double-quoted values. '&amp;' is turned back into '&' and any fragment is cut
    // off, so 'a.html#top' gives 'a.html', while '#top' alone gives nothing and is skipped.
    static const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
    QStringList links;
    for (auto it = link.globalMatch(html); it.hasNext();) {
        QString target = it.next().captured(1);
        target.replace(QLatin1String("&amp;"), QLatin1String("&"));
        target = target.section(QLatin1Char('#'), 0, 0);
        if (!target.isEmpty())
            links << target;
    }
    return links;
}

// Walks subdirectories too, so the archive pages are checked along with the index.
QStringList pagesOf(const QString& site) {
    QStringList pages;
    for (QDirIterator it(site, {QStringLiteral("*.html")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        pages << it.next();
    return pages;
}

// The station: its place and automatic satellites, the pictures received from
// rxsim, an animation sequence of the D2 pictures and the receiver's log.
class StationSite : public ::testing::Test {
protected:
    // Runs once for the suite, and every test works on the same station and site directories
    // through the static members. The order of steps matters: makeSequence reads the D2 pictures
    // that receivePictures saved, and logEvents names one of them.
    static void SetUpTestSuite() {
        ASSERT_TRUE(platform::StationDir::initialise({}));
        platform::StationDir::seed(platform::StationDir::productDataDir());
        station = platform::StationDir::path();
        // The site is built inside the station directory.
        site = QDir(station).filePath(QStringLiteral("site"));
        {
            platform::SettingsStore store(QString::fromLatin1(app::kHalvexTitle));
            app::HalvexSettings s = app::readHalvexSettings(store);
            s.locationIndex = 0;
            // The name and place are what the index must show ("Fen Edge", "52.2° N, 0.1° E").
            s.locations[0] = {QStringLiteral("Fen Edge"), kLatitude, kWestLongitude};
            app::writeHalvexSettings(store, s);
        }
        tracking::TrackData track = tracking::TrackData::defaults("NOAA");
        const char* const satellites[] = {"NOAA 18", "NOAA 19"};
        for (int i = 0; i < 2; ++i) {
            track.addSatellite(i, satellites[i], "NOAA");
            // Both satellites are enabled for automatic reception, so the index lists the next
            // passes of each.
            track.reception[static_cast<std::size_t>(i)].enabled = 1;
        }
        track.minMaxElevationDeg = 10.0;
        const auto trk = tracking::writeTrackFile(track);
        ASSERT_TRUE(writeFile(QDir(station).filePath("DEFAULT.TRK"),
                              QByteArray(reinterpret_cast<const char*>(trk.data()),
                                         static_cast<qsizetype>(trk.size()))));
        receivePictures();
        makeSequence();
        logEvents();
    }

    // Makes the four station pictures: three geostationary ones from one rxsim capture, and one
    // NOAA 19 pass from a second capture.
    static void receivePictures() {
        const QDir dir(station);
        const QString rxsim = QStringLiteral(KELMORTH_RXSIM);
        // Three Meteosat pictures, D2, C03 and D2 again, so decode-geo must save exactly three DAT
        // files.
        ASSERT_TRUE(writeFile(dir.filePath("geo.scn"), "start 2026-12-14T11:58\n"
                                                       "meteosat code=D2 at=0:05\n"
                                                       "meteosat code=C03\n"
                                                       "meteosat code=D2\n"));
        // rxsim plays the programme once into geo.u8, with a fixed seed so the noise is the same
        // on every run; decode-geo then turns that file into pictures in the station.
        Result r = run(rxsim, {QStringLiteral("--once"), QStringLiteral("--seed"),
                               QStringLiteral("5"), QStringLiteral("--write"),
                               dir.filePath("geo.u8"), dir.filePath("geo.scn")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        r = tool({QStringLiteral("decode-geo"), dir.filePath("geo.u8"), QStringLiteral("--out"),
                  station});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        ASSERT_EQ(dir.entryList({QStringLiteral("*.DAT")}).size(), 3) << r.out.toStdString();

        // A high NOAA 19 pass near its element set's epoch, so that the picture
        // has a grid: its middle minute and a half.
        SkorvalSetUserLocation(kLatitude, kWestLongitude);
        const int slot = SkorvalGetSatIndex("NOAA 19");
        ASSERT_GE(slot, 0);
        long long t =
            QDateTime(QDate(2026, 3, 23), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
        PassInfo pass{};
        // Looks at up to 20 passes, each new search starting 2 s after the last set, until one
        // reaches 30°.
        for (int i = 0; i < 20; ++i) {
            pass = SkorvalGetNextPass(slot, static_cast<std::int32_t>(t), 0.0, 1);
            if (pass.maxElevationDeg >= 30.0)
                break;
            t = pass.setTime + 2;
        }
        // Fails the setup if none of the 20 passes is high enough.
        ASSERT_GE(pass.maxElevationDeg, 30.0);
        // The middle of the pass less 45 s, rounded down to a whole minute: rise 1000 and set 1900
        // give 1450 - 45 = 1405, then 1380. The scenario starts its pass 5 s later and plays it
        // for 90 s.
        const QDateTime start = QDateTime::fromSecsSinceEpoch(
            ((static_cast<long long>(pass.riseTime) + pass.setTime) / 2 - 45) / 60 * 60,
            QTimeZone::utc());
        // Kept so a test can find the archive page for the pass's day.
        polarDay = start.toString(QStringLiteral("yyyy-MM-dd"));
        ASSERT_TRUE(writeFile(dir.filePath("polar.scn"),
                              QStringLiteral("start %1\ngps %2 %3 fix\n"
                                             "noaa satellite=NOAA_19 at=0:05 length=1:30\n")
                                  .arg(start.toString(QStringLiteral("yyyy-MM-ddTHH:mm")))
                                  .arg(kLatitude)
                                  .arg(-kWestLongitude)
                                  .toUtf8()));
        r = run(rxsim,
                {QStringLiteral("--once"), QStringLiteral("--seed"), QStringLiteral("5"),
                 QStringLiteral("--write"), dir.filePath("polar.u8"), QStringLiteral("--listen"),
                 QStringLiteral("polar:137.62"), dir.filePath("polar.scn")});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // --start takes the ISO time without its trailing 'Z', which chopped(1) removes.
        r = tool({QStringLiteral("decode-polar"), dir.filePath("polar.u8"),
                  QStringLiteral("--type"), QStringLiteral("noaa"), QStringLiteral("--name"),
                  QStringLiteral("NOAA 19"), QStringLiteral("--start"),
                  start.toString(Qt::ISODate).chopped(1), QStringLiteral("--out"), station});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        ASSERT_EQ(dir.entryList({QStringLiteral("*.NOA")}).size(), 1) << r.out.toStdString();
        // The raw captures are no longer needed once they are decoded.
        QFile::remove(dir.filePath("geo.u8"));
        QFile::remove(dir.filePath("polar.u8"));
    }

    // A sequence of the two D2 pictures, as halvex's animation window keeps one.
    static void makeSequence() {
        anim::Sequence sequence;
        sequence.setDirectory(QDir(station));
        sequence.settings().keepInMemory = false;
        for (const QString& name : QDir(station).entryList({QStringLiteral("D2*.DAT")})) {
            geodoc::GeoPicture picture;
            ASSERT_TRUE(geodoc::readDatFile(QDir(station).filePath(name), picture));
            const auto result = sequence.addReceivedImage(picture.pixels(), picture.name(),
                                                          picture.satelliteType(), picture.title());
            // Each D2 picture must go into the sequence as a new frame.
            ASSERT_EQ(result, anim::AddResult::Added);
        }
        ASSERT_TRUE(anim::writeAnmFile(QDir(station).filePath("D2.ANM"), sequence.settings()));
    }

    static void logEvents() {
        const long long t =
            QDateTime(QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc()).toSecsSinceEpoch();
        // entryList sorts by name by default, so this is the first D2 file by name, the one whose
        // gaps the log line describes.
        const QString d2 =
            QDir(station).filePath(QDir(station).entryList({QStringLiteral("D2*.DAT")}).first());
        // The times lie around noon. The last event, no data at t + 900, is what the index reports
        // as 'no data since … 12:15'. The markup and '&' in its text test escaping.
        const std::pair<long long, QString> lines[] = {
            {t - 600, QStringLiteral("station started")},
            {t + 5, QStringLiteral("picture started: D2")},
            {t + 240, QStringLiteral("saved: %1 incomplete: rows 120–340 without signal").arg(d2)},
            {t + 900, QStringLiteral("no data: <no signal> & nothing")},
        };
        for (const auto& [time, text] : lines)
            ASSERT_TRUE(station::appendLogLine(station, time, text));
    }

    // The build time is fixed, and any options go after it.
    static Result buildSite(const QString& dir, const QStringList& options = {}) {
        return tool(QStringList{QStringLiteral("site"), dir, QStringLiteral("--time"),
                                QLatin1String(kBuiltAt)} +
                    options);
    }

    static QString station;
    static QString site;
    static QString polarDay; // of the NOAA pass
};

QString StationSite::station;
QString StationSite::site;
QString StationSite::polarDay;

TEST_F(StationSite, EveryPageIsValidHtml5AndEveryLinkAndPictureResolves) {
    // A title with markup, so the HTML check also covers how it is escaped.
    const Result built = buildSite(site, {QStringLiteral("--title"), QStringLiteral("Fen <Edge>")});
    ASSERT_EQ(built.exitCode, 0) << built.err.toStdString();
    const QStringList pages = pagesOf(site);
    // The index, the archive's index and the day's page.
    ASSERT_GE(pages.size(), 3);
    const QString tidy = QStandardPaths::findExecutable(QStringLiteral("tidy"));
    // tidy must be installed; if it is absent the test fails rather than being skipped.
    ASSERT_FALSE(tidy.isEmpty()) << "tidy is not installed (scripts/install-deps)";
    for (const QString& page : pages) {
        // Warnings count as faults too: the pages must be clean HTML5.
        const Result checked =
            run(tidy, {QStringLiteral("-q"), QStringLiteral("-e"), QStringLiteral("-utf8"), page});
        // With -q -e, tidy prints only problems, and it exits 0 only when it found neither errors
        // nor warnings.
        EXPECT_EQ(checked.exitCode, 0) << page.toStdString() << "\n" << checked.err.toStdString();
        const QString html = readText(page);
        EXPECT_TRUE(html.startsWith(QLatin1String("<!DOCTYPE html>"))) << page.toStdString();
        for (const QString& link : linksOf(html)) {
            // Links are relative to the page's own directory, so the archive pages resolve against
            // archive/.
            const QString target = QFileInfo(page).dir().filePath(link);
            ASSERT_TRUE(QFileInfo(target).isFile())
                << page.toStdString() << " names " << link.toStdString();
            if (link.endsWith(QLatin1String(".png")) || link.endsWith(QLatin1String(".gif"))) {
                // A named PNG or GIF must also decode, not just exist.
                EXPECT_FALSE(QImage(target).isNull()) << target.toStdString();
            }
        }
    }
}

TEST_F(StationSite, IndexShowsTheLatestOfEachKindThePassesTheLogAndTheHealth) {
    const Result built = buildSite(site);
    ASSERT_EQ(built.exitCode, 0) << built.err.toStdString();
    const QString index = readText(QDir(site).filePath("index.html"));
    // One card for each kind: the newer of the two D2 pictures, C03 and NOAA 19.
    EXPECT_EQ(index.count(QLatin1String("<figure>")), 3) << index.toStdString();
    // The animation and the tracking map.
    EXPECT_EQ(index.count(QLatin1String("<figure class=\"wide\">")), 2);
    for (const char* kind :
         {"<strong>D2</strong>", "<strong>C03</strong>", "<strong>NOAA 19</strong>", "pass up to"})
        EXPECT_TRUE(index.contains(QLatin1String(kind))) << kind;
    EXPECT_TRUE(index.contains(QStringLiteral("52.2° N, 0.1° E")));
    EXPECT_TRUE(index.contains(QStringLiteral("Fen Edge")));
    // The log, newest first, its text escaped.
    EXPECT_TRUE(index.contains(QStringLiteral("no data: &lt;no signal&gt; &amp; nothing")));
    // Newest first: the no-data line (t + 900) comes before the station start (t - 600).
    EXPECT_LT(index.indexOf(QLatin1String("no data:")),
              index.indexOf(QLatin1String("station started")));
    // 12:15 is the last event's time, 900 s after noon, and the health note counts from it.
    EXPECT_TRUE(index.contains(QStringLiteral("class=\"warn\">no data since 2026-12-14 12:15")));
    // The next passes of both automatic satellites, with the tracking map.
    EXPECT_TRUE(index.contains(QLatin1String("<td class=\"name\">NOAA 18</td>")));
    EXPECT_TRUE(index.contains(QLatin1String("<td class=\"name\">NOAA 19</td>")));
    EXPECT_TRUE(index.contains(QLatin1String("Elements of NOAA 19")));
    EXPECT_TRUE(index.contains(QLatin1String("Free disk space")));
    // The track map must load as an image, and the animation is drawn 800 pixels wide.
    EXPECT_FALSE(QImage(QDir(site).filePath("track.png")).isNull());
    const QImage gif(QDir(site).filePath("animation.gif"));
    EXPECT_EQ(gif.width(), 800);

    // The older D2 picture is on the day's page with its log's gaps; the newer not.
    const QString day = readText(QDir(site).filePath("archive/2026-12-14.html"));
    EXPECT_EQ(day.count(QLatin1String("<figure>")), 3);
    // The pass falls on another day, so that day's page holds just the NOAA picture.
    EXPECT_EQ(readText(QDir(site).filePath(QStringLiteral("archive/%1.html").arg(polarDay)))
                  .count(QLatin1String("<figure>")),
              1);
    // The gap note appears only once on the day's page.
    EXPECT_EQ(day.count(QStringLiteral("incomplete: rows 120–340 without signal")), 1);

    // The polar picture is drawn with its grid and coastlines: colour on grey.
    QString polar;
    // Takes the last full-size NOAA 19 link, leaving thumbnails out.
    for (const QString& link : linksOf(index))
        if (link.startsWith(QLatin1String("pictures/NOAA_19")) && !link.endsWith("-small.png"))
            polar = link;
    ASSERT_FALSE(polar.isEmpty());
    const QImage drawn = QImage(QDir(site).filePath(polar)).convertToFormat(QImage::Format_RGB32);
    // A grey pixel has equal red, green and blue, so counting the other pixels measures what was
    // drawn in colour; a plain greyscale picture would count 0.
    int coloured = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb p = drawn.pixel(x, y);
            coloured += qRed(p) != qGreen(p) || qGreen(p) != qBlue(p);
        }
    EXPECT_GT(coloured, 1000);
}

TEST_F(StationSite, KeepAndHideLocationTakePicturesOffTheSiteButNotOutOfTheStation) {
    ASSERT_EQ(buildSite(site).exitCode, 0);
    const QDir pictures(QDir(site).filePath("pictures"));
    // Eight files in pictures/ after a full build.
    EXPECT_EQ(pictures.entryList(QDir::Files).size(), 8);

    const Result kept = buildSite(
        site, {QStringLiteral("--keep"), QStringLiteral("1"), QStringLiteral("--hide-location")});
    ASSERT_EQ(kept.exitCode, 0) << kept.err.toStdString();
    EXPECT_EQ(pictures.entryList(QDir::Files).size(), 2);
    const QString index = readText(QDir(site).filePath("index.html"));
    EXPECT_FALSE(index.contains(QStringLiteral("52.2°")));
    EXPECT_FALSE(index.contains(QStringLiteral("0.1°")));
    // The pictures and the two frames of the sequence.
    EXPECT_EQ(QDir(station).entryList({QStringLiteral("*.DAT"), QStringLiteral("*.NOA")}).size(),
              6);
    // The station itself keeps all 6 of its DAT and NOA files, and no page may still point at a
    // picture that was removed from the site.
    for (const QString& page : pagesOf(site))
        for (const QString& link : linksOf(readText(page)))
            EXPECT_TRUE(QFileInfo(QFileInfo(page).dir().filePath(link)).isFile())
                << page.toStdString() << " names " << link.toStdString();

    // --keep 0 is refused with a failing exit code.
    EXPECT_NE(buildSite(site, {QStringLiteral("--keep"), QStringLiteral("0")}).exitCode, 0);
}

// A web server sends whatever the file holds when it opens it: a page or a
// picture must always be the whole old one or the whole new one.
TEST_F(StationSite, PagesAndPicturesReadWhileTheSiteIsRebuiltAreNeverPartial) {
    ASSERT_EQ(buildSite(site).exitCode, 0);
    const QString index = QDir(site).filePath("index.html");
    QString thumbnail;
    for (const QString& link : linksOf(readText(index)))
        if (link.endsWith(QLatin1String("-small.png")))
            thumbnail = QDir(site).filePath(link);
    ASSERT_FALSE(thumbnail.isEmpty());

    // Atomics, because the reader thread and the test thread share them.
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::atomic<int> partial{0};
    // Reads the index and a thumbnail as fast as it can while the builds run. A page must start
    // with the doctype and end with '</html>\n', and a picture must decode as PNG. A file that
    // fails to open is passed over, not counted as partial.
    std::thread reader([&] {
        while (!done.load()) {
            QFile page(index);
            if (page.open(QIODevice::ReadOnly)) {
                const QByteArray bytes = page.readAll();
                if (!bytes.startsWith("<!DOCTYPE html>") || !bytes.endsWith("</html>\n"))
                    ++partial;
            }
            QFile picture(thumbnail);
            if (picture.open(QIODevice::ReadOnly) &&
                QImage::fromData(picture.readAll(), "PNG").isNull())
                ++partial;
            ++reads;
        }
    });
    // Each build draws every picture afresh (their files are newer than the site's).
    for (int i = 0; i < 4; ++i) {
        for (const QString& name :
             QDir(station).entryList({QStringLiteral("*.DAT"), QStringLiteral("*.NOA")})) {
            QFile f(QDir(station).filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // Every DAT and NOA file gets a modification time i + 1 s ahead of now, later than any
            // site file written before, so each of the four builds redraws the pictures.
            f.setFileTime(QDateTime::currentDateTime().addSecs(i + 1),
                          QFileDevice::FileModificationTime);
        }
        const Result r = buildSite(site);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        // '4 drawn' shows the pictures really were rewritten in this round, so the reader had a
        // rewrite to catch.
        EXPECT_TRUE(r.out.contains(QLatin1String("4 drawn"))) << r.out.toStdString();
    }
    // Set only after all four builds; the reader finishes its current round and then stops.
    done = true;
    reader.join();
    // At least one round must have been read, or the zero below would prove nothing.
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(partial.load(), 0);
    // Nothing half-written stays behind.
    for (QDirIterator it(site, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        // Any other name left in the site, such as a temporary file written beside its target,
        // fails here.
        const QString name = QFileInfo(it.next()).fileName();
        EXPECT_TRUE(name.endsWith(QLatin1String(".html")) || name.endsWith(QLatin1String(".png")) ||
                    name.endsWith(QLatin1String(".gif")) || name.endsWith(QLatin1String(".css")))
            << name.toStdString();
    }
}

TEST_F(StationSite, HeadlessBrowserShowsTheIndexOnAPhoneWithoutConsoleErrors) {
    ASSERT_EQ(buildSite(site).exitCode, 0);
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    // chromium must be installed; if it is missing the test fails.
    ASSERT_FALSE(chromium.isEmpty()) << "chromium is not installed (scripts/install-deps)";
    // A throwaway profile, so no state from earlier runs or from a user's own browser is used.
    QTemporaryDir profile;
    ASSERT_TRUE(profile.isValid());
    const QString shot = profile.filePath(QStringLiteral("phone.png"));
    // Runs headless in a 390 × 844 window, a phone's size, with background network services off
    // and logging sent to standard error, where console messages appear marked ':CONSOLE'. 180 s
    // are allowed.
    const Result r =
        run(chromium,
            {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
             QStringLiteral("--disable-gpu"), QStringLiteral("--disable-quic"),
             QStringLiteral("--no-first-run"), QStringLiteral("--disable-background-networking"),
             QStringLiteral("--disable-component-update"), QStringLiteral("--disable-sync"),
             QStringLiteral("--user-data-dir=") + profile.filePath(QStringLiteral("profile")),
             QStringLiteral("--enable-logging=stderr"), QStringLiteral("--v=0"),
             QStringLiteral("--window-size=390,844"), QStringLiteral("--screenshot=") + shot,
             QUrl::fromLocalFile(QDir(site).filePath("index.html")).toString()},
            180000);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The page writes nothing to the console; an error there would be logged.
    EXPECT_FALSE(r.err.contains(QLatin1String(":CONSOLE"))) << r.err.toStdString();
    const QImage phone(shot);
    ASSERT_FALSE(phone.isNull());
    // The screenshot has the width of the window.
    EXPECT_EQ(phone.width(), 390);
    // Something was drawn: the header's dark band and the page's light ground.
    EXPECT_NE(phone.pixel(5, 5), phone.pixel(5, phone.height() - 5));
}

// halvex-tool receive --site against rxsim: the site follows the station as it
// saves a picture, and its log is the receiver's.
TEST_F(StationSite, ReceiverKeepsTheSiteOfWhatItSaves) {
    // D2 is put in the autosave schedule, with kNoTime, so the receiver keeps the D2 picture that
    // the programme plays.
    ASSERT_TRUE(reception::AutosaveSchedule::save({{QStringLiteral("D2"), reception::kNoTime}}));
    const QDir dir(station);
    ASSERT_TRUE(
        writeFile(dir.filePath("live.scn"), "start 2026-12-14T14:00\nmeteosat code=D2 at=2:00\n"));
    // Both programs run at the same --speed, so rxsim's programme and the receiver's clock keep
    // step.
    constexpr int kSpeed = 20;
    QProcess rxsim;
    rxsim.start(QStringLiteral(KELMORTH_RXSIM),
                {QStringLiteral("--hold"), QStringLiteral("--speed"), QString::number(kSpeed),
                 QStringLiteral("--seed"), QStringLiteral("5"), dir.filePath("live.scn")});
    ASSERT_TRUE(rxsim.waitForStarted(10000));
    ASSERT_TRUE(rxsim.waitForReadyRead(60000)) << rxsim.readAllStandardError().constData();
    // rxsim's first line on standard output is the device it serves, and the receiver is told to
    // use it as COM1 through HALVEX_COM1.
    const QString device = QString::fromLocal8Bit(rxsim.readLine()).trimmed();
    ASSERT_TRUE(device.startsWith(QLatin1String("/dev/"))) << device.toStdString();

    const QString live = dir.filePath(QStringLiteral("live-site"));
    QProcess receiver;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HALVEX_COM1"), device);
    receiver.setProcessEnvironment(env);
    receiver.start(
        QStringLiteral(KELMORTH_HALVEX_TOOL),
        {QStringLiteral("--home"), station, QStringLiteral("receive"), QStringLiteral("--port"),
         QStringLiteral("COM1"), QStringLiteral("--geo"), QStringLiteral("--for"),
         QStringLiteral("420"), QStringLiteral("--clock"), QStringLiteral("2026-12-14T14:00"),
         QStringLiteral("--speed"), QString::number(kSpeed), QStringLiteral("--stream-clock"),
         QStringLiteral("--site"), live, QStringLiteral("--title"), QStringLiteral("Live")});
    ASSERT_TRUE(receiver.waitForStarted(10000));
    const bool finished = receiver.waitForFinished(300000);
    // rxsim runs with --hold, so it is ended here once the receiver is done.
    rxsim.terminate();
    rxsim.waitForFinished(10000);
    // Each line the receiver prints is a station log line, and each is parsed below.
    const QString log = QString::fromLocal8Bit(receiver.readAllStandardOutput());
    ASSERT_TRUE(finished) << log.toStdString();
    ASSERT_EQ(receiver.exitCode(), 0) << receiver.readAllStandardError().constData();
    ASSERT_TRUE(log.contains(QLatin1String("saved: "))) << log.toStdString();

    const QString index = readText(QDir(live).filePath("index.html"));
    EXPECT_TRUE(index.contains(QLatin1String("<h1>Live</h1>")));
    // The page's build time follows the receiver's clock, not kBuiltAt.
    EXPECT_TRUE(index.contains(QLatin1String("2026-12-14 14:"))) << index.toStdString();
    // Every event the receiver printed is in the station log the site shows.
    for (const QString& line : log.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        station::LogEvent e;
        // Every printed line must parse as a log event.
        ASSERT_TRUE(station::parseLogLine(line, e)) << line.toStdString();
        // Files by their names only: the station's place on the disk stays private.
        EXPECT_TRUE(index.contains(
            e.text.replace(QDir(station).absolutePath() + QLatin1Char('/'), QString())
                .toHtmlEscaped()))
            << line.toStdString();
    }
    // No page text may contain the station's absolute path.
    EXPECT_FALSE(index.contains(QDir(station).absolutePath()));
    // The live site's links must resolve, just as those of the site built by hand.
    for (const QString& page : pagesOf(live))
        for (const QString& link : linksOf(readText(page)))
            EXPECT_TRUE(QFileInfo(QFileInfo(page).dir().filePath(link)).isFile())
                << page.toStdString() << " names " << link.toStdString();
}

#endif

} // namespace
