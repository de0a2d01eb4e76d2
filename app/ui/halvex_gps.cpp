/*
 * Runs the GPS reader's thread with settings taken from the application and turns its reports into
 * the "GPS Status" bar's texts and the user's GPS location. start hands the reader three
 * callbacks: the update itself, which reads the port index and source atomics on every run so a
 * change from GPS Setup applies at the next update, and two report callbacks that only post to the
 * mailbox, so showActive and showResult run on the user-interface thread. openSetup writes
 * accepted options back to the settings and the atomics.
 */
#include "halvex_gps.h"

#include "halvex_app.h"
#include "main_frame.h"
#include "status_bars.h"
#include "tracking_host_adapter.h"

#include "gps/gpsd_update.h"
#include "gps/ui/gps_setup_dialog.h"
#include "tracking/location_book.h"
#include "tracking/ui/location_dialogs.h"
#include "tracking/ui/tracking_host.h"
#include "tracking/ui/tracking_service.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// Placed after each figure of the position text.
const QChar kDegree(0x00B0);

} // namespace

std::optional<QString> gpsResultText(const gps::GpsResult& result) {
    switch (result.error) {
    case gps::GpsError::None: {
        // Positive west longitude means west: latitude -33.456 and west 151.2 give "33.46", the
        // sign, "S", a space, "151.20", the sign, "W"; a negative west value gives "E".
        const double lat = result.latitudeDeg.value_or(0.0);
        const double west = result.westLongitudeDeg.value_or(0.0);
        return QString::asprintf("%5.2f", std::fabs(lat)) + kDegree + QChar(lat < 0 ? 'S' : 'N') +
               QChar(' ') + QString::asprintf("%6.2f", std::fabs(west)) + kDegree +
               QChar(west < 0 ? 'E' : 'W');
    }
    case gps::GpsError::PortBusy:
        return QStringLiteral("Port Busy");
    case gps::GpsError::NoData:
        return QStringLiteral("No Data");
    // Sentences received but none usable, e.g. 12, gives "No Fix: no valid position in 12
    // sentences".
    case gps::GpsError::NoFix:
        // Why: a receiver without a fix sends its sentences with empty or
        // void positions, one that speaks another protocol sends none.
        return result.sentences > 0 ? QStringLiteral("No Fix: no valid position in %1 sentences")
                                          .arg(result.sentences)
                                    : QStringLiteral("No Fix");
    // Falls through to nullopt, which the caller takes as leaving the bar's detail field
    // unchanged.
    case gps::GpsError::OpenFailed:
        break;
    }
    return std::nullopt;
}

QString gpsClockText(const gps::GpsResult& result) {
    switch (result.clock) {
    case gps::ClockOutcome::Set:
        return QStringLiteral("Clock set");
    case gps::ClockOutcome::NoPermission:
        return QStringLiteral("Clock not set: no permission to set the time");
    case gps::ClockOutcome::Failed:
        return QStringLiteral("Clock not set: the time was refused");
    case gps::ClockOutcome::Implausible:
        return QStringLiteral("Clock not set: the receiver's date %1 cannot be right")
            .arg(result.clockTime.date().toString(Qt::ISODate));
    case gps::ClockOutcome::NotAttempted:
        break;
    }
    // Reached for NotAttempted: a successful update that still did not set the clock had no date;
    // a failed one needs no clock note, so the note is cleared.
    return result.succeeded() ? QStringLiteral("Clock not set: no date received") : QString();
}

HalvexGps::HalvexGps(CHalvexApp& app) : QObject(nullptr), m_app(app) {}

HalvexGps::~HalvexGps() {
    // The reader's callbacks capture this, so the thread is stopped before the object goes away.
    stop();
}

