// halvex-tool receive: an unattended station without a display. Runs the same
// reception workers, schedules and autosave as halvex's reception windows on the
// receiver interface's port, writes the pictures into the station directory and
// prints one line per event, which it also appends to the station log; with
// --site it keeps the station's web site up to date.

#include "fax_commands.h"
#include "site/site_options.h"
#include "site/site_refresh.h"
#include "site/station_log.h"
#include "tool_command.h"

#include "app/audio_sources.h"
#include "app/halvex_settings.h"
#include "app/reception_settings.h"
#include "geo/geo_reception_core.h"
#include "platform/calendar.h"
#include "platform/file_io.h"
#include "platform/halvex_messages.h"
#include "platform/serial_port.h"
#include "platform/settings_store.h"
#include "platform/station_clock.h"
#include "platform/station_dir.h"
#include "polar/polar_reception_core.h"
#include "polar/polar_schedule.h"
#include "polar/polar_scheduler.h"
#include "polar/polar_types.h"
#include "polar/scheduled_reception.h"
#include "polar/track_auto_options.h"
#include "tracking/track_file.h"

#include "skorval/include/skorval.h"

#include <QDateTime>
#include <QFile>
#include <QTime>
#include <QTimeZone>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

namespace {

std::atomic<bool> g_stopRequested{false};

extern "C" void requestStop(int) {
    g_stopRequested.store(true);
}

// "SEC", "m:ss", "h:mm:ss", or a number with s, m, h or d.
std::optional<long long> parseDuration(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    static const struct {
        QChar unit;
        long long seconds;
    } units[] = {{QLatin1Char('s'), 1},
                 {QLatin1Char('m'), 60},
                 {QLatin1Char('h'), 3600},
                 {QLatin1Char('d'), 86400}};
    for (const auto& u : units) {
        if (text.endsWith(u.unit)) {
            bool ok = false;
            const double v = text.chopped(1).toDouble(&ok);
            if (!ok || !(v > 0) || v > 366.0 * 86400 / double(u.seconds))
                return std::nullopt;
            return static_cast<long long>(v * double(u.seconds));
        }
    }
    long long total = 0;
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() > 3)
        return std::nullopt;
    for (const QString& p : parts) {
        bool ok = false;
        const long long v = p.toLongLong(&ok);
        if (!ok || v < 0 || v > 366LL * 86400)
            return std::nullopt;
        total = total * 60 + v;
    }
    return total > 0 ? std::optional(total) : std::nullopt;
}

