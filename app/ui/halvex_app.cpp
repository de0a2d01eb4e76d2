/*
 * Runs the program's application object. InitInstance reads the stored settings, copies them into
 * the process-wide settings of the imaging, grid and reception modules, and builds the main frame.
 * It then creates the geostationary reception, the polar reception and the audio sources, in that
 * order, because each later step dereferences the earlier ones. Menu commands reach onCommand and
 * onUpdateCommand, which consult the tracking service, the unattended commands and the element
 * commands around a switch of the program's own ids. A single-shot timer, restarted by user input
 * through an application-wide event filter, broadcasts an idle message, and a repeating timer
 * polls the audio sources for faults. ExitInstance stops what still runs and writes back settings,
 * levels and recent files.
 */
#include "halvex_app.h"

#include "app/audio_sources.h"
#include "app/reception_settings.h"
#include "element_update_offer.h"
#include "halvex_configuration.h"
#include "halvex_gps.h"
#include "main_frame.h"
#include "options_dialog.h"
#include "reception_options.h"
#include "recording_playback.h"
#include "startup_picture.h"
#include "tracking_host_adapter.h"
#include "unattended_commands.h"

#include "geo/ui/anim_document_template.h"
#include "geo/ui/channel_scheduler_dialog.h"
#include "geo/ui/fax_reception_window.h"
#include "geo/ui/geo_reception.h"
#include "geo/ui/geo_schedule_dialog.h"
#include "geo/ui/image_document_template.h"
#include "imaging/boundary_map.h"
#include "imaging/imaging_settings.h"
#include "polar/ui/halvex_noaa_doc.h"
#include "polar/ui/halvex_noaa_view.h"
#include "polar/ui/noaa_grid_overlay.h"
#include "polar/ui/polar_document_template.h"
#include "polar/ui/polar_reception.h"
#include "receiver/level_list.h"
#include "receiver/ui/level_dialogs.h"
#include "receiver/ui/port_test_dialog.h"
#include "skorval/include/skorval.h"
#include "tracking/ui/element_commands.h"
#include "tracking/ui/track_document_template.h"
#include "tracking/ui/tracking_service.h"

#include "platform/halvex_commands.h"
#include "platform/settings_store.h"
#include "platform/station_clock.h"
#include "platform/station_dir.h"
#include "platform/ui/private_messages.h"

#include <QApplication>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cstdint>

namespace app {

namespace {
// A guarded pointer. It becomes null when the object is destroyed, so instance() then returns null
// rather than a dangling pointer.
QPointer<CHalvexApp> g_app;
// Recent files are stored under this section as File1, File2 and so on.
const QString kRecentSection = QStringLiteral("Recent File List");
// How long the program must have been free of input before the windows are told
// that it is idle (their chance to refresh what follows the mouse).
constexpr int kIdleDelayMs = 500;
} // namespace

CHalvexApp::CHalvexApp(QApplication& qapp) : m_qapp(qapp) {
    g_app = this;
    // The idle timer fires once, 500 ms after it was last started; eventFilter restarts it on each
    // user input.
    m_idle.setSingleShot(true);
    m_idle.setInterval(kIdleDelayMs);
    connect(&m_idle, &QTimer::timeout, this, &CHalvexApp::sendIdleNotification);
}

CHalvexApp::~CHalvexApp() {
    // The grid listener's lambda captures this, so it is cleared before the object goes.
    polar::setGridSettingsListener({});
    m_qapp.removeEventFilter(this);
    // The tracking host is unset only if this object set it.
    if (m_trackingHost)
        tracking::setTrackingHost(nullptr);
}

CHalvexApp* CHalvexApp::instance() {
    return g_app.data();
}

QString CHalvexApp::programDirectory() const {
    // Callers append file names directly, so the directory ends in a slash.
    return platform::StationDir::path() + QLatin1Char('/');
}

void CHalvexApp::parseCommandLine() {
    const QStringList args = platform::withoutHomeArgument(QApplication::arguments());
    // Index 0 is the program itself. Scanning stops at the first argument that does not start with
    // a dash, which becomes the file to open, and other dash options are passed over.
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--offer-element-update")) {
            m_offerElementUpdate = true;
            continue;
        }
        if (!args[i].startsWith(QLatin1Char('-'))) {
            m_commandLineFile = args[i];
            break;
        }
    }
}