void HalvexGps::start() {
    const HalvexSettings& s = m_app.settings();
    // The setting is 1-based and clamped: 7 becomes index 3, 0 becomes index 0.
    m_portIndex.store(std::clamp(s.gpsComPort, 1, 4) - 1);
    m_fromGpsd.store(s.gpsSource == 1);
    gps::GpsReaderSettings rs;
    rs.autoUpdate = s.gpsAutoUpdate != 0;
    rs.updateIntervalHours = s.gpsUpdateInterval;
    // Runs on the reader's thread; the atomics are read per update rather than captured, so a port
    // or source changed later is used.
    rs.update = [this](receiver::WorkerSignal& signal) {
        if (m_fromGpsd.load())
            return gps::runGpsdUpdate(gps::GpsdSettings{}, signal);
        gps::GpsUpdateSettings us;
        us.portIndex = m_portIndex.load();
        return gps::runGpsUpdate(us, signal);
    };
    rs.activeChanged = [this](bool active) {
        m_mailbox.post([this, active] { showActive(active); });
    };
    rs.finished = [this](const gps::GpsResult& result) {
        m_mailbox.post([this, result] { showResult(result); });
    };
    m_reader.start(std::move(rs));
}

void HalvexGps::stop() {
    m_reader.stop();
}

void HalvexGps::showActive(bool active) {
    CMainFrame* frame = m_app.mainFrame();
    if (!frame || !frame->gpsStatusBar())
        return;
    GpsStatusBar* bar = frame->gpsStatusBar();
    if (active) {
        bar->setState(QStringLiteral("Active"));
        bar->setDetail(QString());
        bar->setClockNote(QString());
    } else {
        // Auto-update off leaves nothing pending, hence "Inactive" rather than "Waiting".
        bar->setState(m_reader.autoUpdate() ? QStringLiteral("Waiting")
                                            : QStringLiteral("Inactive"));
    }
}

void HalvexGps::showResult(const gps::GpsResult& result) {
    // Only a successful update with both coordinates moves the GPS location; a failure still
    // updates the bar below.
    if (result.succeeded() && result.latitudeDeg && result.westLongitudeDeg) {
        tracking::TrackingService& service = tracking::TrackingService::instance();
        service.applyLocationBook(tracking::withGpsPosition(tracking::trackingHost().locationBook(),
                                                            *result.latitudeDeg,
                                                            *result.westLongitudeDeg));
        // The tracking service is told only when the clock was actually set.
        if (result.clock == gps::ClockOutcome::Set)
            service.computerClockChanged();
        // The fix asked for from "Set User Location" fills its fields, as a map
        // click does: its OK would otherwise put back the position it showed.
        if (tracking::SetUserLocationDialog* dialog = service.setUserLocationDialog())
            dialog->setPosition(*result.latitudeDeg, *result.westLongitudeDeg);
    }
    CMainFrame* frame = m_app.mainFrame();
    if (!frame || !frame->gpsStatusBar())
        return;
    // OpenFailed yields nullopt, so the previous detail text stays.
    if (const auto text = gpsResultText(result))
        frame->gpsStatusBar()->setDetail(*text);
    frame->gpsStatusBar()->setClockNote(gpsClockText(result));
}

void HalvexGps::openSetup() {
    HalvexSettings& s = m_app.settings();
    gps::GpsOptions options{s.gpsComPort, s.gpsAutoUpdate != 0, s.gpsUpdateInterval,
                            s.gpsSource == 1};
    gps::GpsSetupDialog dialog(
        options,
        [this](const gps::GpsOptions& chosen) {
            m_portIndex.store(std::clamp(chosen.comPort, 1, 4) - 1);
            m_fromGpsd.store(chosen.fromGpsd);
            m_reader.requestUpdate();
            // The result of an update asked for by hand is shown.
            if (CMainFrame* frame = m_app.mainFrame(); frame && frame->gpsStatusBar())
                frame->gpsStatusBar()->show();
        },
        [this] { return m_reader.updateRequested() || m_reader.active(); }, m_app.mainFrame());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const gps::GpsOptions chosen = dialog.options();
    s.gpsComPort = chosen.comPort;
    s.gpsAutoUpdate = chosen.autoUpdate ? 1 : 0;
    // A new interval takes effect at the next start of the program.
    s.gpsUpdateInterval = chosen.updateIntervalHours;
    s.gpsSource = chosen.fromGpsd ? 1 : 0;
    // Stored again because Update Now may have left other values, or none.
    m_portIndex.store(std::clamp(chosen.comPort, 1, 4) - 1);
    m_fromGpsd.store(chosen.fromGpsd);
    m_reader.setAutoUpdate(chosen.autoUpdate);
    // While an update runs, its own end report refreshes the state; otherwise the bar is refreshed
    // now so it reflects the new auto-update choice.
    if (!m_reader.active())
        showActive(false);
}

} // namespace app
