#pragma once
// CGeoReception: the one controller that ties the geostationary worker to the
// windows. It starts and stops the worker, polls it four times a second, copies
// finished lines into the "New Image" document and draws them, follows the
// worker's states in the "Geostationary Reception Status" bar, applies colour
// reception, and hands each complete picture to the animation sequences, the
// "Last Image" window and the autosave.

#include "autosave_schedule.h"

#include "imaging/halvex_view.h"
#include "receiver/geo_worker.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace imaging {
class OverlayMask;
}

namespace reception {

// What the reception reads from the program's settings when it starts.
struct GeoReceptionSettings {
    int portIndex = 0;
    // The device to open instead of COM<portIndex + 1> (tests).
    QString devicePath;
    // The stream comes this many times faster than real time (a simulator).
    int streamSpeed = 1;
    int polarPortIndex = 0;
    receiver::GeoSatellite satellite = receiver::GeoSatellite::Meteosat;
    bool goes8Mode = false;
    bool gmsSlipEnabled = false;
    int gmsSlipValue = 0;
    receiver::ReceiverInput input = receiver::ReceiverInput::Geostationary1;
    receiver::GeoChannelMode channelMode = receiver::GeoChannelMode::Channel1;
    bool autoLevelSet = true;
    // ReceiveLevels names for Meteosat, GOES, GMS.
    std::array<QString, 3> levelNames{QStringLiteral("Meteosat"), QStringLiteral("GOES"),
                                      QStringLiteral("GMS")};
    // Colour reception per channel and the palettes it loads.
    bool overlayIR = true;
    bool overlayVIS = true;
    bool overlayWV = true;
    QString paletteIR;
    QString paletteVIS;
    QString paletteWV;
    bool dualGeoWindow = false;
    bool bigGeoWindow = false;
    bool autosaveOverlay = true;
    // Where autosave files go.
    QString saveDirectory;
};

// The main window's side: the status bar and its buttons, and the polar
// reception's use of the port.
struct GeoReceptionHost {
    std::function<void(const QString&)> setStatus;
    std::function<void(bool)> showStatusBar;
    std::function<void(bool start, bool save)> setButtons;
    std::function<void(bool)> setRunning;
    std::function<void(bool)> setSaveMarked;
    // Polar reception runs on the geostationary port, and whether it was
    // started with Auto Save.
    std::function<bool()> polarOnSamePort;
    std::function<bool()> polarAutosave;
};

// A sequence that wants received pictures (animation).
struct SequenceFeed {
    // Set for a sequence that selects pictures by time: whether its minute table
    // is set for the minute of the day.
    std::function<bool(int minute)> wantsMinute;
    // Adds the finished picture (the live document, before it is handed on).
    std::function<void(CHalvexDoc& picture)> addPicture;
};

// Owned by the application; user-interface thread only.
class CGeoReception : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 250;
    static constexpr int kSlots = 20;
    static constexpr int kMaxSlotPattern = 19;

    explicit CGeoReception(QObject* parent = nullptr);
    ~CGeoReception() override;

    static CGeoReception* instance();

    void setHost(GeoReceptionHost host) { m_host = std::move(host); }
    void setSettings(const GeoReceptionSettings& settings) { m_settings = settings; }
    const GeoReceptionSettings& settings() const { return m_settings; }
    // Where windows and messages go; by default the main frame.
    void setDialogParent(QWidget* parent) { m_dialogParent = parent; }

    // --- commands -------------------------------------------------------------
    // Receive (autosave off) and Auto Save (on): asks message 1033 when polar
    // reception holds the same port, creates "New Image" (and "Last Image" with
    // the dual window) and starts. False when nothing was started.
    bool startCommand(bool autosave);
    bool startCommandEnabled() const;

    // --- the operations of the reception --------------------------------------
    void StartReception(CHalvexView* liveView);
    void StartAutosave(bool on);
    void SetLastView(CHalvexView* view);
    void StopReception();
    void StartNow();
    void ToggleSaveMark();
    void Poll();
    // Shows the reception's own state in its bar again (after a message about
    // its source that no longer holds).
    void reshowStatus();
    int AddSequence(const QString& name, SequenceFeed feed);
    void RemoveSequence(int slot);
    // The level window's indicator, fed with the measured peak while attached.
    void AttachLevelWindow(std::function<void(int peak)> showPeak);
    void DetachLevelWindow();

