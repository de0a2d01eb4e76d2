/*
 * Runs the program's start-up and shut-down and answers its option commands. InitInstance reads
 * the stored settings and level list, builds the main frame, restores recent files, opens a
 * command-line file and only then starts watching input; ExitInstance writes the same state back.
 * An application-wide event filter restarts a single-shot timer on each key, click, move or wheel
 * event, so the windows get an idle message once input has paused for 500 ms.
 */
#include "halvex_app.h"

#include "main_frame.h"
#include "options_dialog.h"
#include "reception_options.h"
#include "startup_picture.h"

#include "imaging/boundary_map.h"
#include "imaging/image_document_template.h"
#include "receiver/level_list.h"
#include "receiver/ui/port_test_dialog.h"

#include "platform/halvex_commands.h"
#include "platform/private_messages.h"
#include "platform/settings_store.h"
#include "platform/station_dir.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>

namespace app {

namespace {
// Becomes null when the application object is destroyed, so instance() returns null from then on.
QPointer<CHalvexApp> g_app;
const QString kRecentSection = QStringLiteral("Recent File List");
// How long the program must have been free of input before the windows are told
// that it is idle (their chance to refresh what follows the mouse).
constexpr int kIdleDelayMs = 500;
} // namespace

CHalvexApp::CHalvexApp(QApplication& qapp) : m_qapp(qapp) {
    g_app = this;
    m_idle.setSingleShot(true);
    m_idle.setInterval(kIdleDelayMs);
    connect(&m_idle, &QTimer::timeout, this, &CHalvexApp::sendIdleNotification);
}

CHalvexApp::~CHalvexApp() {
    m_qapp.removeEventFilter(this);
}

CHalvexApp* CHalvexApp::instance() {
    return g_app.data();
}

QString CHalvexApp::programDirectory() const {
    return platform::StationDir::path() + QLatin1Char('/');
}

void CHalvexApp::parseCommandLine() {
    const QStringList args = platform::withoutHomeArgument(QApplication::arguments());
    // Index 0 is the program; the first argument not starting with '-' is the file to open, and
    // later ones are ignored.
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (!args[i].startsWith(QLatin1Char('-'))) {
            m_commandLineFile = args[i];
            break;
        }
    }
}

bool CHalvexApp::InitInstance() {
    parseCommandLine();
    // Date and time texts follow the user's own locale.
    QLocale::setDefault(QLocale::system());
    m_store = std::make_unique<platform::SettingsStore>(QString::fromLatin1(kHalvexTitle));
    m_qapp.setStyleSheet(QStringLiteral("QDialog { background-color: rgb(192, 192, 192); }"));

    m_settings = readHalvexSettings(*m_store);
    // A missing level list leaves it empty: the default level then applies.
    receiver::LevelList::instance().load(receiver::LevelList::defaultPath());
    imaging::setBoundarySegments(imaging::loadBoundaryMap());

    m_frame = std::make_unique<CMainFrame>(*this);
    // Templates are registered before a command-line file is opened below, so one exists to open
    // it.
    registerDocumentTypes();
    if (!m_frame->create())
        return false;
    m_frame->setApplicationTarget(this);
    QStringList recent;
    // Empty slots are skipped, so the list holds only stored names in slot order.
    for (int i = 1; i <= platform::MdiFrame::kRecentFileCount; ++i) {
        const QString f = m_store->readText(kRecentSection, QStringLiteral("File%1").arg(i));
        if (!f.isEmpty())
            recent << f;
    }
    m_frame->setRecentFiles(recent);

    if (!m_commandLineFile.isEmpty())
        m_frame->openDocumentFile(m_commandLineFile);

    // A stored window state of 3 opens the frame maximized; any other value shows it normally.
    if (m_settings.windowState == 3)
        m_frame->showMaximized();
    else
        m_frame->show();
    StartupPicture::showFile(platform::StationDir::findFile(QStringLiteral("HALVEX.SPB")));

    m_qapp.installEventFilter(this);
    // Set last so no idle message is sent while start-up is still running.
    m_started = true;
    m_idle.start();
    return true;
}

int CHalvexApp::ExitInstance() {
    m_idle.stop();
    m_started = false;
    // The store exists only once InitInstance has made it; without it nothing is saved.
    if (m_store) {
        writeHalvexSettings(*m_store, m_settings);
        receiver::LevelList::instance().save(receiver::LevelList::defaultPath());
        if (m_frame) {
            const QStringList recent = m_frame->recentFiles();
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
}

bool CHalvexApp::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        if (m_started)
            m_idle.start();
        break;
    default:
        break;
    }
    // Events are passed on, never consumed.
    return QObject::eventFilter(watched, event);
}

void CHalvexApp::sendIdleNotification() {
    if (m_started && m_frame)
        m_frame->broadcastToDescendants(platform::pmsg::kIdle);
}

// Returns true when the command is handled here and false so it goes to other handlers.
bool CHalvexApp::onCommand(int id) {
    switch (id) {
    case halvex::cmd::kOptions: {
        OptionsDialog dialog(m_settings, m_frame.get());
        dialog.exec();
        return true;
    }
    case halvex::cmd::kReceptionOptions: {
        ReceptionOptionsSheet sheet(m_settings, programDirectory(), m_frame.get());
        sheet.exec();
        return true;
    }
    case halvex::cmd::kPortTest:
        receiver::runPortTest(m_frame.get(), m_settings.geoComPort, m_settings.polarComPort,
                              m_store.get());
        return true;
    default:
        return false;
    }
}

bool CHalvexApp::onUpdateCommand(platform::CommandState& state) {
    switch (state.id) {
    case halvex::cmd::kOptions:
    case halvex::cmd::kReceptionOptions:
    case halvex::cmd::kPortTest:
        state.enabled = true;
        return true;
    default:
        return false;
    }
}

} // namespace app
