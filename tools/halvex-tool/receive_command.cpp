// halvex-tool receive: an unattended station without a display. Runs the same
// reception workers, schedules and autosave as halvex's reception windows on the
// receiver interface's port, writes the pictures into the station directory and
// prints one line per event.

#include "tool_command.h"

#include "app/halvex_settings.h"
#include "platform/file_io.h"
#include "platform/halvex_messages.h"
#include "platform/settings_store.h"
#include "platform/station_clock.h"
#include "platform/station_dir.h"
#include "polar/polar_reception_core.h"
#include "polar/polar_schedule.h"
#include "polar/polar_scheduler.h"
#include "polar/polar_types.h"
#include "polar/scheduled_reception.h"
#include "polar/track_auto_options.h"
#include "receiver/geo_types.h"
#include "receiver/geo_worker.h"
#include "receiver/reception/autosave_schedule.h"
#include "receiver/reception/channel_schedule.h"
#include "receiver/reception/picture_saver.h"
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

// One line per event, stamped with the station clock.
void event(const QString& text) {
    std::printf("%s %s\n", qPrintable(clockText(platform::stationClockSeconds())),
                qPrintable(text));
    std::fflush(stdout);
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
};

class HeadlessReceiver {
public:
    HeadlessReceiver(const ReceiveOptions& options, const app::HalvexSettings& settings)
        : m_options(options), m_settings(settings), m_scheduler(options.polarMode),
          m_scheduled(m_polar, m_picture, m_scheduler) {}

    int run();

private:
    bool startGeo();
    bool startPolar();
    void pollGeo();
    void geoPictureFinished();
    void pollPolar(long long now);
    void offerNextPass(long long now);
    void suspendGeo();
    void resumeGeo();
    void stop();

    const ReceiveOptions m_options;
    const app::HalvexSettings m_settings;

    // Geostationary side.
    std::unique_ptr<receiver::GeoWorker> m_geo;
    std::vector<reception::AutosaveEntry> m_geoSchedule;
    int m_geoLastState = receiver::GeoState::Ended;
    bool m_geoSilent = false;

    // Polar side.
    polar::PolarReceptionCore m_polar;
    polar::PolarPicture m_picture;
    polar::PolarScheduler m_scheduler;
    polar::ScheduledPolarReception m_scheduled;
    polar::AutoOptions m_auto;
    QStringList m_reportedMissing;
    long long m_lastOffer = 0;
    std::chrono::steady_clock::time_point m_lastOfferReal{};
};

bool HeadlessReceiver::startGeo() {
    const app::HalvexSettings& h = m_settings;
    m_geoSchedule = reception::AutosaveSchedule::load();
    if (m_geoSchedule.empty())
        event(QStringLiteral("geostationary: %1")
                  .arg(halvex::msg::table().text(halvex::msg::kNoScheduleEntries)));
    receiver::GeoWorkerSettings ws;
    ws.link.portIndex = m_options.portIndex;
    ws.link.input = static_cast<receiver::ReceiverInput>(std::clamp(h.geostationaryInput, 0, 2));
    ws.link.channelMode =
        static_cast<receiver::GeoChannelMode>(std::clamp(h.geostationaryChannel, 0, 2));
    ws.link.channelSchedule = reception::ChannelSchedule::load().toBytes();
    ws.link.levelControl = h.autoLevelSet != 0;
    const int sat = std::clamp(h.geoSat, 0, 2);
    ws.link.levelName = h.levelNames[static_cast<std::size_t>(sat)];
    ws.link.clock = [] {
        return QDateTime::fromMSecsSinceEpoch(platform::stationClockMs()).time();
    };
    ws.sharedPort = m_options.polarMode != polar::PolarMode::Manual;
    ws.decoder.satellite = static_cast<receiver::GeoSatellite>(sat);
    ws.decoder.goes8Mode = h.goes8Mode != 0;
    ws.decoder.gmsSlipEnabled = h.gmsSlipEnabled != 0;
    ws.decoder.gmsSlipValue = h.gmsSlipValue;
    m_geo = std::make_unique<receiver::GeoWorker>();
    m_geoLastState = receiver::GeoState::WaitingForTone;
    if (!m_geo->start(std::move(ws)))
        return false;
    event(QStringLiteral("geostationary: waiting for start tone"));
    return true;
}

