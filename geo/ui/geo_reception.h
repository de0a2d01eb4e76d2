#pragma once
// CGeoReception: ties the window-free geostationary reception core to the
// windows. It polls the core four times a second, copies published lines into
// the "New Image" document and draws them, shows the core's texts in the
// "Geostationary Reception Status" bar, loads the palette of colour reception,
// and hands each complete picture to the animation sequences and the "Last
// Image" window; the core saves it.

#include "geo/geo_reception_core.h"

#include "halvex_view.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace reception {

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
    // The sequence takes pictures with rows lost to a fade as well; unset or
    // false, only whole ones.
    std::function<bool()> takesIncomplete;
};

// Owned by the application; user-interface thread only.
class CGeoReception : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 250;
    static constexpr int kSlots = GeoReceptionCore::kSlots;
    static constexpr int kMaxSlotPattern = 19;

    explicit CGeoReception(QObject* parent = nullptr);
    ~CGeoReception() override;

    static CGeoReception* instance();

    void setHost(GeoReceptionHost host) { m_host = std::move(host); }
    void setSettings(const GeoReceptionSettings& settings) {
        m_settings = settings;
        m_core.updateSettings(settings);
    }
    // The reception itself: lending the port, its worker's state.
    GeoReceptionCore& core() { return m_core; }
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
    bool isRunning() const { return m_core.running(); }
    CHalvexView* liveView() const { return m_liveView; }
    CHalvexView* lastView() const { return m_lastView; }
    bool saveMarked() const { return m_core.saveMarked(); }
    bool autosaveOn() const { return m_core.autosave(); }
    bool overlayLoaded() const { return m_core.overlay() != nullptr; }
    int lastState() const { return m_core.state(); }
    // The running link (level dialogs); null when not running.
    receiver::CReceiverLink* link() { return m_core.link(); }
    // Pictures completed since start-up, and the last autosave file written.
    int completedPictures() const { return m_core.completedPictures(); }
    QString lastSavedPath() const { return m_core.lastSavedPath(); }
    // How the last completed picture came: empty when clean, else its
    // "incomplete: rows a–b without signal".
    QString lastPictureReport() const { return m_core.lastPictureReport(); }
    // The running worker (tests act as a borrower of the port through it).
    receiver::GeoWorker* worker() { return m_core.worker(); }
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
    GeoReceptionEvents coreEvents();
    void drawLine(int line);
    void readingStarted();
    void pictureFinished(const GeoPictureDone& done);
    void loadPalette();
    static CColourTable landMaskColours();
    void failed(int messageId);
    void windowsStopped();
    void liveViewGone();

    struct Slot {
        bool inUse = false;
        QString pattern;
        SequenceFeed feed;
    };

    GeoReceptionCore m_core;
    GeoReceptionSettings m_settings;
    GeoReceptionHost m_host;
    QPointer<QWidget> m_dialogParent;
    QTimer m_timer;
    QPointer<CHalvexView> m_liveView;
    QPointer<CHalvexView> m_lastView;
    std::array<Slot, kSlots> m_slots;
    std::function<void(int)> m_levelWindow;
    bool m_autosaveChoice = false;
    bool m_loadingConfiguration = false;
    bool m_stopping = false;
    QString m_levelEntryName;
};

} // namespace reception