void CHalvexApp::publishSettings() {
    // The imaging module reads its own shared settings, so each field is copied across and the
    // integer flags become bools.
    imaging::ImagingSettings& is = imaging::imagingSettings();
    is.paletteIR = m_settings.paletteIR;
    is.paletteVIS = m_settings.paletteVIS;
    is.paletteWV = m_settings.paletteWV;
    is.autoColourOnLoad = m_settings.autoColourOnLoad != 0;
    is.tempsDegF = m_settings.tempsDegF != 0;
    is.lowTemp = m_settings.lowTemp;
    is.lowValue = m_settings.lowValue;
    is.highTemp = m_settings.highTemp;
    is.highValue = m_settings.highValue;
    is.msAutoContrast = m_settings.msAutoContrast != 0;
    CHalvexNOAADoc::setDisplayLocalTime(m_settings.displayLocalTime != 0);
    // Audio sources and receptions get settings only if they exist. At the first call, in
    // InitInstance, they do not exist yet, so these calls do nothing there.
    publishAudioSources();
    publishGridSettings();
    publishGeoReceptionSettings();
    publishPolarReceptionSettings();
}

void CHalvexApp::publishGridSettings() {
    polar::GridSettings& g = polar::gridSettings();
    // A detail level outside 0 to 2 is clamped.
    g.detailLevel = std::clamp(m_settings.detailLevel, 0, 2);
    g.drawBoundaries = m_settings.drawBoundaries != 0;
    g.redrawOutlines = m_settings.redrawOutlines != 0;
    g.gridOneDegree = m_settings.gridOneDegree != 0;
    g.gridLineColour = polar::colourOfReference(m_settings.gridLineColour);
    g.gridOutlineColour = polar::colourOfReference(m_settings.gridOutlineColour);
    g.gridMarkerColour = polar::colourOfReference(m_settings.gridMarkerColour);
    publishGridLocation();
    // The options dialog and the colour choosers of polar windows change them.
    polar::setGridSettingsListener([this](const polar::GridSettings& changed) {
        m_settings.detailLevel = changed.detailLevel;
        m_settings.drawBoundaries = changed.drawBoundaries ? 1 : 0;
        m_settings.redrawOutlines = changed.redrawOutlines ? 1 : 0;
        m_settings.gridOneDegree = changed.gridOneDegree ? 1 : 0;
        m_settings.gridLineColour = polar::referenceOfColour(changed.gridLineColour);
        m_settings.gridOutlineColour = polar::referenceOfColour(changed.gridOutlineColour);
        m_settings.gridMarkerColour = polar::referenceOfColour(changed.gridMarkerColour);
    });
}

void CHalvexApp::publishGridLocation() {
    // The marker and the distance readout need a location the user has set.
    polar::GridSettings& g = polar::gridSettings();
    // Reset first, so that an unset location leaves no earlier marker behind.
    g.userLocation.reset();
    if (m_settings.locationSet == 0)
        return;
    // The stored index is clamped to 0 to 6, so 9 uses entry 6.
    const std::size_t current =
        static_cast<std::size_t>(std::clamp(m_settings.locationIndex, 0, 6));
    g.userLocation = polar::GroundPoint{m_settings.locations[current].latitude,
                                        m_settings.locations[current].longitude};
}

void CHalvexApp::publishGeoReceptionSettings() {
    // The reception's settings are rebuilt from m_settings and the station directory on each call.
    if (m_geoReception)
        m_geoReception->setSettings(geoSettingsFrom(m_settings, platform::StationDir::path()));
}