QString clockText(long long utcSeconds) {
    return QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

// One line per event, stamped with the station clock, printed and kept in the
// station log.
void event(const QString& text) {
    const long long now = platform::stationClockSeconds();
    std::printf("%s %s\n", qPrintable(clockText(now)), qPrintable(text));
    std::fflush(stdout);
    static bool logFailed = false;
    QString error;
    if (!station::appendLogLine(platform::StationDir::path(), now, text, &error) && !logFailed) {
        logFailed = true;
        std::fprintf(stderr, "halvex-tool receive: cannot write the station log: %s\n",
                     qPrintable(error));
    }
}

// The message, followed by why the input's audio source gave nothing ("No SDR
// device found") when it is not the serial interface.
QString withSourceFault(const QString& message, receiver::LinkRole role) {
    const QString fault = receiver::sourceOpenFault(role);
    return fault.isEmpty() ? message : QStringLiteral("%1 %2").arg(message, fault);
}

struct ReceiveOptions {
    int portIndex = 0;
    bool geo = false;
    polar::PolarMode polarMode = polar::PolarMode::Manual;
    QString trackFile;
    long long duration = 0;
    std::optional<long long> clockStartMs;
    double speed = 1.0;
    long long startedAtMs = 0;
    bool streamClock = false;
    // The site's directory and options, empty without --site.
    QStringList siteArguments;
    // The device behind the port, as the settings and the environment name it.
    QString devicePath;
};

class HeadlessReceiver {
public:
    HeadlessReceiver(const ReceiveOptions& options, const app::HalvexSettings& settings)
        : m_options(options), m_settings(settings), m_follower(m_sources, m_settings),
          m_scheduler(options.polarMode), m_scheduled(m_polar, m_picture, m_scheduler) {
        // Each input reads what the station's settings give it: the interface on
        // the serial port, or an audio command, a sound card or an SDR.
        for (const auto role : {receiver::LinkRole::Geostationary, receiver::LinkRole::Polar})
            m_sources.setSettings(role, app::audioSourceSettingsFrom(m_settings, role));
    }

    int run();

private:
    bool startGeo();
    bool startPolar();
    void pollPolar(long long now);
    void offerNextPass(long long now);
    void stop();
    void saved(const QString& text);

    // Both receptions read the interface on one serial port, which the polar
    // passes borrow from the geostationary reception.
    bool sharesPort() const {
        return m_options.geo && m_options.polarMode != polar::PolarMode::Manual &&
               !m_sources.readsAudio(receiver::LinkRole::Geostationary) &&
               !m_sources.readsAudio(receiver::LinkRole::Polar);
    }

    const ReceiveOptions m_options;
    std::unique_ptr<site::SiteRefresher> m_site;
    const app::HalvexSettings m_settings;
    app::AudioSources m_sources;
    app::SdrPassFollower m_follower;

    // Geostationary side.
    reception::GeoReceptionCore m_geo;

    // Polar side.
    polar::PolarReceptionCore m_polar;
    polar::PolarPicture m_picture;
    polar::PolarScheduler m_scheduler;
    polar::ScheduledPolarReception m_scheduled;
    polar::AutoOptions m_auto;
    QStringList m_reportedMissing;
    long long m_lastOffer = 0;
    // A reception ended because the interface gave no data at all.
    bool m_endedWithoutData = false;
    std::chrono::steady_clock::time_point m_lastOfferReal{};
};

bool HeadlessReceiver::startGeo() {
    reception::GeoReceptionSettings s =
        app::geoSettingsFrom(m_settings, platform::StationDir::path());
    // One port for everything: the polar passes borrow it.
    s.portIndex = m_options.portIndex;
    s.sharedPort = sharesPort();
    const QString noData = halvex::msg::table().text(halvex::msg::kNoDataPresent);
    reception::GeoReceptionEvents events;
    events.readingStarted = [this] {
        event(QStringLiteral("picture started: %1").arg(m_geo.pictureTitle()));
    };
    events.pictureSkipped = [](const reception::GeoPictureDone& done) {
        event(QStringLiteral("skipped: %1 is not in the schedule").arg(done.title));
    };
    // Every picture read to its end is handed over whole by the worker; one
    // that came partly without signal is kept and saved with its gaps named.
    events.pictureSaved = [this](const reception::GeoPictureDone& done, const QString& path) {
        if (done.finished.complete())
            saved(QStringLiteral("saved: %1").arg(path));
        else
            saved(QStringLiteral("saved: %1 %2").arg(path, done.finished.gaps.describe()));
    };
    events.saveFailed = [](const reception::GeoPictureDone& done, const QString& why) {
        event(QStringLiteral("skipped: %1 could not be written: %2").arg(done.title, why));
    };
    // A station left alone keeps listening through a gap in the data (the
    // interface switched off for a while); it says when the data stops and
    // when it comes back.
    events.outage = [noData](bool silent) {
        event(silent ? QStringLiteral("no data: geostationary: %1").arg(noData)
                     : QStringLiteral("geostationary: data again"));
    };
    events.failed = [this](int messageId) {
        m_endedWithoutData = true;
        event(QStringLiteral("no data: geostationary: %1")
                  .arg(withSourceFault(halvex::msg::table().text(messageId),
                                       receiver::LinkRole::Geostationary)));
    };
    m_geo.setEvents(std::move(events));
    if (!m_geo.setAutosave(true))
        event(QStringLiteral("geostationary: %1")
                  .arg(halvex::msg::table().text(halvex::msg::kNoScheduleEntries)));
    s.devicePath = m_options.devicePath;
    if (!m_geo.start(s))
        return false;
    event(QStringLiteral("geostationary: waiting for start tone"));
    return true;
}

bool HeadlessReceiver::startPolar() {
    const app::HalvexSettings& h = m_settings;
    polar::PolarReceptionSettings s =
        app::polarSettingsFrom(m_settings, platform::StationDir::path());
    s.decoder.link.portIndex = m_options.portIndex;
    s.decoder.link.devicePath = m_options.devicePath;
    s.decoder.sharedPort = sharesPort();
    s.decoder.autosave = true;
    const polar::PolarParameters& p = s.decoder.parameters;

    if (m_options.polarMode == polar::PolarMode::Schedule) {
        auto entries = polar::PolarScheduleFile::load({h.meteorSyncType, h.okeanSyncStripes});
        if (entries.empty()) {
            event(QStringLiteral("polar: %1")
                      .arg(halvex::msg::table().text(halvex::msg::kNoScheduleEntries)));
            return false;
        }
        event(QStringLiteral("polar: %1 scheduled passes").arg(entries.size()));
        m_scheduler.setEntries(std::move(entries));
    } else {
        const QString path = m_options.trackFile.isEmpty()
                                 ? platform::StationDir::filePath(QStringLiteral("DEFAULT.TRK"))
                                 : m_options.trackFile;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            event(QStringLiteral("polar: cannot read the automatic options in %1").arg(path));
            return false;
        }
        const QByteArray bytes = file.readAll();
        std::string error;
        const auto track = tracking::readTrackFile(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                      static_cast<std::size_t>(bytes.size())),
            h.levelNames[3].toStdString(), &error);
        if (!track) {
            event(QStringLiteral("polar: %1: %2").arg(path, QString::fromStdString(error)));
            return false;
        }
        QStringList missing;
        m_auto = polar::autoOptionsFromTrack(*track, &missing);
        for (const QString& name : missing)
            event(QStringLiteral("skipped: %1 is not in the element database").arg(name));
        m_reportedMissing = missing;
    }

    polar::ScheduledReceptionOptions o;
    o.base = p;
    o.deleteOldFiles = h.delOldNoaaFiles != 0;
    o.filesToKeep = h.filesToKeep;
    o.saveDirectory = s.saveDirectory;
    m_scheduled.setOptions(o);
    polar::ScheduledReceptionHooks hooks;
    hooks.geoOnSharedPort = [this] { return sharesPort() && m_geo.running(); };
    hooks.geoStartupDone = [this] { return m_geo.dataPresent(); };
    // A scheduled polar picture comes first.
    hooks.suspendGeo = [this] { m_geo.lendPort(true); };
    hooks.resumeGeo = [this] { m_geo.takeBackPort(); };
    hooks.started = [this](const polar::PolarScheduleEntry& e) {
        m_follower.follow(e);
        event(
            QStringLiteral("polar: pass started: %1 %2 channel %3")
                .arg(e.satelliteName.isEmpty() ? QStringLiteral("Polar") : e.satelliteName,
                     e.direction == 0 ? QStringLiteral("ascending") : QStringLiteral("descending"),
                     polar::scheduleChannelLabel(e.channel)));
    };
    hooks.abandoned = [](const polar::PolarScheduleEntry& e) {
        event(QStringLiteral("no data: %1 pass of %2 brought no picture")
                  .arg(e.satelliteName.isEmpty() ? QStringLiteral("Polar") : e.satelliteName,
                       clockText(e.time)));
    };
    m_scheduled.setHooks(std::move(hooks));

    polar::PolarReceptionEvents events;
    events.readingStarted = [this] {
        event(QStringLiteral("picture started: %1")
                  .arg(m_picture.title(m_settings.displayLocalTime != 0)));
    };
    events.pictureEnded = [this](bool) {
        if (m_polar.lineCount() <= polar::PolarReceptionCore::kMinSavedLines)
            event(QStringLiteral("skipped: %1 of %2 lines is no picture")
                      .arg(m_picture.title(m_settings.displayLocalTime != 0))
                      .arg(m_polar.lineCount()));
    };
    events.pictureSaved = [this](const QString& path) {
        const receiver::SignalGaps& gaps = m_picture.signalGaps();
        saved(QStringLiteral("saved: %1 (%2 lines)%3")
                  .arg(path)
                  .arg(m_polar.lineCount())
                  .arg(gaps.empty() ? QString() : QLatin1Char(' ') + gaps.describe()));
        const QString deleted = m_scheduled.pictureSaved(path);
        if (!deleted.isEmpty())
            event(QStringLiteral("deleted: %1").arg(deleted));
    };
    events.saveFailed = [](const QString& path, const QString& reason) {
        event(QStringLiteral("skipped: %1 could not be written: %2").arg(path, reason));
    };
    events.noData = [this] {
        m_endedWithoutData = true;
        event(QStringLiteral("no data: %1")
                  .arg(withSourceFault(halvex::msg::table().text(halvex::msg::kNoDataPresent),
                                       receiver::LinkRole::Polar)));
    };
    events.releasePort = [this] { m_geo.takeBackPort(); };
    m_polar.setEvents(std::move(events));
    m_picture.setNamePrefix(QStringLiteral("Polar"));
    if (!m_polar.start(s, &m_picture))
        return false;
    event(QStringLiteral("polar: autosave waiting"));
    return true;
}

