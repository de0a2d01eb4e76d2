#pragma once
// CPolarReception: the one controller that ties the polar decoder to the
// windows. It opens the live "New Image" polar window, runs the window-free
// reception core on a 250 ms timer, draws each line as it is stored, follows the
// reception in the "Polar Reception Status" bar and, when the picture ends,
// fits the window to it and saves it when asked.

#include "polar/polar_reception_core.h"
#include "polar/polar_scheduler.h"
#include "polar/scheduled_reception.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class CHalvexNOAAView;
class QWidget;

namespace polar {

// The main window's side: the status bar and its buttons, and the
// geostationary reception's use of the same port.
struct PolarReceptionHost {
    std::function<void(const QString&)> setStatus;
    std::function<void(bool)> showStatusBar;
    std::function<void(bool start, bool save)> setButtons;
    std::function<void(bool)> setRunning;
    std::function<void(bool)> setSaveMarked;
    // Geostationary reception runs on the polar port.
    std::function<bool()> geoOnSamePort;
    // A geostationary reception suspended for the polar picture may go on.
    std::function<void()> resumeGeo;
    // The geostationary reception has finished its start-up; it is to lend the
    // shared port to a scheduled polar picture.
    std::function<bool()> geoStartupDone;
    std::function<void()> suspendGeo;
    // An automatic or scheduled pass has begun (an SDR tunes to it).
    std::function<void(const PolarScheduleEntry&)> passStarted;
};

// Owned by the application; user-interface thread only.
class CPolarReception : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 250;

    explicit CPolarReception(QObject* parent = nullptr);
    ~CPolarReception() override;

    static CPolarReception* instance();

    void setHost(PolarReceptionHost host) { m_host = std::move(host); }
    void setSettings(const PolarReceptionSettings& settings) { m_settings = settings; }
    const PolarReceptionSettings& settings() const { return m_settings; }
    void setDialogParent(QWidget* parent) { m_dialogParent = parent; }

    // "Receive a new NOAA / Polar Image": a new polar window that starts a
    // manual reception. False when nothing was started.
    bool startCommand();
    bool startCommandEnabled() const;
    // A new polar window that receives unattended: by the schedule's entries,
    // or (automatic) by the passes the automatic options give, asked every 5 s
    // until they are no longer there (the tracking window closed). The
    // station's deletion of old pictures comes with it.
    bool startUnattended(PolarMode mode, std::vector<PolarScheduleEntry> entries,
                         std::function<std::optional<AutoOptions>()> autoOptions,
                         ScheduledReceptionOptions options);
    PolarMode mode() const { return m_scheduler ? m_scheduler->mode() : PolarMode::Manual; }

    void StartReception(CHalvexNOAAView* liveView);
    void StopReception();
    void StartNow();
    void ToggleSaveMark();
    void Poll();
    void AttachLevelWindow(std::function<void(int peak)> showPeak);
    void DetachLevelWindow();

    bool isRunning() const { return m_core.running(); }
    bool autosaveOn() const { return m_core.autosave(); }
    // The reception's port is the geostationary one.
    bool samePortAsGeo() const { return m_core.running() && m_core.sharedPort(); }
    CHalvexNOAAView* liveView() const { return m_liveView; }
    PolarReceptionCore& core() { return m_core; }
    // The running link (level dialogs); null when not running.
    receiver::CReceiverLink* link();
    // The level-list entry to use (a configuration's): a running reception
    // takes it at once, otherwise the next start does.
    void setLevelEntryName(const QString& name);
    QString pendingLevelEntryName() const { return m_levelEntryName; }
    int polarState() const { return m_core.state(); }

signals:
    void runningChanged(bool running);
    void pictureSaved(const QString& path);

private:
    void lineStored(int row);
    void readingStarted();
    void pictureEnded(bool stopping);
    void noData();
    void liveViewGone();
    void documentClosing();
    // The window side of a reception that has ended.
    void ended();

    PolarReceptionCore m_core;
    PolarReceptionSettings m_settings;
    PolarReceptionHost m_host;
    QPointer<QWidget> m_dialogParent;
    QPointer<CHalvexNOAAView> m_liveView;
    QTimer m_timer;
    std::function<void(int)> m_levelWindow;
    bool m_stopping = false;
    // Unattended reception: the scheduler, its driver and the automatic source.
    std::unique_ptr<PolarScheduler> m_scheduler;
    std::unique_ptr<ScheduledPolarReception> m_scheduled;
    std::function<std::optional<AutoOptions>()> m_autoOptions;
    int m_ticks = 0;
    QString m_levelEntryName;
};

} // namespace polar