void CHalvexApp::createGeoReception() {
    m_geoReception = std::make_unique<reception::CGeoReception>();
    CMainFrame* frame = m_frame.get();
    // The host callbacks send reception status to the main frame through a raw frame pointer.
    reception::GeoReceptionHost host;
    host.setStatus = [frame](const QString& text) { frame->SetGeoStatus(text); };
    host.showStatusBar = [frame](bool show) { frame->ShowGeoStatusBar(show); };
    host.setButtons = [frame](bool start, bool save) { frame->SetGeoButtons(start, save); };
    host.setRunning = [frame](bool running) { frame->setGeoReceptionRunning(running); };
    host.setSaveMarked = [frame](bool marked) { frame->setGeoSaveMarked(marked); };
    // True only when polar reception is running on the same COM port and both inputs use the
    // serial interface, which is source 0. Audio inputs share no port.
    host.polarOnSamePort = [this] {
        return m_polarReception && m_polarReception->isRunning() &&
               m_settings.polarComPort == m_settings.geoComPort && !m_settings.geoSource &&
               !m_settings.polarSource;
    };
    host.polarAutosave = [this] { return m_polarReception && m_polarReception->autosaveOn(); };
    m_geoReception->setHost(std::move(host));
    m_geoReception->setDialogParent(frame);
    publishGeoReceptionSettings();
    // The scheduler dialog is opened modally through this static hook, on the default schedule
    // file.
    GeoSetup::setChannelSchedulerOpener([](QWidget* parent) {
        reception::ChannelSchedulerDialog dialog(reception::ChannelSchedule::defaultPath(), parent);
        dialog.exec();
    });
}

void CHalvexApp::publishPolarReceptionSettings() {
    if (m_polarReception)
        m_polarReception->setSettings(polarSettingsFrom(m_settings, platform::StationDir::path()));
}

void CHalvexApp::createPolarReception() {
    // Must follow createGeoReception: the unattended commands below take both receptions by
    // reference, and the host callbacks use both.
    m_polarReception = std::make_unique<polar::CPolarReception>();
    CMainFrame* frame = m_frame.get();
    polar::PolarReceptionHost host;
    host.setStatus = [frame](const QString& text) { frame->SetPolarStatus(text); };
    host.showStatusBar = [frame](bool show) { frame->ShowPolarStatusBar(show); };
    host.setButtons = [frame](bool start, bool save) { frame->SetPolarButtons(start, save); };
    host.setRunning = [frame](bool running) { frame->setPolarReceptionRunning(running); };
    host.setSaveMarked = [frame](bool marked) { frame->setPolarSaveMarked(marked); };
    host.geoOnSamePort = [this] {
        return m_geoReception && m_geoReception->isRunning() &&
               m_settings.polarComPort == m_settings.geoComPort && !m_settings.geoSource &&
               !m_settings.polarSource;
    };
    host.resumeGeo = [this] {
        // The port goes back to a geostationary reception that lent it.
        if (m_geoReception)
            m_geoReception->core().takeBackPort();
    };
    // False until the unattended commands exist and report that the geostationary start-up has
    // finished.
    host.geoStartupDone = [this] { return m_unattended && m_unattended->geoStartupDone(); };
    host.suspendGeo = [this] {
        if (m_unattended)
            m_unattended->suspendGeo();
    };
    // Each automatic pass that starts is handed to the SDR follower, which exists only after
    // createAudioSources.
    host.passStarted = [this](const polar::PolarScheduleEntry& pass) {
        if (m_sdrFollower)
            m_sdrFollower->follow(pass);
    };
    m_polarReception->setHost(std::move(host));
    m_polarReception->setDialogParent(frame);
    publishPolarReceptionSettings();
    m_unattended = std::make_unique<UnattendedCommands>(m_settings, *m_polarReception,
                                                        *m_geoReception, *frame);
}