void HeadlessReceiver::saved(const QString& text) {
    event(text);
    if (m_site)
        m_site->pictureSaved();
}

void HeadlessReceiver::offerNextPass(long long now) {
    if (m_polar.state() != polar::PolarState::AutosaveWaiting)
        return;
    // Satellites taken out of the database meanwhile are skipped, once said.
    for (polar::AutoPlace& place : m_auto.places) {
        if (place.slot < 0 || !place.enabled)
            continue;
        const QByteArray name = place.name.toLatin1();
        place.slot = SkorvalGetSatIndex(name.constData());
        if (place.slot < 0 && !m_reportedMissing.contains(place.name)) {
            m_reportedMissing << place.name;
            event(QStringLiteral("skipped: %1 is not in the element database").arg(place.name));
        }
    }
    const auto entry =
        polar::chooseNextPass(m_auto, now, [](int slot, long long t, double minElevation) {
            return SkorvalGetNextPass(slot, platform::calendar::toWire32(t), minElevation, 1);
        });
    if (!entry)
        return;
    // Predictions made a few seconds apart can differ by a second in the rise
    // time; the same satellite rising within a minute is the same pass.
    const auto& offered = m_scheduler.offered();
    const bool news = !offered || offered->satelliteName != entry->satelliteName ||
                      std::llabs(offered->time - entry->time) > 60;
    m_scheduled.offer(*entry, m_settings.displayLocalTime != 0);
    if (news)
        event(QStringLiteral("polar: next pass %1 %2 to %3, rising %4")
                  .arg(entry->satelliteName, clockText(entry->startTime),
                       clockText(entry->stopTime), clockText(entry->time)));
}