bool HeadlessReceiver::startPolar() {
    const app::HalvexSettings& h = m_settings;
    polar::PolarReceptionSettings s;
    polar::PolarDecoderSettings& d = s.decoder;
    d.link.portIndex = m_options.portIndex;
    d.link.levelControl = h.autoLevelSet != 0;
    d.link.clock = [] { return QDateTime::fromMSecsSinceEpoch(platform::stationClockMs()).time(); };
    d.sharedPort = m_options.geo;
    d.autosave = true;
    polar::PolarParameters& p = d.parameters;
    p.satelliteType = polar::geometryOf(h.polarSat).type;
    p.ascending = h.ascendingPass != 0;
    p.input = static_cast<receiver::ReceiverInput>(std::clamp(h.polarInput, 0, 2));
    p.delayEnabled = h.delayEnabled != 0;
    p.delaySeconds = std::clamp(h.delayTime, 0, 999);
    for (std::size_t i = 0; i < p.typeLevelNames.size(); ++i)
        p.typeLevelNames[i] = h.levelNames[i + 3];
    s.saveDirectory = platform::StationDir::path();
    s.displayLocalTime = h.displayLocalTime != 0;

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
    hooks.geoOnSharedPort = [this] { return m_geo != nullptr; };
    hooks.geoStartupDone = [this] { return m_geo && m_geo->dataPresent(); };
    hooks.suspendGeo = [this] { suspendGeo(); };
    hooks.resumeGeo = [this] { resumeGeo(); };
    hooks.started = [](const polar::PolarScheduleEntry& e) {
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
        event(QStringLiteral("saved: %1 (%2 lines)").arg(path).arg(m_polar.lineCount()));
        const QString deleted = m_scheduled.pictureSaved(path);
        if (!deleted.isEmpty())
            event(QStringLiteral("deleted: %1").arg(deleted));
    };
    events.saveFailed = [](const QString& path, const QString& reason) {
        event(QStringLiteral("skipped: %1 could not be written: %2").arg(path, reason));
    };
    events.noData = [] {
        event(QStringLiteral("no data: %1")
                  .arg(halvex::msg::table().text(halvex::msg::kNoDataPresent)));
    };
    events.releasePort = [this] { resumeGeo(); };
    m_polar.setEvents(std::move(events));
    m_picture.setNamePrefix(QStringLiteral("Polar"));
    if (!m_polar.start(s, &m_picture))
        return false;
    event(QStringLiteral("polar: autosave waiting"));
    return true;
}

void HeadlessReceiver::suspendGeo() {
    if (m_geo)
        m_geo->outputs().state.store(receiver::GeoState::Suspended, std::memory_order_release);
}

void HeadlessReceiver::resumeGeo() {
    if (!m_geo)
        return;
    int expected = receiver::GeoState::Suspended;
    m_geo->outputs().state.compare_exchange_strong(expected, receiver::GeoState::WaitingForTone);
}

void HeadlessReceiver::pollGeo() {
    if (!m_geo)
        return;
    receiver::CReceiverLink* link = m_geo->link();
    if (m_geo->result() == receiver::GeoWorker::Result::NoData) {
        // The port could not be opened or gave nothing at all.
        event(QStringLiteral("no data: geostationary: %1")
                  .arg(halvex::msg::table().text(halvex::msg::kNoDataPresent)));
        m_geo->stop();
        m_geo.reset();
        return;
    }
    // A station left alone keeps listening through a gap in the data (the
    // interface switched off for a while); it says when the data stops and
    // when it comes back.
    const bool silent = link && link->readFailuresInARow() >= 8;
    if (silent != m_geoSilent) {
        m_geoSilent = silent;
        event(silent ? QStringLiteral("no data: geostationary: %1")
                           .arg(halvex::msg::table().text(halvex::msg::kNoDataPresent))
                     : QStringLiteral("geostationary: data again"));
    }
    geoPictureFinished();
    const int state = m_geo->outputs().state.load(std::memory_order_acquire);
    if (state == m_geoLastState)
        return;
    m_geoLastState = state;
    if (state == receiver::GeoState::ReadingImage)
        event(QStringLiteral("picture started: %1").arg(m_geo->outputs().pictureText().title));
}