void CHalvexApp::createAudioSources() {
    // Must come after both receptions: the playback host and showAudioFaults call them without
    // null checks.
    m_audioSources = std::make_unique<AudioSources>();
    m_sdrFollower = std::make_unique<SdrPassFollower>(*m_audioSources, m_settings);
    // The sources now exist and get their settings; the earlier publish skipped them.
    publishAudioSources();
    PlaybackHost host;
    // Playing a recording starts the chosen reception as its menu command would, with freshly
    // published settings. Geostationary reception starts without auto save.
    host.start = [this](receiver::LinkRole role) {
        if (role == receiver::LinkRole::Polar) {
            publishPolarReceptionSettings();
            return m_polarReception->startCommand();
        }
        publishGeoReceptionSettings();
        return m_geoReception->startCommand(false);
    };
    host.stop = [this](receiver::LinkRole role) {
        if (role == receiver::LinkRole::Polar)
            m_polarReception->StopReception();
        else
            m_geoReception->StopReception();
    };
    host.running = [this](receiver::LinkRole role) {
        return role == receiver::LinkRole::Polar ? m_polarReception->isRunning()
                                                 : m_geoReception->isRunning();
    };
    host.markForSaving = [this](receiver::LinkRole role) {
        // Only a picture that is being read and is not yet marked gets marked, so repeated calls
        // never toggle the mark off.
        if (role == receiver::LinkRole::Polar) {
            if (m_polarReception->core().state() == polar::PolarState::ReadingImage &&
                !m_polarReception->core().saveMarked())
                m_polarReception->ToggleSaveMark();
        } else if (m_geoReception->lastState() == receiver::GeoState::ReadingImage &&
                   !m_geoReception->saveMarked()) {
            m_geoReception->ToggleSaveMark();
        }
    };
    host.awaitNextPicture = [this](receiver::LinkRole role) {
        // The geostationary window goes on to the next picture by itself.
        if (role == receiver::LinkRole::Polar)
            m_polarReception->core().awaitNextPicture();
    };
    m_playback =
        std::make_unique<RecordingPlayback>(*m_audioSources, std::move(host), m_frame.get());
    // Every 500 ms the SDR follower is polled and audio faults are shown.
    m_audioFaultTimer.setInterval(500);
    connect(&m_audioFaultTimer, &QTimer::timeout, this, &CHalvexApp::showAudioFaults);
    m_audioFaultTimer.start();
}

void CHalvexApp::publishAudioSources() {
    if (!m_audioSources)
        return;
    for (const auto role : {receiver::LinkRole::Geostationary, receiver::LinkRole::Polar})
        m_audioSources->setSettings(role, audioSourceSettingsFrom(m_settings, role));
}

void CHalvexApp::receiveFromRecording() {
    const QString path = QFileDialog::getOpenFileName(
        m_frame.get(), QStringLiteral("From Recording"), platform::StationDir::path(),
        QStringLiteral("Recordings (*.wav *.flac *.ogg *.oga *.aiff *.aif);;Raw SDR I/Q (*.cu8 "
                       "*.cs16 *.cf32 *.raw *.iq);;All Files (*)"));
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    // The choice dialog decides which reception plays the file, whether it plays in real time, and
    // the file's kind.
    RecordingChoiceDialog choice(path, m_frame.get());
    if (choice.exec() != QDialog::Accepted)
        return;
    m_playback->play(choice.role(), path, choice.realTime(), choice.kind());
}

// A source that fails, ends or stalls says so in its reception bar; the
// reception itself stops or waits as it does for a silent interface.
void CHalvexApp::showAudioFaults() {
    if (m_sdrFollower)
        m_sdrFollower->poll(platform::stationClockSeconds());
    for (const receiver::LinkRole role :
         {receiver::LinkRole::Geostationary, receiver::LinkRole::Polar}) {
        const bool polarRole = role == receiver::LinkRole::Polar;
        const bool running =
            polarRole ? m_polarReception->isRunning() : m_geoReception->isRunning();
        const auto device = m_audioSources->device(role);
        // A fault is shown only while that role's reception runs. With no device, or with the
        // reception stopped, the expected text is empty.
        const QString fault = device && running ? device->fault() : QString();
        QString& shown = m_audioFaultShown[static_cast<int>(role)];
        // Only changes are acted on, so status text the reception writes between ticks is not
        // overwritten every 500 ms. For example, a fault that appears is shown once; when it
        // clears, the reception's own status is shown again.
        if (fault == shown)
            continue;
        shown = fault;
        if (fault.isEmpty()) {
            // The source gives audio again: the bar shows the reception's state.
            if (polarRole)
                m_polarReception->core().reshowStatus();
            else
                m_geoReception->reshowStatus();
            continue;
        }
        if (polarRole)
            m_frame->SetPolarStatus(fault);
        else
            m_frame->SetGeoStatus(fault);
    }
}