void HeadlessReceiver::pollPolar(long long now) {
    if (!m_polar.running())
        return;
    m_polar.poll(now);
    // Every 5 s the automatic schedule offers its next pass; a clock running
    // faster than real time is asked at most five times a second.
    const auto real = std::chrono::steady_clock::now();
    if (m_scheduler.automatic() && now - m_lastOffer >= 5 &&
        real - m_lastOfferReal >= std::chrono::milliseconds(200)) {
        m_lastOffer = now;
        m_lastOfferReal = real;
        offerNextPass(now);
    }
    m_scheduled.tick(now);
}

void HeadlessReceiver::stop() {
    // The picture in hand: the polar one is ended (and saved when worth it), the
    // geostationary one dropped, as their windows do when reception stops.
    if (m_polar.running())
        m_polar.stop();
    m_geo.stop();
}

int HeadlessReceiver::run() {
    event(QStringLiteral("station started"));
    if (!m_options.siteArguments.isEmpty())
        m_site = std::make_unique<site::SiteRefresher>(m_options.siteArguments, &event);
    // Said once before anything is received, so a station on a read-only or
    // full disk is not left to find out picture by picture.
    if (const QString problem = platform::directoryWriteProblem(platform::StationDir::path());
        !problem.isEmpty())
        event(QStringLiteral("station directory %1 cannot be written: %2")
                  .arg(platform::StationDir::path(), problem));
    if (m_options.geo && !startGeo())
        return 1;
    if (m_options.polarMode != polar::PolarMode::Manual && !startPolar() && !m_geo.running())
        return 1;
    const long long end = platform::stationClockSeconds() + m_options.duration;
    // Four polls a second of station time, so a schedule's minute windows are
    // seen when the clock runs faster than real time.
    const auto interval = std::chrono::microseconds(
        std::max<long long>(5000, static_cast<long long>(250000.0 / m_options.speed)));
    bool nothingLeft = false;
    while (!g_stopRequested.load()) {
        const long long now = platform::stationClockSeconds();
        if (m_options.duration > 0 && now >= end)
            break;
        m_geo.poll();
        pollPolar(now);
        m_follower.poll(now);
        if (!m_geo.running() && !m_polar.running()) {
            nothingLeft = true;
            break;
        }
        if (m_site)
            m_site->poll(now);
        std::this_thread::sleep_for(interval);
    }
    stop();
    // A station whose receptions all ended for want of data has failed: its
    // exit status says so, and a service manager starts it again later.
    const bool failed = !g_stopRequested.load() && nothingLeft && m_endedWithoutData;
    event(g_stopRequested.load() ? QStringLiteral("stopped")
          : failed               ? QStringLiteral("ended: no reception left running")
                                 : QStringLiteral("ended"));
    // The site shows the station's last word too.
    if (m_site)
        m_site->finish(platform::stationClockSeconds());
    return failed ? 1 : 0;
}