    // --- what the windows and tests look at -------------------------------------
    bool isRunning() const { return m_running; }
    CHalvexView* liveView() const { return m_liveView; }
    CHalvexView* lastView() const { return m_lastView; }
    bool saveMarked() const { return m_saveMark; }
    bool autosaveOn() const { return m_autosave; }
    bool overlayLoaded() const { return m_overlayLoaded; }
    int lastState() const { return m_lastState; }
    // The running link (level dialogs); null when not running.
    receiver::CReceiverLink* link();
    // Pictures completed since start-up, and the last autosave file written.
    int completedPictures() const { return m_completed; }
    QString lastSavedPath() const { return m_lastSaved; }
    // How the last completed picture came: empty when clean, else its
    // "incomplete: rows a–b without signal".
    QString lastPictureReport() const { return m_lastReport; }
    // The running worker (tests act as a borrower of the port through it).
    receiver::GeoWorker* worker() { return m_running ? m_worker.get() : nullptr; }
    // The level-list entry to use (a configuration's): a running reception
    // takes it at once, otherwise the next start does.
    void setLevelEntryName(const QString& name);
    QString pendingLevelEntryName() const { return m_levelEntryName; }
    // Settings changed while the reception runs (a configuration loaded): the
    // worker takes the satellite type and its GOES and GMS flags from its next
    // picture on, the input, channel and channel schedule at its next
    // selection. Nothing happens when the reception does not run.
    void applySettingsWhileRunning();
    // A configuration is being loaded: AddSequence then does not start reception.
    void setLoadingConfiguration(bool loading) { m_loadingConfiguration = loading; }

signals:
    void pictureCompleted();
    void runningChanged(bool running);

private:
    void status(const QString& text);
    void buttons(bool start, bool save);
    int lineBeforeFirst() const;
    void drawNewLines();
    void stateChanged(int state);
    void showOutage(bool noData);
    void readingStarted();
    void showReadingText();
    void applyColourReception(const QString& name, int satelliteType);
    std::unique_ptr<imaging::OverlayMask> overlayFor(const QString& name, int satelliteType) const;
    void pictureComplete(const receiver::FinishedPicture& finished);
    void stopWithMessage(int messageId);
    void liveViewGone();

    struct Slot {
        bool inUse = false;
        QString pattern;
        SequenceFeed feed;
    };

    GeoReceptionSettings m_settings;
    GeoReceptionHost m_host;
    QPointer<QWidget> m_dialogParent;
    std::unique_ptr<receiver::GeoWorker> m_worker;
    QTimer m_timer;
    bool m_running = false;
    QPointer<CHalvexView> m_liveView;
    QPointer<CHalvexView> m_lastView;
    int m_displayedLine = -1;
    int m_lastState = receiver::GeoState::Ended;
    QString m_pictureName;
    QString m_pictureTitle;
    int m_pictureType = 0;
    std::unique_ptr<imaging::OverlayMask> m_overlay;
    bool m_overlayLoaded = false;
    bool m_saveMark = false;
    bool m_autosaveChoice = false;
    bool m_autosave = false;
    std::vector<AutosaveEntry> m_schedule;
    std::array<Slot, kSlots> m_slots;
    std::function<void(int)> m_levelWindow;
    bool m_startAllowed = false;
    bool m_saveAllowed = false;
    // The worker's count of pictures begun when this window last took one up.
    int m_readingSerial = 0;
    // The picture read without signal so far, as shown in the status bar.
    QString m_gapsShown;
    // No data has come for a while; the status bar says so.
    bool m_showingNoData = false;
    int m_completed = 0;
    QString m_lastSaved;
    QString m_lastReport;
    bool m_loadingConfiguration = false;
    bool m_stopping = false;
    QString m_levelEntryName;
};

} // namespace reception