bool CHalvexApp::polarLiveViewActive() const {
    // True only when a polar reception runs, has a live view, and that view is the frame's active
    // view.
    return m_polarReception && m_polarReception->isRunning() && m_frame &&
           m_polarReception->liveView() &&
           m_frame->activeView() == static_cast<QWidget*>(m_polarReception->liveView());
}

void CHalvexApp::openPolarLevelDialog() {
    receiver::CReceiverLink* link = m_polarReception->link();
    // Without a receiver link there is no level to set.
    if (!link)
        return;
    reception::LevelTarget target;
    target.control = &link->levelControl();
    target.setEntryName = [link](const QString& name) { link->setLevelEntryName(name); };
    // The geostationary dialog below leaves this field unset.
    target.geostationary = false;
    reception::LevelDialog dialog(target, link->interfaceType() == receiver::InterfaceType::C,
                                  m_frame.get());
    reception::LevelIndicator* indicator = dialog.indicator();
    // The indicator receives peaks only while the modal dialog runs. The callback is removed after
    // exec returns, before the local dialog and its indicator are destroyed.
    m_polarReception->AttachLevelWindow([indicator](int peak) { indicator->setPeak(peak); });
    dialog.exec();
    m_polarReception->DetachLevelWindow();
}

void CHalvexApp::openGeoLevelDialog() {
    receiver::CReceiverLink* link = m_geoReception->link();
    if (!link)
        return;
    reception::LevelTarget target;
    target.control = &link->levelControl();
    target.setEntryName = [link](const QString& name) { link->setLevelEntryName(name); };
    reception::LevelDialog dialog(target, link->interfaceType() == receiver::InterfaceType::C,
                                  m_frame.get());
    reception::LevelIndicator* indicator = dialog.indicator();
    m_geoReception->AttachLevelWindow([indicator](int peak) { indicator->setPeak(peak); });
    dialog.exec();
    m_geoReception->DetachLevelWindow();
}

bool CHalvexApp::InitInstance() {
    // Read first; a file named on the command line later replaces the configuration loaded at
    // start-up.
    parseCommandLine();
    // Date and time texts follow the user's own locale.
    QLocale::setDefault(QLocale::system());
    m_store = std::make_unique<platform::SettingsStore>(QString::fromLatin1(kHalvexTitle));
    // A station without stored settings is starting for the first time.
    m_firstStart = !QFileInfo::exists(m_store->fileName());
    m_qapp.setStyleSheet(QStringLiteral("QDialog { background-color: rgb(192, 192, 192); }"));

    m_settings = readHalvexSettings(*m_store);
    // Receptions and audio sources do not exist yet, so only imaging, grid and display-time
    // settings take effect here.
    publishSettings();
    m_trackingHost = std::make_unique<HalvexTrackingHost>(*this);
    tracking::setTrackingHost(m_trackingHost.get());
    {
        // The index is clamped to 0 to 6 as in publishGridLocation. Unlike the grid marker, this
        // location is used even when none has been set.
        const std::size_t current =
            static_cast<std::size_t>(std::clamp(m_settings.locationIndex, 0, 6));
        SkorvalSetUserLocation(m_settings.locations[current].latitude,
                               m_settings.locations[current].longitude);
    }
    // A missing level list leaves it empty: the default level then applies.
    receiver::LevelList::instance().load(receiver::LevelList::defaultPath());
    imaging::setBoundarySegments(imaging::loadBoundaryMap());

    m_frame = std::make_unique<CMainFrame>(*this);
    m_configuration = std::make_unique<HalvexConfiguration>(*this);
    // Templates are registered before the frame is created; the animation template is kept for New
    // Sequence.
    registerDocumentTypes();
    if (!m_frame->create())
        return false;
    // This order is required: polar creation uses the geostationary reception, and the audio
    // sources' host uses both.
    createGeoReception();
    createPolarReception();
    createAudioSources();
    m_frame->setApplicationTarget(this);
    QStringList recent;
    // Empty entries are dropped, so gaps in the stored list close up.
    for (int i = 1; i <= platform::MdiFrame::kRecentFileCount; ++i) {
        const QString f = m_store->readText(kRecentSection, QStringLiteral("File%1").arg(i));
        if (!f.isEmpty())
            recent << f;
    }
    m_frame->setRecentFiles(recent);
    m_gps = std::make_unique<HalvexGps>(*this);
    m_gps->start();

    // A file given on the command line is opened instead of the start-up configuration.
    if (!m_commandLineFile.isEmpty())
        m_frame->openDocumentFile(m_commandLineFile);
    else
        m_configuration->loadAtStartup();
    // Reopens the radiofax window if it was left listening with Auto Save on.
    resumeFaxStation();

    // A stored window state of 3 opens the frame maximized; any other value shows it normally.
    if (m_settings.windowState == 3)
        m_frame->showMaximized();
    else
        m_frame->show();
    StartupPicture::showFile(platform::StationDir::findFile(QStringLiteral("HALVEX.SPB")));

    // The filter and m_started come last, so idle messages are sent only once the windows exist.
    m_qapp.installEventFilter(this);
    m_started = true;
    m_idle.start();
    return true;
}