// The receiver interface's port must open before a station is worth starting:
// a device that is missing, busy or not ours ends the run at once with a
// failure status, so that a service manager tries again later.
bool portOpens(const ReceiveOptions& o) {
    platform::SerialPort probe;
    if (probe.open(o.devicePath))
        return true;
    std::fprintf(stderr, "halvex-tool receive: cannot open %s (%s): %s\n",
                 qPrintable(platform::comPortName(o.portIndex)), qPrintable(o.devicePath),
                 std::strerror(probe.lastError()));
    return false;
}

int receive(const QStringList& args) {
    if (args.contains(QStringLiteral("--fax"))) {
        QStringList rest = args;
        rest.removeAll(QStringLiteral("--fax"));
        return tool::receiveFax(rest);
    }
    const char* cmd = "receive";
    const QString usage = QStringLiteral(
        "usage: receive [--port COMn] [--geo] [--polar schedule|auto] [--track FILE.trk] "
        "[--for DURATION] [--clock YYYY-MM-DDTHH:MM[:SS] [--speed N] [--started-at MS] "
        "[--stream-clock]] [--site DIR [--title T] [--keep N] [--hide-location] [--log-days N]]");
    ReceiveOptions o;
    const platform::SettingsStore store(QString::fromLatin1(app::kHalvexTitle));
    const app::HalvexSettings settings = app::readHalvexSettings(store);
    o.portIndex = settings.geoComPort;
    bool polar = false;
    QString siteDirectory;
    QStringList siteOptions;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        site::BuildOptions checked;
        QString why;
        const int siteOption = site::takeSiteOption(args, i, checked, &why);
        if (siteOption < 0)
            return tool::fail(cmd, why);
        if (siteOption > 0) {
            siteOptions << args.mid(i, siteOption);
            i += siteOption - 1;
            continue;
        }
        if (a == QLatin1String("--geo")) {
            o.geo = true;
            continue;
        }
        if (a == QLatin1String("--stream-clock")) {
            o.streamClock = true;
            continue;
        }
        if (!a.startsWith(QLatin1String("--")))
            return tool::fail(cmd, QStringLiteral("unknown argument %1\n%2").arg(a, usage));
        if (i + 1 >= args.size())
            return tool::fail(cmd, QStringLiteral("%1 needs a value").arg(a));
        const QString value = args[++i];
        if (a == QLatin1String("--port")) {
            bool ok = false;
            const int n = value.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)
                              ? value.mid(3).toInt(&ok)
                              : 0;
            if (!ok || n < 1 || n > 4)
                return tool::fail(cmd, QStringLiteral("--port must be COM1 to COM4"));
            o.portIndex = n - 1;
        } else if (a == QLatin1String("--polar")) {
            polar = true;
            if (value == QLatin1String("schedule"))
                o.polarMode = polar::PolarMode::Schedule;
            else if (value == QLatin1String("auto"))
                o.polarMode = polar::PolarMode::Automatic;
            else
                return tool::fail(cmd, QStringLiteral("--polar is schedule or auto"));
        } else if (a == QLatin1String("--track")) {
            o.trackFile = value;
        } else if (a == QLatin1String("--site")) {
            siteDirectory = value;
        } else if (a == QLatin1String("--for")) {
            const auto d = parseDuration(value);
            if (!d)
                return tool::fail(cmd, QStringLiteral("--for takes seconds, h:mm:ss or 12h"));
            o.duration = *d;
        } else if (a == QLatin1String("--clock")) {
            QDateTime t = QDateTime::fromString(value, Qt::ISODate);
            t.setTimeZone(QTimeZone::utc());
            if (!t.isValid())
                return tool::fail(cmd, QStringLiteral("--clock takes YYYY-MM-DDTHH:MM (UTC)"));
            o.clockStartMs = t.toMSecsSinceEpoch();
        } else if (a == QLatin1String("--started-at")) {
            bool ok = false;
            o.startedAtMs = value.toLongLong(&ok);
            if (!ok || o.startedAtMs <= 0)
                return tool::fail(cmd, QStringLiteral("--started-at takes ms since 1970"));
        } else if (a == QLatin1String("--speed")) {
            bool ok = false;
            o.speed = value.toDouble(&ok);
            if (!ok || !(o.speed >= 1.0) || o.speed > 10000.0)
                return tool::fail(cmd, QStringLiteral("--speed must be 1 to 10000"));
        } else {
            return tool::fail(cmd, QStringLiteral("unknown option %1\n%2").arg(a, usage));
        }
    }
    if (!o.geo && !polar)
        return tool::fail(cmd, QStringLiteral("choose --geo, --polar or both\n%1").arg(usage));
    if (siteDirectory.isEmpty() && !siteOptions.isEmpty())
        return tool::fail(cmd, QStringLiteral("%1 goes with --site").arg(siteOptions.first()));
    if (!siteDirectory.isEmpty()) {
        o.siteArguments << siteDirectory << siteOptions;
        if (!o.trackFile.isEmpty())
            o.siteArguments << QStringLiteral("--track") << o.trackFile;
    }
    if (o.speed != 1.0 && !o.clockStartMs)
        return tool::fail(cmd, QStringLiteral("--speed goes with --clock"));
    if (o.streamClock && !o.clockStartMs)
        return tool::fail(cmd, QStringLiteral("--stream-clock goes with --clock"));
    if (o.clockStartMs && o.streamClock)
        platform::setStreamStationClock(*o.clockStartMs, o.speed, o.startedAtMs);
    else if (o.clockStartMs)
        platform::setScaledStationClock(*o.clockStartMs, o.speed, o.startedAtMs);

    // The station's own place for the pass predictions.
    const auto& here = settings.locations[static_cast<std::size_t>(
        std::clamp(settings.locationIndex, 0, int(settings.locations.size()) - 1))];
    SkorvalSetUserLocation(here.latitude, here.longitude);

    o.devicePath = platform::serialDevicePath(o.portIndex, &store);
    // Only an input that reads the interface needs its port.
    const bool geoOnPort = o.geo && settings.geoSource == 0;
    const bool polarOnPort = o.polarMode != polar::PolarMode::Manual && settings.polarSource == 0;
    if ((geoOnPort || polarOnPort) && !portOpens(o))
        return 1;

    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    HeadlessReceiver receiver(o, settings);
    return receiver.run();
}

