#pragma once
// halvex's main window: the child windows of every picture, sequence and
// tracking window, the toolbars, the status bar with its clock and progress
// display, the reception and GPS status bars, and the main menu.

#include "platform/ui/mdi_frame.h"

class QLabel;
class QTimer;
class QToolBar;

namespace app {

class CHalvexApp;
class GpsStatusBar;
class ProgressDisplay;
class ReceptionStatusBar;

// Owned by the user-interface thread.
class CMainFrame : public platform::MdiFrame {
    Q_OBJECT
public:
    explicit CMainFrame(CHalvexApp& app);
    ~CMainFrame() override;

    // Builds the menus and bars, restores their layout and places the window.
    // False when a bar could not be made, which ends the program.
    bool create();

    void SetGeoStatus(const QString& text);
    void SetPolarStatus(const QString& text);
    void ShowGeoStatusBar(bool show);
    void ShowPolarStatusBar(bool show);
    void SetGeoButtons(bool startEnabled, bool saveEnabled);
    void SetPolarButtons(bool startEnabled, bool saveEnabled);
    // Whether a reception runs, for the bars' Cancel buttons; set by the
    // reception windows.
    void setGeoReceptionRunning(bool running) { m_geoRunning = running; }
    void setPolarReceptionRunning(bool running) { m_polarRunning = running; }
    // "Save" reads "*Save" while the picture being read is marked for saving.
    void setGeoSaveMarked(bool marked) { m_geoSaveMarked = marked; }
    void setPolarSaveMarked(bool marked) { m_polarSaveMarked = marked; }

    void showProgress(const QString& caption, double fraction) override;
    void endProgress(const QString& caption) override;

    ReceptionStatusBar* geoStatusBar() const { return m_geoBar; }
    ReceptionStatusBar* polarStatusBar() const { return m_polarBar; }
    GpsStatusBar* gpsStatusBar() const { return m_gpsBar; }
    QToolBar* mainToolBar() const { return m_mainToolBar; }
    QToolBar* imageControlBar() const { return m_imageBar; }
    ProgressDisplay* progressDisplay() const { return m_progress; }

    bool onCommand(int id) override;
    bool onUpdateCommand(platform::CommandState& state) override;

    // Copies the window's placement into the settings (written at exit).
    void storePlacement();
    // A configuration file is loaded rather than opened as a document.
    platform::Document* openDocumentFile(const QString& path) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void fileOpen() override;

private:
    void buildMenus();
    void buildToolBars();
    void buildStatusBar();
    void refreshClock();
    void openHelp();

    CHalvexApp& m_app;
    QToolBar* m_mainToolBar = nullptr;
    QToolBar* m_imageBar = nullptr;
    ReceptionStatusBar* m_geoBar = nullptr;
    ReceptionStatusBar* m_polarBar = nullptr;
    GpsStatusBar* m_gpsBar = nullptr;
    ProgressDisplay* m_progress = nullptr;
    QLabel* m_datePane = nullptr;
    QLabel* m_timePane = nullptr;
    QTimer* m_clock = nullptr;
    bool m_geoRunning = false;
    bool m_polarRunning = false;
    bool m_geoStartAllowed = false;
    bool m_geoSaveAllowed = false;
    bool m_polarStartAllowed = false;
    bool m_polarSaveAllowed = false;
    bool m_geoSaveMarked = false;
    bool m_polarSaveMarked = false;
    int m_openFilterIndex = 0;
};

} // namespace app