void CHalvexApp::offerFreshElements() {
    // Once the main window is up: a first start's element sets are the ones
    // shipped, months old by the time anyone installs them.
    if (m_frame && (m_firstStart || m_offerElementUpdate))
        QTimer::singleShot(0, m_frame.get(), [this] { offerElementUpdate(*m_frame); });
}

int CHalvexApp::ExitInstance() {
    // Stops idle broadcasts during shutdown.
    m_idle.stop();
    m_started = false;
    if (m_gps)
        m_gps->stop();
    // Closing the main window closed every document first, and a reception
    // window's document ends its picture as it closes (kept or offered); what
    // still runs here has no window left to hold a picture.
    if (m_geoReception)
        m_geoReception->StopReception();
    if (m_polarReception)
        m_polarReception->StopReception();
    // The main window's close has recorded it already, unless the program ends
    // some other way with the Radiofax window still open.
    if (m_faxWindow)
        recordFaxStation();
    if (m_store) {
        // The calibration dialog of the picture windows changes these in use.
        const imaging::ImagingSettings& is = imaging::imagingSettings();
        m_settings.lowTemp = is.lowTemp;
        m_settings.lowValue = is.lowValue;
        m_settings.highTemp = is.highTemp;
        m_settings.highValue = is.highValue;
        writeHalvexSettings(*m_store, m_settings);
        receiver::LevelList::instance().save(receiver::LevelList::defaultPath());
        if (m_frame) {
            const QStringList recent = m_frame->recentFiles();
            // Every slot is written, with empty text past the end of the list, so entries left
            // from a longer earlier list are cleared.
            for (int i = 1; i <= platform::MdiFrame::kRecentFileCount; ++i)
                m_store->writeText(kRecentSection, QStringLiteral("File%1").arg(i),
                                   i <= recent.size() ? recent[i - 1] : QString());
        }
        m_store->sync();
    }
    return 0;
}

void CHalvexApp::registerDocumentTypes() {
    m_frame->registerTemplate(imaging::imageDocumentTemplate());
    m_frame->registerTemplate(polar::polarDocumentTemplate());
    m_frame->registerTemplate(polar::sectionDocumentTemplate());
    m_frame->registerTemplate(imaging::chartDocumentTemplate());
    // The animation template pointer is kept; New Sequence creates documents from it and is
    // enabled only when it is set.
    m_animTemplate = m_frame->registerTemplate(imaging::animDocumentTemplate());
    m_frame->registerTemplate(tracking::trackDocumentTemplate());
    m_frame->registerTemplate(HalvexConfiguration::documentTemplate());
}

bool CHalvexApp::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        // Any key, click, move or wheel restarts the idle countdown. Input that arrives before
        // InitInstance finishes is ignored.
        if (m_started)
            m_idle.start();
        break;
    default:
        break;
    }
    // Events are never consumed here.
    return QObject::eventFilter(watched, event);
}

