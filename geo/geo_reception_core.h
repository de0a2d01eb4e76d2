#pragma once
// The window-free heart of a geostationary reception: starts and stops the
// geostationary worker, is polled four times a second, follows the worker's
// states with the texts and button states of the reception bar, hands each
// newly published line and each finished picture to whoever shows them, and
// saves finished pictures by the autosave schedule or the save mark. The
// reception window drives it on the user-interface thread and draws what it
// reports; the headless station drives it the same way without windows.
//
// The port is lent to a polar reception or the GPS reader only through
// lendPort() and takeBackPort(): nothing else writes the worker's state.
//
// Owned by one thread (the user-interface thread in halvex); it shares only the
// worker's atomics and published lines with the worker thread.

#include "autosave_schedule.h"

#include "receiver/geo_worker.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace imaging {
class OverlayMask;
}

namespace reception {

// What a geostationary reception reads from the program's settings when it
// starts.
struct GeoReceptionSettings {
    int portIndex = 0;
    // The device to open instead of COM<portIndex + 1> (tests).
    QString devicePath;
    // The stream comes this many times faster than real time (a simulator).
    int streamSpeed = 1;
    // A polar reception may borrow this reception's port.
    bool sharedPort = false;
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
    // Colour reception per channel and the palettes the window loads with it.
    bool overlayIR = true;
    bool overlayVIS = true;
    bool overlayWV = true;
    QString paletteIR;
    QString paletteVIS;
    QString paletteWV;
    // The window's layout: a "Last Image" beside "New Image", and full size.
    bool dualGeoWindow = false;
    bool bigGeoWindow = false;
    // Saved pictures keep the land mask burnt in.
    bool autosaveOverlay = true;
    // Where autosave files go.
    QString saveDirectory;
};

// A picture the worker has finished, as the reception hands it on.
struct GeoPictureDone {
    const receiver::FinishedPicture& finished;
    // "ASYNC" and "Unsynchronized Image" for a picture started by hand.
    QString name;
    QString title;
    // The land mask burnt into this picture, or null.
    const imaging::OverlayMask* overlay = nullptr;
    // The picture is the one whose lines were being shown (the window was not
    // held up past its end).
    bool current = false;
    // Local minute of the day at which its first line started.
    int startMinute = 0;
};

// What the reception reports; every member may be left empty.
struct GeoReceptionEvents {
    std::function<void(const QString&)> status;
    std::function<void(bool start, bool save)> buttons;
    std::function<void(bool marked)> saveMarked;
    // Reading began: the picture's name and title are known and the land mask
    // (overlay(), or none) chosen.
    std::function<void()> readingStarted;
    // Line n (counted from the top) has been published and may be copied with
    // copyLine().
    std::function<void(int line)> lineReady;
    // A picture has ended, before it is saved.
    std::function<void(const GeoPictureDone&)> pictureFinished;
    // Autosave is on and the schedule does not ask for this picture.
    std::function<void(const GeoPictureDone&)> pictureSkipped;
    std::function<void(const GeoPictureDone&, const QString& path)> pictureSaved;
    // A picture to be saved could not be written, for the system's reason
    // given; the reception goes on.
    std::function<void(const GeoPictureDone&, const QString& why)> saveFailed;
    // Everything about the picture is done (saved or not).
    std::function<void()> pictureHandled;
    // No data has come for a while (true), or data is back (false).
    std::function<void(bool silent)> outage;
    // The level meter's peak while a level window watches it.
    std::function<void(int peak)> peak;
    // The worker gave up (no data at start, no memory): the reception has
    // stopped, and the message of this number tells the user why.
    std::function<void(int messageId)> failed;
};

class GeoReceptionCore {
public:
    static constexpr int kSlots = 20;

    GeoReceptionCore();
    ~GeoReceptionCore();
    GeoReceptionCore(const GeoReceptionCore&) = delete;
    GeoReceptionCore& operator=(const GeoReceptionCore&) = delete;

    void setEvents(GeoReceptionEvents events) { m_events = std::move(events); }

    // Starts the worker. The level-list entry, when given, is a
    // configuration's. False when a reception runs already or the worker could
    // not start.
    bool start(const GeoReceptionSettings& settings, const QString& levelEntryName = {});
    // A picture cut short by a stop is kept only with more lines than this.
    static constexpr int kMinKeptLines = 10;