void HeadlessReceiver::geoPictureFinished() {
    // Every picture read to its end is handed over whole by the worker; one
    // that came partly without signal is kept and saved with its gaps named.
    for (const receiver::FinishedPicture& finished : m_geo->outputs().takeFinished()) {
        if (finished.pixels.size() != static_cast<std::size_t>(receiver::kGeoPixels))
            continue;
        const QString title = finished.text.title;
        const QTime start = QDateTime::fromMSecsSinceEpoch(finished.startTimeMs).time();
        if (!reception::shouldSave(m_geoSchedule, finished.text.name,
                                   start.hour() * 60 + start.minute())) {
            event(QStringLiteral("skipped: %1 is not in the schedule").arg(title));
            continue;
        }
        reception::SaveRequest request;
        request.pixels = finished.pixels;
        request.name = finished.text.name;
        request.title = title;
        request.satelliteType = finished.pictureType;
        QString why;
        const QString path = reception::savePicture(platform::StationDir::path(), request, &why);
        if (path.isEmpty())
            event(QStringLiteral("skipped: %1 could not be written: %2").arg(title, why));
        else if (finished.complete())
            event(QStringLiteral("saved: %1").arg(path));
        else
            event(QStringLiteral("saved: %1 %2").arg(path, finished.gaps.describe()));
    }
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
            return SkorvalGetNextPass(slot, static_cast<std::int32_t>(t), minElevation, 1);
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
    if (m_geo)
        m_geo->stop();
    m_geo.reset();
}

int HeadlessReceiver::run() {
    // Said once before anything is received, so a station on a read-only or
    // full disk is not left to find out picture by picture.
    if (const QString problem = platform::directoryWriteProblem(platform::StationDir::path());
        !problem.isEmpty())
        event(QStringLiteral("station directory %1 cannot be written: %2")
                  .arg(platform::StationDir::path(), problem));
    if (m_options.geo && !startGeo())
        return 1;
    if (m_options.polarMode != polar::PolarMode::Manual && !startPolar() && !m_geo)
        return 1;
    const long long end = platform::stationClockSeconds() + m_options.duration;
    // Four polls a second of station time, so a schedule's minute windows are
    // seen when the clock runs faster than real time.
    const auto interval = std::chrono::microseconds(
        std::max<long long>(5000, static_cast<long long>(250000.0 / m_options.speed)));
    while (!g_stopRequested.load()) {
        const long long now = platform::stationClockSeconds();
        if (m_options.duration > 0 && now >= end)
            break;
        pollGeo();
        pollPolar(now);
        if (!m_geo && !m_polar.running())
            break;
        std::this_thread::sleep_for(interval);
    }
    stop();
    event(g_stopRequested.load() ? QStringLiteral("stopped") : QStringLiteral("ended"));
    return 0;
}

int receive(const QStringList& args) {
    const char* cmd = "receive";
    const QString usage = QStringLiteral(
        "usage: receive [--port COMn] [--geo] [--polar schedule|auto] [--track FILE.trk] "
        "[--for DURATION] [--clock YYYY-MM-DDTHH:MM[:SS] [--speed N] [--started-at MS] "
        "[--stream-clock]]");
    ReceiveOptions o;
    const platform::SettingsStore store(QString::fromLatin1(app::kHalvexTitle));
    const app::HalvexSettings settings = app::readHalvexSettings(store);
    o.portIndex = settings.geoComPort;
    bool polar = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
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

    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    HeadlessReceiver receiver(o, settings);
    return receiver.run();
}

const tool::ToolCommandRegistration kReceive{
    {"receive",
     "[--port COMn] [--geo] [--polar schedule|auto] [--track FILE.trk] [--for DURATION] "
     "[--clock START [--speed N] [--started-at MS] [--stream-clock]]",
     "an unattended station: receives by the geostationary schedule and the polar schedule or "
     "automatic passes (the tracking document's options), saves into the station directory and "
     "prints one line per event; SIGINT/SIGTERM end it cleanly. --clock runs the station clock "
     "from START (at the system time --started-at) at --speed, or by the samples read "
     "(--stream-clock, 4800 a second), to follow a simulator",
     receive}};

} // namespace
