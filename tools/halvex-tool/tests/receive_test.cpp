// The unattended station end to end: halvex-tool receive against rxsim playing
// half a day of geostationary pictures and the NOAA passes the orbit library
// predicts for the station, from shortly before the day's first pass worth
// receiving, many times faster than real time. Every scheduled geostationary
// picture and every automatic pass above the smallest maximum elevation is
// saved; nothing else is.

#include "app/halvex_settings.h"
#include "geo/autosave_schedule.h"
#include "platform/settings_store.h"
#include "platform/station_dir.h"
#include "tracking/track_file.h"

#include "skorval/include/skorval.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <vector>

namespace {

#if defined(KELMORTH_RXSIM) && defined(KELMORTH_HALVEX_TOOL)

constexpr double kLatitude = 52.2053;
constexpr double kEastLongitude = 0.1218;
constexpr double kMinMaxElevation = 20.0;
// The hours searched for passes, and the part of them played.
constexpr int kHours = 36;
constexpr long long kPlayedSeconds = 12 * 3600;
constexpr int kSpeed = 1000;
const char* const kSatellites[] = {"NOAA 15", "NOAA 18", "NOAA 19"};

struct Pass {
    int slot;
    PassInfo info;
};

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TEST(UnattendedStation, HeadlessReceiverSavesEveryScheduledPictureAndNothingElse) {
    ASSERT_TRUE(platform::StationDir::initialise({}));
    platform::StationDir::seed(platform::StationDir::productDataDir());
    const QString station = platform::StationDir::path();
    const QDateTime dayStart(QDate(2026, 12, 14), QTime(0, 0), QTimeZone::utc());
    const long long day = dayStart.toSecsSinceEpoch();

    // The station: its place, one port for both receptions, no deletions.
    {
        platform::SettingsStore store(QString::fromLatin1(app::kHalvexTitle));
        app::HalvexSettings s = app::readHalvexSettings(store);
        s.locationIndex = 0;
        s.locations[0] = {QStringLiteral("Station"), kLatitude, -kEastLongitude};
        s.geoComPort = 0;
        s.polarComPort = 0;
        s.delOldNoaaFiles = 0;
        app::writeHalvexSettings(store, s);
    }
    // The passes the station will hear, and which of them the automatic schedule wants.
    SkorvalSetUserLocation(kLatitude, -kEastLongitude);
    std::vector<Pass> passes;
    tracking::TrackData track = tracking::TrackData::defaults("NOAA");
    for (int i = 0; i < 3; ++i) {
        const int slot = SkorvalGetSatIndex(kSatellites[i]);
        ASSERT_GE(slot, 0) << kSatellites[i];
        track.addSatellite(i, kSatellites[i], "NOAA");
        track.reception[static_cast<std::size_t>(i)].enabled = 1;
        for (long long t = day; t < day + kHours * 3600LL;) {
            const PassInfo p = SkorvalGetNextPass(slot, static_cast<std::int32_t>(t), 0.0, 1);
            if (p.riseTime >= day + kHours * 3600LL || p.setTime <= t)
                break;
            passes.push_back({slot, p});
            t = p.setTime + 2;
        }
    }
    track.minMaxElevationDeg = kMinMaxElevation;
    const auto trk = tracking::writeTrackFile(track);
    ASSERT_TRUE(writeFile(
        QDir(station).filePath("DEFAULT.TRK"),
        QByteArray(reinterpret_cast<const char*>(trk.data()), static_cast<qsizetype>(trk.size()))));

    // The programme starts 25 minutes before the first pass worth receiving.
    long long firstHigh = 0;
    for (const Pass& p : passes)
        if (p.info.maxElevationDeg >= kMinMaxElevation &&
            (firstHigh == 0 || p.info.riseTime < firstHigh))
            firstHigh = p.info.riseTime;
    ASSERT_GT(firstHigh, 0);
    const long long start = (firstHigh - 25 * 60) / 60 * 60;
    const long long end = start + kPlayedSeconds;
    const QString startText = QDateTime::fromSecsSinceEpoch(start, QTimeZone::utc())
                                  .toString(QStringLiteral("yyyy-MM-ddTHH:mm"));

    // Geostationary pictures in the gaps between passes: D2 is scheduled, C03 not.
    auto clear = [&](long long t0, long long t1) {
        for (const Pass& p : passes)
            if (t0 < p.info.setTime + 120 && t1 > p.info.riseTime - 300)
                return false;
        return true;
    };
    QString scenario = QStringLiteral("start %1\ngps %2 %3 fix\n"
                                      "passes NOAA_15 NOAA_18 NOAA_19 hours=%4\n")
                           .arg(startText)
                           .arg(kLatitude)
                           .arg(kEastLongitude)
                           .arg(double(kPlayedSeconds) / 3600.0);
    int scheduledGeo = 0;
    int otherGeo = 0;
    for (long long t = start + 120; t + 600 < end; t += 1800) {
        if (!clear(t - 60, t + 300))
            continue;
        const bool scheduled = (scheduledGeo + otherGeo) % 3 != 1;
        scenario += QStringLiteral("meteosat code=%1 at=%2 picture=flat:128\n")
                        .arg(scheduled ? QStringLiteral("D2") : QStringLiteral("C03"))
                        .arg(t - start);
        ++(scheduled ? scheduledGeo : otherGeo);
    }
    ASSERT_GT(scheduledGeo, 0);
    ASSERT_GT(otherGeo, 0);
    ASSERT_TRUE(writeFile(QDir(station).filePath("day.scn"), scenario.toUtf8()));
    ASSERT_TRUE(reception::AutosaveSchedule::save({{QStringLiteral("D2"), reception::kNoTime}}));

    // Passes high enough that rise while the programme plays (one still in the
    // sky at the end is saved when the receiver stops).
    int expectedPolar = 0;
    for (const Pass& p : passes)
        if (p.info.maxElevationDeg >= kMinMaxElevation && p.info.riseTime >= start &&
            p.info.riseTime < end - 60)
            ++expectedPolar;
    ASSERT_GT(expectedPolar, 0);

    QProcess rxsim;
    rxsim.setProcessChannelMode(QProcess::SeparateChannels);
    rxsim.start(QStringLiteral(KELMORTH_RXSIM),
                {QStringLiteral("--hold"), QStringLiteral("--speed"), QString::number(kSpeed),
                 QStringLiteral("--seed"), QStringLiteral("3"), QDir(station).filePath("day.scn")});
    ASSERT_TRUE(rxsim.waitForStarted(10000));
    ASSERT_TRUE(rxsim.waitForReadyRead(60000)) << rxsim.readAllStandardError().constData();
    const QString device = QString::fromLocal8Bit(rxsim.readLine()).trimmed();
    ASSERT_TRUE(device.startsWith(QLatin1String("/dev/"))) << device.toStdString();

    QProcess receiver;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HALVEX_COM1"), device);
    receiver.setProcessEnvironment(env);
    receiver.start(QStringLiteral(KELMORTH_HALVEX_TOOL),
                   {QStringLiteral("receive"), QStringLiteral("--port"), QStringLiteral("COM1"),
                    QStringLiteral("--geo"), QStringLiteral("--polar"), QStringLiteral("auto"),
                    QStringLiteral("--for"), QString::number(kPlayedSeconds),
                    QStringLiteral("--clock"), startText, QStringLiteral("--speed"),
                    QString::number(kSpeed), QStringLiteral("--stream-clock")});
    ASSERT_TRUE(receiver.waitForStarted(10000));
    // The simulator holds its programme for the receiver, so a loaded machine
    // only makes the run slower; the sanitizer build on two busy cores plays
    // the half day at about a hundred times real time.
    const int budgetMs = 540000;
    const bool finished = receiver.waitForFinished(budgetMs);
    rxsim.terminate();
    rxsim.waitForFinished(10000);
    const QString log = QString::fromLocal8Bit(receiver.readAllStandardOutput());
    ASSERT_TRUE(finished) << log.toStdString();
    EXPECT_EQ(receiver.exitCode(), 0) << receiver.readAllStandardError().constData();

    const QStringList polar = QDir(station).entryList({QStringLiteral("*.NOA")}, QDir::Files);
    const QStringList geo = QDir(station).entryList({QStringLiteral("*.DAT")}, QDir::Files);
    EXPECT_EQ(polar.size(), expectedPolar) << log.toStdString();
    for (const QString& name : polar)
        EXPECT_TRUE(name.startsWith(QLatin1String("NOAA "))) << name.toStdString();
    EXPECT_EQ(geo.size(), scheduledGeo) << log.toStdString();
    for (const QString& name : geo)
        EXPECT_TRUE(name.startsWith(QLatin1String("D2"))) << name.toStdString();
}

#endif

} // namespace
