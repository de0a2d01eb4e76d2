#pragma once
// The application object of halvex: starts the program in its fixed order, holds
// every setting in memory, handles the application-level commands and writes
// the settings back at exit.

#include "app/halvex_settings.h"

#include "platform/ui/command_target.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <memory>

class QApplication;

namespace platform {
class DocumentTemplate;
class SettingsStore;
} // namespace platform
namespace reception {
class CGeoReception;
}
namespace polar {
class CPolarReception;
}

namespace fax {
class FaxReceptionWindow;
}

namespace app {

class AudioSources;
class SdrPassFollower;
class CMainFrame;
class RecordingPlayback;
class HalvexConfiguration;
class HalvexGps;
class HalvexTrackingHost;
class UnattendedCommands;

// Owned by the user-interface thread.
class CHalvexApp : public QObject, public platform::CommandTarget {
    Q_OBJECT
public:
    explicit CHalvexApp(QApplication& qapp);
    ~CHalvexApp() override;

    static CHalvexApp* instance();

    // Start-up in its fixed order; false ends the program.
    bool InitInstance();
    // After start-up: offers fresh element sets when the database is stale, at
    // a first start or when --offer-element-update asks (the program's own
    // start, not a test's).
    void offerFreshElements();
    // Shut-down: writes every setting back; returns the exit code.
    int ExitInstance();

    HalvexSettings& settings() { return m_settings; }
    // Whether the Radiofax window is listening with Auto Save, kept for the next
    // start; the main window records it as it closes, before its windows go.
    void recordFaxStation();
    const HalvexSettings& settings() const { return m_settings; }
    platform::SettingsStore& settingsStore() { return *m_store; }
    CMainFrame* mainFrame() const { return m_frame.get(); }
    HalvexGps* gps() const { return m_gps.get(); }
    HalvexConfiguration* configuration() const { return m_configuration.get(); }
    UnattendedCommands* unattended() const { return m_unattended.get(); }
    // The station directory with a trailing separator.
    QString programDirectory() const;
    // Set when the command line named a file to open.
    QString commandLineFile() const { return m_commandLineFile; }

    // Hands the settings that other subsystems read to them, at start-up and
    // after a dialog changed them.
    void publishSettings();
    // The user location as the polar grid's marker and readout see it.
    void publishGridLocation();

    bool onCommand(int id) override;
    bool onUpdateCommand(platform::CommandState& state) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void parseCommandLine();
    void registerDocumentTypes();
    void sendIdleNotification();
    void createGeoReception();
    void publishGridSettings();
    void publishGeoReceptionSettings();
    void openGeoLevelDialog();
    void createPolarReception();
    void publishPolarReceptionSettings();
    void openPolarLevelDialog();
    bool polarLiveViewActive() const;
    // Recordings and audio commands as receivers.
    void createAudioSources();
    void publishAudioSources();
    void receiveFromRecording();
    // Receive > Radiofax...: the one Radiofax window, opened or brought forward.
    void openFaxWindow();
    // At start-up: the Radiofax window listening again, as it was at the last
    // exit with Auto Save on.
    void resumeFaxStation();
    void showAudioFaults();

    QApplication& m_qapp;
    std::unique_ptr<platform::SettingsStore> m_store;
    HalvexSettings m_settings;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<reception::CGeoReception> m_geoReception;
    std::unique_ptr<polar::CPolarReception> m_polarReception;
    std::unique_ptr<UnattendedCommands> m_unattended;
    std::unique_ptr<HalvexTrackingHost> m_trackingHost;
    std::unique_ptr<AudioSources> m_audioSources;
    std::unique_ptr<RecordingPlayback> m_playback;
    QPointer<fax::FaxReceptionWindow> m_faxWindow;
    QTimer m_audioFaultTimer;
    QString m_audioFaultShown[2];
    // An SDR on the polar input follows the automatic passes.
    std::unique_ptr<SdrPassFollower> m_sdrFollower;
    std::unique_ptr<HalvexGps> m_gps;
    std::unique_ptr<HalvexConfiguration> m_configuration;
    // "&New Sequence..." makes a document of this type.
    const platform::DocumentTemplate* m_animTemplate = nullptr;
    QString m_commandLineFile;
    // Offer fresh element sets at start when the database is stale: asked for
    // on the command line, or the station's first start.
    bool m_offerElementUpdate = false;
    bool m_firstStart = false;
    bool m_started = false;
    QTimer m_idle;
};

} // namespace app