void CHalvexApp::sendIdleNotification() {
    // Sent only between the end of start-up and the start of shutdown.
    if (m_started && m_frame)
        m_frame->broadcastToDescendants(platform::pmsg::kIdle);
}

bool CHalvexApp::onCommand(int id) {
    // Tracking commands are tried first, then the unattended commands, then this switch. Ids that
    // none of them claim go to the element commands, whose result is returned.
    if (tracking::TrackingService::instance().onCommand(id))
        return true;
    if (m_unattended && m_unattended->onCommand(id))
        return true;
    switch (id) {
    case halvex::cmd::kGpsSetup:
        if (m_gps)
            m_gps->openSetup();
        return true;
    case halvex::cmd::kLoadConfiguration:
        m_configuration->openLoadDialog();
        return true;
    case halvex::cmd::kSaveConfiguration:
        m_configuration->saveConfiguration();
        return true;
    case halvex::cmd::kNewSequence:
        publishGeoReceptionSettings();
        m_frame->newDocument(m_animTemplate);
        return true;
    case halvex::cmd::kOptions: {
        // Settings are republished only when the dialog is accepted.
        OptionsDialog dialog(m_settings, m_frame.get());
        if (dialog.exec() == QDialog::Accepted)
            publishSettings();
        return true;
    }
    case halvex::cmd::kReceptionOptions: {
        ReceptionOptionsSheet sheet(m_settings, programDirectory(), m_frame.get());
        if (sheet.exec() == QDialog::Accepted)
            publishSettings();
        return true;
    }
    case halvex::cmd::kReceiveGeo:
    case halvex::cmd::kAutoSaveGeo:
        publishGeoReceptionSettings();
        // Both commands use the same start; only Auto Save passes true.
        m_geoReception->startCommand(id == halvex::cmd::kAutoSaveGeo);
        return true;
    case halvex::cmd::kGeoStart:
        m_geoReception->StartNow();
        return true;
    case halvex::cmd::kGeoSave:
        m_geoReception->ToggleSaveMark();
        return true;
    case halvex::cmd::kGeoCancel:
        m_geoReception->StopReception();
        return true;
    case halvex::cmd::kScheduleGeo: {
        reception::GeoScheduleDialog dialog(reception::AutosaveSchedule::defaultPath(),
                                            m_frame.get());
        dialog.exec();
        return true;
    }
    case halvex::cmd::kLevels: {
        reception::DefaultLevelsDialog dialog(m_settings.levelNames, m_settings.autoLevelSet,
                                              m_frame.get());
        if (dialog.exec() == QDialog::Accepted)
            publishSettings();
        return true;
    }
    case halvex::cmd::kReceivePolar:
        publishPolarReceptionSettings();
        m_polarReception->startCommand();
        return true;
    case halvex::cmd::kPolarStart:
        m_polarReception->StartNow();
        return true;
    case halvex::cmd::kPolarSave:
        m_polarReception->ToggleSaveMark();
        return true;
    case halvex::cmd::kPolarCancel:
        m_polarReception->StopReception();
        return true;
    case halvex::cmd::kSetLevel:
        // Set Level opens the polar dialog when the polar live view is active. Otherwise it opens
        // the geostationary one, which returns early if there is no link.
        if (polarLiveViewActive())
            openPolarLevelDialog();
        else
            openGeoLevelDialog();
        return true;
    case halvex::cmd::kReceiveRecording:
        receiveFromRecording();
        return true;
    case halvex::cmd::kReceiveFax:
        openFaxWindow();
        return true;
    case halvex::cmd::kPortTest:
        receiver::runPortTest(m_frame.get(), m_settings.geoComPort, m_settings.polarComPort,
                              m_store.get());
        return true;
    default:
        break;
    }
    return tracking::elementCommand(id);
}

