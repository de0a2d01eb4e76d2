#pragma once
// The window-free heart of a radiofax reception: runs the radiofax decoder on
// a worker thread over an audio source (a recording, an audio command such as
// an SDR program, a sound card), is polled four times a second, hands each new
// chart line and each finished chart to whoever shows them, and saves
// finished charts as PNG by the radiofax schedule (Auto Save), by the save
// mark, or all of them. The Radiofax window drives it on the user-interface
// thread; halvex-tool receive --fax drives it the same way without windows.
//
// Threads: the worker owns the audio reader and the decoder. It publishes the
// decoder's state in atomics and the new lines and finished pictures in a
// mutex-guarded hand-over; the owner's requests (start by hand, end the
// picture, stop) are atomics it looks at between blocks, and a stop wakes a
// paced recording's wait at once. Everything else is owned by the thread that
// owns the core.

#include "fax_schedule.h"

#include "audio/audio_reader.h"
#include "audio/fax_decoder.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace fax {

// Opens the audio on the worker's thread; nullptr with the reason in *why.
using AudioOpener = std::function<std::unique_ptr<audio::AudioReader>(QString* why)>;

enum class FaxSaving {
    // Only pictures marked with Save.
    Marked,
    // Pictures of the schedule's broadcasts, named with their labels (and
    // marked ones).
    Schedule,
    // Every picture (the headless station without a schedule).
    All,
};

// What the Radiofax window listens to and how, as the program remembers it
// between runs.
struct FaxListening {
    enum Kind { kSoundCard = 0, kCommand = 1, kRecording = 2 };
    int kind = kSoundCard;
    QString soundCard; // empty: the system's default input
    QString audioCommand;
    int audioRateHz = 48000;
    QString recording;
    int lpm = 0; // 0: found from the phasing
    int ioc = 0; // 0: found from the start tone
    int correctionPpm = 0;
    // Keep the schedule's broadcasts.
    bool autoSave = false;

    bool operator==(const FaxListening&) const = default;
};

// The same with every value one the window offers: an unknown kind is the sound
// card, a speed or IOC that is not broadcast is found by the decoder, the rate
// and the correction are held to the window's ranges.
FaxListening checkedFaxListening(FaxListening listening);

struct FaxReceptionSettings {
    AudioOpener open;
    // A recording is played this many times faster than real time; 0 or less
    // as fast as it is decoded. Live sources come at their own pace.
    double speed = 0.0;
    audio::FaxSettings decoder;
    FaxSaving saving = FaxSaving::Marked;
    FaxSchedule schedule;
    QString saveDirectory;
};

// What the status bar shows, read at each poll.
struct FaxStatus {
    audio::FaxState state = audio::FaxState::WaitingForTone;
    bool running = false;
    bool toneHeard = false;
    int phasingLines = 0;
    int lpm = 0;
    int ioc = 0;
    int levelPercent = 0;
    int lines = 0;
    bool saveMarked = false;
};

struct FaxPictureDone {
    const audio::FaxPicture& picture;
    QString name;
    QDateTime startedUtc;
    // The schedule's broadcast it belongs to, or null.
    const FaxScheduleEntry* entry = nullptr;
};

struct FaxReceptionEvents {
    // A picture has begun: lines of this width follow.
    std::function<void(int width, int lpm, int ioc)> pictureStarted;
    // Line n of the picture being read (counted from the top).
    std::function<void(int line, std::span<const std::uint8_t> pixels)> lineReady;
    std::function<void(const FaxPictureDone&)> pictureFinished;
    std::function<void(const FaxPictureDone&, const QString& path)> pictureSaved;
    std::function<void(const FaxPictureDone&, const QString& why)> saveFailed;
    // The source has ended or failed (why empty when it simply ended); the
    // reception has stopped.
    std::function<void(const QString& why)> ended;
};

// The status as one line of text: "Waiting for start tone", "Phasing: 24 lines",
// "Reading chart: 120 lpm, IOC 576, line 311".
QString faxStatusText(const FaxStatus& status);

class FaxReceptionCore {
public:
    FaxReceptionCore() = default;
    ~FaxReceptionCore();
    FaxReceptionCore(const FaxReceptionCore&) = delete;
    FaxReceptionCore& operator=(const FaxReceptionCore&) = delete;

    void setEvents(FaxReceptionEvents events) { m_events = std::move(events); }

    // False when a reception runs already or the settings have no source.
    bool start(FaxReceptionSettings settings);
    // Stops the worker and waits for it; a picture being read is kept and
    // handled as any other (marked stopped).
    void stop();
    // One tick of the 250 ms poll: hands on lines and pictures.
    void poll();
    bool running() const { return m_thread.joinable(); }

    // "Start": take a picture from the next line without start tone or phasing.
    void startNow() { m_startNowRequest.store(true, std::memory_order_release); }
    // "Save": the picture being read is saved when it ends.
    void toggleSaveMark();
    // Auto Save by the schedule turned on or off while running.
    void setSaving(FaxSaving saving) { m_settings.saving = saving; }
    void setSchedule(FaxSchedule schedule) { m_settings.schedule = std::move(schedule); }

    FaxStatus status() const;

private:
    void work(std::unique_ptr<audio::AudioReader> reader);
    void publish(audio::FaxDecoder& decoder);
    void handleFinished(audio::FaxPicture& picture);
    void joinWorker();

    FaxReceptionSettings m_settings;
    FaxReceptionEvents m_events;
    std::thread m_thread;
    QDateTime m_startedUtc;

    // Shared with the worker.
    std::atomic<bool> m_stopRequest{false};
    std::atomic<bool> m_startNowRequest{false};
    std::atomic<bool> m_workerDone{false};
    std::atomic<int> m_state{static_cast<int>(audio::FaxState::WaitingForTone)};
    std::atomic<bool> m_toneHeard{false};
    std::atomic<int> m_phasingLines{0};
    std::atomic<int> m_lpm{0};
    std::atomic<int> m_ioc{0};
    std::atomic<int> m_levelPercent{0};
    std::atomic<int> m_lines{0};
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;

    struct HandOver {
        // The picture being read: its start and the lines not yet taken.
        bool started = false;
        int width = 0;
        int lpm = 0;
        int ioc = 0;
        long long startFrame = 0;
        int firstNewLine = 0;
        std::vector<std::uint8_t> newLines;
        std::vector<audio::FaxPicture> finished;
        QString endedWhy;
        int rateHz = 0;
    };
    mutable std::mutex m_handOverMutex;
    HandOver m_handOver;
    // Worker side: lines of the current picture already handed over.
    int m_linesHanded = 0;
    bool m_pictureOpen = false;

    // Owner side.
    bool m_saveMark = false;
    bool m_endReported = false;
};

} // namespace fax
