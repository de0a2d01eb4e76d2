#pragma once
// The window-free heart of a polar reception: starts and stops the polar
// decoder, is polled four times a second, copies every finished line from the
// decoder's ring into the picture, follows the decoder's states with the texts
// and button states of the reception bar, decides when a picture ends and saves
// it when asked. The reception window drives it on the user-interface thread and
// draws what it reports; a receiver without windows can drive it the same way.
//
// Owned by one thread (the user-interface thread in halvex); it shares only the
// decoder's atomics and line ring with the decoder thread.

#include "polar_decoder.h"
#include "polar_picture.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace polar {

struct PolarReceptionSettings {
    PolarDecoderSettings decoder;
    // Where saved pictures go (the station directory).
    QString saveDirectory;
    // Saved names and titles show local time rather than UTC.
    bool displayLocalTime = false;
};

// What the reception reports; every member may be left empty.
struct PolarReceptionEvents {
    std::function<void(const QString&)> status;
    std::function<void(bool start, bool save)> buttons;
    std::function<void(bool marked)> saveMarked;
    // Picture row just stored.
    std::function<void(int row)> lineStored;
    // Reading began (the title follows the first-line time).
    std::function<void()> readingStarted;
    // A picture ended: the picture holds its line count, direction, time and
    // the rows it received without signal (signalGaps()).
    std::function<void(bool stopping)> pictureEnded;
    std::function<void(const QString& path)> pictureSaved;
    // A picture worth saving could not be written (full disk, no rights); the
    // reception goes on.
    std::function<void(const QString& path, const QString& reason)> saveFailed;
    // The level meter's peak while a level window watches it.
    std::function<void(int peak)> peak;
    // The port gave no data at start: the reception has stopped.
    std::function<void()> noData;
    // The shared port may go back to a suspended geostationary reception.
    std::function<void()> releasePort;
};

class PolarReceptionCore {
public:
    // More lines than this make a picture worth saving.
    static constexpr int kMinSavedLines = 10;

    PolarReceptionCore();
    ~PolarReceptionCore();
    PolarReceptionCore(const PolarReceptionCore&) = delete;
    PolarReceptionCore& operator=(const PolarReceptionCore&) = delete;

    void setEvents(PolarReceptionEvents events) { m_events = std::move(events); }

    // Starts the decoder for the picture (which stays the caller's). False when a
    // reception already runs.
    bool start(const PolarReceptionSettings& settings, PolarPicture* picture);
    // Ends the picture in hand (an autosave reception saves it), stops the
    // decoder and waits for it.
    void stop();
    // The picture went away with its window: stop without touching it again.
    void abandon();
    // One tick of the 250 ms poll; now is seconds since 1970 (UTC).
    void poll(long long nowUtc);
    // Shows the reception's own state in its bar again (after a message about
    // its source that no longer holds).
    void reshowStatus();
    // "Start": read at once without waiting for the picture start.
    void startNow(long long nowUtc);
    // "Save": marks the picture being read for saving, or saves a finished one.
    void toggleSaveMark();
    // Saves the picture under its generated name unless saved already.
    bool saveNow();
    // A manual reception whose picture has ended looks for the next picture
    // start in the same window, the finished picture having been saved or
    // left: a recording may hold several passes.
    void awaitNextPicture();

    bool running() const { return m_running; }
    bool autosave() const { return m_settings.decoder.autosave; }
    bool sharedPort() const { return m_settings.decoder.sharedPort; }
    bool saveMarked() const { return m_saveMark; }
    bool saved() const { return m_saved; }
    int lineCount() const { return m_lineCount; }
    int state() const;
    // Where the last picture was saved (empty before the first).
    QString lastSavedPath() const { return m_lastSaved; }
    // How the last picture ended: empty when clean, else its "incomplete: rows
    // a–b without signal" (the picture's signalGaps() hold the rows).
    QString lastPictureReport() const { return m_lastReport; }

    PolarDecoder& decoder() { return *m_decoder; }
    // A scheduled picture begins: the decoder takes the parameters at its next
    // cycle, the picture starts afresh (type, direction, no lines) timed at the
    // entry, and the reception enters state (Armed or WaitingForImage).
    void beginScheduledPicture(const PolarParameters& parameters, long long entryTime, int state);
    // A picture being read ends when the clock reaches stopUtc (0: never). A
    // picture ended by silence more than kSetFadeSeconds before it is marked
    // incomplete: the signal was lost while the satellite was still up.
    void setStopTime(long long stopUtc) { m_stopTime = stopUtc; }
    // The last minutes of a pass from the horizon, when the satellite is a few
    // degrees up and its signal commonly fades out before the predicted set.
    static constexpr long long kSetFadeSeconds = 120;
    // The level window is attached: pass it the peak at every poll.
    void setWatchingLevel(bool on);

private:
    void status(const QString& text);
    void buttons(bool start, bool save);
    void setSaveMark(bool on);
    void resetRows();
    void copyNewLines();
    void endPicture(bool stopping);
    void showState(int state);
    void showGaps();
    QString withReport(const QString& text) const;
    // On a write failure, failure (when given) holds the system's reason.
    bool savePicture(QString* failure = nullptr);

    PolarReceptionEvents m_events;
    PolarReceptionSettings m_settings;
    std::unique_ptr<PolarDecoder> m_decoder;
    PolarPicture* m_picture = nullptr;
    std::vector<std::uint8_t> m_line;
    bool m_running = false;
    bool m_firstTick = false;
    bool m_saveMark = false;
    bool m_saved = false;
    bool m_watchingLevel = false;
    int m_cursor = 0;
    int m_row = 0;
    int m_lineCount = 0;
    int m_lastStateShown = PolarState::Ended;
    int m_lastDelayShown = -1;
    long long m_stopTime = 0;
    QString m_lastSaved;
    // Every file this reception saved: two pictures named alike (begun in the
    // same minute, as a recording played fast gives them) never overwrite one
    // another.
    QStringList m_savedPaths;
    QString m_lastReport;
    QString m_gapsShown;
};

} // namespace polar