const tool::ToolCommandRegistration kReceive{
    {"receive",
     "[--port COMn] [--geo] [--polar schedule|auto] [--track FILE.trk] [--for DURATION] "
     "[--clock START [--speed N] [--started-at MS] [--stream-clock]] "
     "[--site DIR [--title T] [--keep N] [--hide-location] [--log-days N]] | "
     "--fax (--recording FILE [--speed N] | --command CMD [--rate HZ]) [--schedule FILE] "
     "[--lpm N] [--ioc N] [--ppm PPM] [--for SECONDS]",
     "an unattended station: receives by the geostationary schedule and the polar schedule or "
     "automatic passes (the tracking document's options), each input from the source the Audio "
     "page gives it (the interface's port, an audio command, a sound card or an SDR, which "
     "follows the passes' Doppler), saves into the station directory and "
     "prints one line per event (kept in STATION.LOG too); SIGINT/SIGTERM end it cleanly; --site "
     "keeps "
     "the station's web site in DIR (see site). --clock runs the station clock "
     "from START (at the system time --started-at) at --speed, or by the samples read "
     "(--stream-clock, 4800 a second), to follow a simulator. With --fax: radiofax from a "
     "recording or an audio command (raw 16-bit audio at --rate), every chart saved, or with "
     "--schedule FILE only the scheduled broadcasts, named with their labels",
     receive}};

} // namespace