    // Stops the worker and waits for it. The picture in hand, cut short, is
    // handled as a finished one (saved by the schedule or the save mark) when
    // it has more than kMinKeptLines lines.
    void stop();
    // One tick of the 250 ms poll.
    void poll();
    // Autosave by the schedule (GEOSCHED.SCH), on or off; false when asked on
    // and the schedule has no entries (autosave stays off).
    bool setAutosave(bool on);
    // "Start": read at once without waiting for the start tone.
    void startNow();
    // "Save": marks the picture being read for saving.
    void toggleSaveMark();
    // Shows the reception's own state in its bar again.
    void reshowStatus();
    // The level window is attached: pass it the peak at every poll.
    void setWatchingLevel(bool on);
    // A configuration's level-list entry: taken at once while running.
    void setLevelEntryName(const QString& name);
    // Settings changed (the options): colour reception, the saved land mask
    // and the save directory apply from the next picture on.
    void updateSettings(const GeoReceptionSettings& settings) { m_settings = settings; }
    // Settings changed while running (a configuration loaded): as above, and
    // the worker takes the satellite type and its GOES and GMS flags from its
    // next picture on, the input, channel and channel schedule at its next
    // selection.
    void applySettings(const GeoReceptionSettings& settings);

    // The port's other user (a polar pass, the GPS reader) wants it: a
    // reception that is only waiting for its start tone, or any reception when
    // forced (a scheduled polar picture comes first), lends it and is
    // suspended. True when it is suspended now.
    bool lendPort(bool force);
    // The port comes back: a suspended reception waits for its start tone again.
    void takeBackPort();

    bool running() const { return m_running; }
    int state() const { return m_lastState; }
    bool autosave() const { return m_autosave; }
    bool saveMarked() const { return m_saveMark; }
    bool dataPresent() const { return m_worker && m_worker->dataPresent(); }
    const QString& pictureName() const { return m_pictureName; }
    const QString& pictureTitle() const { return m_pictureTitle; }
    int pictureType() const { return m_pictureType; }
    // The land mask of the picture being read (colour reception), or null.
    const imaging::OverlayMask* overlay() const { return m_overlay.get(); }
    // The window could not show the mask's palette: the mask is dropped.
    void dropOverlay();
    // Copies published line n (kGeoWidth bytes); false when it is not there.
    bool copyLine(int line, std::span<std::uint8_t> out) const;
    int completedPictures() const { return m_completed; }
    QString lastSavedPath() const { return m_lastSaved; }
    QString lastPictureReport() const { return m_lastReport; }
    // The running worker and link; null when not running.
    receiver::GeoWorker* worker() { return m_running ? m_worker.get() : nullptr; }
    receiver::CReceiverLink* link() { return m_running && m_worker ? m_worker->link() : nullptr; }

private:
    void status(const QString& text);
    void buttons(bool start, bool save);
    void setSaveMark(bool on);
    int lineBeforeFirst() const;
    void stopWith(int messageId);
    void showOutage(bool silent);
    void stateChanged(int state);
    void readingStarted();
    void showReadingText();
    void publishNewLines();
    void chooseOverlay();
    std::unique_ptr<imaging::OverlayMask> overlayFor(const QString& name, int type) const;
    void pictureComplete(const receiver::FinishedPicture& finished);

    GeoReceptionEvents m_events;
    GeoReceptionSettings m_settings;
    std::unique_ptr<receiver::GeoWorker> m_worker;
    bool m_running = false;
    bool m_stopping = false;
    int m_lastState = receiver::GeoState::Ended;
    int m_shownLine = -1;
    QString m_pictureName;
    QString m_pictureTitle;
    int m_pictureType = 0;
    std::unique_ptr<imaging::OverlayMask> m_overlay;
    bool m_saveMark = false;
    bool m_saveAllowed = false;
    bool m_autosave = false;
    std::vector<AutosaveEntry> m_schedule;
    bool m_watchingLevel = false;
    // The worker's count of pictures begun when reading last began here.
    int m_readingSerial = 0;
    // The stretches without signal shown so far in the bar.
    QString m_gapsShown;
    bool m_silent = false;
    int m_completed = 0;
    QString m_lastSaved;
    QString m_lastReport;
};

// Whether an animation sequence takes a finished picture: by its minute table
// when it has one (the picture's start minute or the next), else by its name
// pattern at the start of the picture name.
bool sequenceWants(const std::function<bool(int minute)>& wantsMinute, const QString& pattern,
                   const QString& pictureName, int startMinute);

} // namespace reception