bool CHalvexApp::onUpdateCommand(platform::CommandState& state) {
    // Same order as onCommand, except that element command state is asked before the unattended
    // commands. False means the id is not handled here.
    if (tracking::TrackingService::instance().onUpdateCommand(state))
        return true;
    if (tracking::elementCommandState(state))
        return true;
    if (m_unattended && m_unattended->onUpdateCommand(state))
        return true;
    switch (state.id) {
    case halvex::cmd::kNewSequence:
        state.enabled = m_animTemplate != nullptr;
        return true;
    case halvex::cmd::kOptions:
    case halvex::cmd::kReceptionOptions:
    case halvex::cmd::kGpsSetup:
    case halvex::cmd::kLoadConfiguration:
    case halvex::cmd::kSaveConfiguration:
        state.enabled = true;
        return true;
    case halvex::cmd::kPortTest:
        // The test opens every port: it waits while a reception holds one.
        state.enabled = !(m_geoReception && m_geoReception->isRunning()) &&
                        !(m_polarReception && m_polarReception->isRunning());
        return true;
    case halvex::cmd::kReceivePolar:
        state.enabled = m_polarReception && m_polarReception->startCommandEnabled();
        return true;
    case halvex::cmd::kReceiveRecording:
        // A recording can be played only when none is playing and at least one reception could
        // start.
        state.enabled =
            m_playback && !m_playback->active() &&
            (m_polarReception->startCommandEnabled() || m_geoReception->startCommandEnabled());
        return true;
    case halvex::cmd::kReceiveGeo:
    case halvex::cmd::kAutoSaveGeo:
        state.enabled = m_geoReception && m_geoReception->startCommandEnabled();
        return true;
    case halvex::cmd::kScheduleGeo:
    case halvex::cmd::kLevels:
    case halvex::cmd::kReceiveFax:
        state.enabled = true;
        return true;
    case halvex::cmd::kSetLevel:
        // Only in the live reception window.
        state.enabled = (m_geoReception && m_geoReception->isRunning() && m_frame &&
                         m_frame->activeView() == m_geoReception->liveView()) ||
                        polarLiveViewActive();
        return true;
    default:
        return false;
    }
}

void CHalvexApp::recordFaxStation() {
    // A radiofax station left listening by the schedule listens again next time.
    m_settings.faxResume =
        m_faxWindow && m_faxWindow->listening() && m_faxWindow->choice().autoSave ? 1 : 0;
    if (m_faxWindow)
        m_settings.faxListening = m_faxWindow->choice();
}

void CHalvexApp::resumeFaxStation() {
    // Both the resume flag and the stored Auto Save must be set.
    if (!m_settings.faxResume || !m_settings.faxListening.autoSave)
        return;
    openFaxWindow();
    // Auto Save stays off without a schedule, and then there is nothing to keep;
    // a source that cannot be opened leaves the window showing why.
    if (m_faxWindow && m_faxWindow->choice().autoSave)
        m_faxWindow->startListening();
}

void CHalvexApp::openFaxWindow() {
    // The window is made once and reused; later calls only show and focus it.
    if (!m_faxWindow) {
        m_faxWindow = new fax::FaxReceptionWindow(platform::StationDir::path());
        m_faxWindow->setChoice(m_settings.faxListening);
        // The choice is copied into the settings on every change, so it is saved even if the
        // window has gone by exit.
        connect(m_faxWindow, &fax::FaxReceptionWindow::choiceChanged, m_faxWindow, [this] {
            if (m_faxWindow)
                m_settings.faxListening = m_faxWindow->choice();
        });
        // A chart chosen in the window opens as a document in the frame.
        connect(m_faxWindow, &fax::FaxReceptionWindow::chartChosen, m_faxWindow,
                [this](const QString& path) { m_frame->openDocumentFile(path); });
        QMdiSubWindow* sub = m_frame->mdiArea()->addSubWindow(m_faxWindow);
        // Room for a chart a third of its width tall.
        sub->resize(960, 640);
    }
    m_faxWindow->show();
    m_faxWindow->setFocus();
    // The fax window's parent is the sub-window that addSubWindow made, and that sub-window is
    // activated.
    m_frame->mdiArea()->setActiveSubWindow(
        qobject_cast<QMdiSubWindow*>(m_faxWindow->parentWidget()));
}

} // namespace app
