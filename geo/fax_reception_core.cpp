/*
 * Runs the radiofax decoder on a worker thread and carries its output to the thread that owns the
 * core. start resets every shared value and the hand-over, then launches a thread that opens the
 * source and runs work. work feeds the decoder block by block, paces recordings if asked, and
 * calls publish after each block; publish copies the decoder's state into atomics and new lines
 * and finished pictures into the mutex-guarded hand-over. poll swaps the hand-over out under the
 * lock, then names, matches, saves and reports pictures and lines through the event callbacks.
 * stop sets the stop flag, wakes the worker, joins it and polls once more.
 */
#include "fax_reception_core.h"

#include "fax_picture_file.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace fax {

// A value out of range is replaced, not rejected: for example audioRateHz 4000 becomes 8000 and
// correctionPpm 5000 becomes 2000.
FaxListening checkedFaxListening(FaxListening listening) {
    if (listening.kind < FaxListening::kSoundCard || listening.kind > FaxListening::kRecording)
        listening.kind = FaxListening::kSoundCard;
    listening.audioRateHz = std::clamp(listening.audioRateHz, 8000, 192000);
    if (!audio::isFaxSpeed(listening.lpm))
        listening.lpm = 0;
    if (listening.ioc != audio::kFaxIocWide && listening.ioc != audio::kFaxIocNarrow)
        listening.ioc = 0;
    listening.correctionPpm = std::clamp(listening.correctionPpm, -2000, 2000);
    return listening;
}

namespace {

// The worker takes audio in twentieths of a second, so a request is seen
// within that.
constexpr int kBlocksPerSecond = 20;
// Passed to each read. When a read returns nothing and the source has not ended, the loop comes
// round again, so an idle live source still lets it see stop and start-now requests.
constexpr int kLiveWaitMs = 200;

} // namespace

// running is looked at before state, so a finished reception reads "Stopped" whatever state the
// decoder was last in.
QString faxStatusText(const FaxStatus& s) {
    if (!s.running)
        return QStringLiteral("Stopped");
    switch (s.state) {
    case audio::FaxState::WaitingForTone:
        return QStringLiteral("Waiting for start tone");
    case audio::FaxState::Phasing:
        return s.toneHeard
                   ? QStringLiteral("Start tone heard (IOC %1), phasing: %2 lines")
                         .arg(s.ioc)
                         .arg(s.phasingLines)
                   : QStringLiteral("Phasing without start tone: %1 lines").arg(s.phasingLines);
    case audio::FaxState::ReadingImage:
        return QStringLiteral("Reading chart: %1 lpm, IOC %2, line %3")
            .arg(s.lpm)
            .arg(s.ioc)
            .arg(s.lines);
    }
    return {};
}

// The events are cleared first, so the poll that stop makes at the end finds every callback empty
// and calls none while the owner is being destroyed.
FaxReceptionCore::~FaxReceptionCore() {
    m_events = {};
    stop();
}

// Every atomic and the hand-over are reset before the thread exists, so nothing from an earlier
// run shows through. m_startedUtc is the base that handleFinished adds each picture's startFrame
// to.
bool FaxReceptionCore::start(FaxReceptionSettings settings) {
    if (running() || !settings.open)
        return false;
    m_settings = std::move(settings);
    m_stopRequest.store(false);
    m_startNowRequest.store(false);
    m_workerDone.store(false);
    m_state.store(static_cast<int>(audio::FaxState::WaitingForTone));
    m_toneHeard.store(false);
    m_phasingLines.store(0);
    m_lpm.store(0);
    m_ioc.store(0);
    m_levelPercent.store(0);
    m_lines.store(0);
    {
        std::lock_guard lock(m_handOverMutex);
        m_handOver = HandOver{};
    }
    m_linesHanded = 0;
    m_pictureOpen = false;
    m_saveMark = false;
    m_endReported = false;
    m_startedUtc = QDateTime::currentDateTimeUtc();
    // The opener is copied into the lambda and runs on the worker. If it fails, the reason, or a
    // fallback text, goes to endedWhy and workerDone is set, so the next poll reports the end.
    m_thread = std::thread([this, open = m_settings.open] {
        QString why;
        std::unique_ptr<audio::AudioReader> reader = open(&why);
        if (!reader) {
            std::lock_guard lock(m_handOverMutex);
            m_handOver.endedWhy =
                why.isEmpty() ? QStringLiteral("the audio source could not be opened") : why;
            m_workerDone.store(true, std::memory_order_release);
            return;
        }
        work(std::move(reader));
    });
    return true;
}

void FaxReceptionCore::work(std::unique_ptr<audio::AudioReader> reader) {
    const int rate = reader->rateHz();
    {
        std::lock_guard lock(m_handOverMutex);
        m_handOver.rateHz = rate;
    }
    audio::FaxDecoder decoder(rate, m_settings.decoder);
    const double speed = m_settings.speed;
    // One twentieth of a second of audio: at 48000 Hz that is 2400 frames. At least one frame, so
    // a tiny rate still gives a usable block.
    std::vector<float> block(static_cast<std::size_t>(std::max(rate / kBlocksPerSecond, 1)));
    const auto began = std::chrono::steady_clock::now();
    long long frames = 0;
    while (!m_stopRequest.load(std::memory_order_acquire)) {
        // exchange clears the request as it reads it, so one press of Start acts on exactly one
        // block.
        if (m_startNowRequest.exchange(false, std::memory_order_acq_rel))
            decoder.startNow();
        const std::size_t n = reader->read(block, kLiveWaitMs);
        if (n == 0) {
            if (reader->ended())
                break;
            continue;
        }
        decoder.push(std::span<const float>(block).first(n));
        frames += static_cast<long long>(n);
        publish(decoder);
        // The deadline is frames / (rate * speed) seconds after the start. At 48000 Hz and speed
        // 4, 96000 frames are due 0.5 s in. The wait ends early when stop is requested.
        if (speed > 0.0) {
            const auto due =
                began +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(static_cast<double>(frames) / (rate * speed)));
            std::unique_lock lock(m_wakeMutex);
            m_wake.wait_until(lock, due,
                              [this] { return m_stopRequest.load(std::memory_order_acquire); });
        }
    }
    // Stopped by the user: the picture in hand is kept as far as it came.
    if (m_stopRequest.load(std::memory_order_acquire))
        decoder.stop();
    else
        decoder.finish();
    // This last publish puts the picture closed by stop or finish into the hand-over before
    // workerDone is set.
    publish(decoder);
    std::lock_guard lock(m_handOverMutex);
    m_handOver.endedWhy = QString::fromStdString(reader->error());
    // Set after endedWhy and the last publish. poll reads this flag before it takes the lock, so a
    // poll that sees it true also finds the final pictures and reason.
    m_workerDone.store(true, std::memory_order_release);
}

// The level is turned into percent and held to 0..999: a level of 1.234 gives 123.
void FaxReceptionCore::publish(audio::FaxDecoder& decoder) {
    m_state.store(static_cast<int>(decoder.state()), std::memory_order_release);
    m_toneHeard.store(decoder.toneHeard(), std::memory_order_release);
    m_phasingLines.store(decoder.phasingLines(), std::memory_order_release);
    m_lpm.store(decoder.lpm(), std::memory_order_release);
    m_ioc.store(decoder.ioc(), std::memory_order_release);
    m_levelPercent.store(
        std::clamp(static_cast<int>(std::lround(decoder.level() * 100.0f)), 0, 999),
        std::memory_order_release);
    std::vector<audio::FaxPicture> finished = decoder.takeFinished();
    const audio::FaxPicture* current = decoder.current();
    m_lines.store(current ? current->lines() : 0, std::memory_order_release);
    std::lock_guard lock(m_handOverMutex);
    HandOver& h = m_handOver;
    // When a picture finishes, the pending lines of the open picture and its started flag are
    // dropped. m_linesHanded returns to 0, so the next current picture opens afresh.
    for (audio::FaxPicture& p : finished) {
        // The finished picture carries all its lines; those not yet shown are
        // dropped with it.
        h.finished.push_back(std::move(p));
        h.started = false;
        h.newLines.clear();
        m_pictureOpen = false;
        m_linesHanded = 0;
    }
    if (!current)
        return;
    // Runs once per picture. The width, speed and IOC it records are what poll passes to
    // pictureStarted.
    if (!m_pictureOpen) {
        m_pictureOpen = true;
        m_linesHanded = 0;
        h.started = true;
        h.width = current->width;
        h.lpm = current->lpm;
        h.ioc = current->ioc;
        h.startFrame = current->startFrame;
        h.newLines.clear();
        h.firstNewLine = 0;
    }
    const int lines = current->lines();
    if (lines > m_linesHanded) {
        // firstNewLine is set only when the buffer is empty, so lines gathered over several
        // publishes between two polls stay one run. For example, with 10 handed, 13 read and width
        // 1810, bytes 18100..23529 are appended and firstNewLine is 10.
        if (h.newLines.empty())
            h.firstNewLine = m_linesHanded;
        const auto from = static_cast<std::size_t>(m_linesHanded) * current->width;
        const auto to = static_cast<std::size_t>(lines) * current->width;
        h.newLines.insert(h.newLines.end(), current->pixels.begin() + from,
                          current->pixels.begin() + to);
        m_linesHanded = lines;
    }
}

// Everything is taken under the lock and the callbacks run after it is released. Finished pictures
// are handled before a new picture's start and lines, in the order the worker produced them.
void FaxReceptionCore::poll() {
    std::vector<audio::FaxPicture> finished;
    std::vector<std::uint8_t> lines;
    bool started = false;
    int width = 0;
    int lpm = 0;
    int ioc = 0;
    int firstLine = 0;
    QString endedWhy;
    const bool done = m_workerDone.load(std::memory_order_acquire);
    {
        std::lock_guard lock(m_handOverMutex);
        HandOver& h = m_handOver;
        finished.swap(h.finished);
        started = h.started;
        h.started = false;
        width = h.width;
        lpm = h.lpm;
        ioc = h.ioc;
        lines.swap(h.newLines);
        firstLine = h.firstNewLine;
        endedWhy = h.endedWhy;
    }
    for (audio::FaxPicture& p : finished)
        handleFinished(p);
    // A new picture clears the save mark, so a mark applies only to the picture it was set on.
    if (started) {
        m_saveMark = false;
        if (m_events.pictureStarted)
            m_events.pictureStarted(width, lpm, ioc);
    }
    if (width > 0 && m_events.lineReady) {
        // The buffer holds whole lines only, so the division is exact. Line i is reported as
        // firstLine + i.
        const std::size_t count = lines.size() / static_cast<std::size_t>(width);
        for (std::size_t i = 0; i < count; ++i)
            m_events.lineReady(firstLine + static_cast<int>(i),
                               std::span<const std::uint8_t>(lines).subspan(i * width, width));
    }
    // The end is reported once. The worker is joined first, so running() is false by the time
    // ended is called.
    if (done && !m_endReported) {
        joinWorker();
        m_endReported = true;
        if (m_events.ended)
            m_events.ended(endedWhy);
    }
}

// The picture's start time is the reception start plus startFrame / rate: startFrame 480000 at
// 48000 Hz adds 10000 ms. The schedule entry nearest that time supplies the label for the name.
void FaxReceptionCore::handleFinished(audio::FaxPicture& picture) {
    int rate = 0;
    {
        std::lock_guard lock(m_handOverMutex);
        rate = m_handOver.rateHz;
    }
    const QDateTime startedUtc =
        m_startedUtc.addMSecs(rate > 0 ? std::llround(1000.0 * picture.startFrame / rate) : 0);
    const FaxScheduleEntry* entry = m_settings.schedule.match(startedUtc);
    // done refers to the picture in poll's local list. Callbacks that keep it must copy it,
    // because it is gone once poll returns.
    const FaxPictureDone done{picture, faxPictureName(startedUtc, entry ? entry->label : QString()),
                              startedUtc, entry};
    if (m_events.pictureFinished)
        m_events.pictureFinished(done);
    // A picture is saved if marked, if every picture is saved, or if schedule saving is on and it
    // matches an entry. The mark is cleared either way.
    const bool save = m_saveMark || m_settings.saving == FaxSaving::All ||
                      (m_settings.saving == FaxSaving::Schedule && entry);
    m_saveMark = false;
    if (!save)
        return;
    QString why;
    const QString path = saveFaxPicture(m_settings.saveDirectory, done.name, picture, &why);
    if (path.isEmpty()) {
        if (m_events.saveFailed)
            m_events.saveFailed(done, why);
    } else if (m_events.pictureSaved) {
        m_events.pictureSaved(done, path);
    }
}

void FaxReceptionCore::toggleSaveMark() {
    // Only while a chart is being read; this state comes from the last publish, so it can lag by
    // one block.
    if (m_state.load(std::memory_order_acquire) == static_cast<int>(audio::FaxState::ReadingImage))
        m_saveMark = !m_saveMark;
}

void FaxReceptionCore::joinWorker() {
    if (m_thread.joinable())
        m_thread.join();
}

void FaxReceptionCore::stop() {
    if (!m_thread.joinable())
        return;
    {
        // The flag is set under the wake mutex, so the worker cannot check its wait predicate and
        // then miss the notify that follows.
        std::lock_guard lock(m_wakeMutex);
        m_stopRequest.store(true, std::memory_order_release);
    }
    m_wake.notify_all();
    joinWorker();
    // The picture the stop ended, and the end itself, go out as usual.
    poll();
}

FaxStatus FaxReceptionCore::status() const {
    FaxStatus s;
    // False once the worker is done even before poll joins it, while running() stays true until
    // then.
    s.running = m_thread.joinable() && !m_workerDone.load(std::memory_order_acquire);
    s.state = static_cast<audio::FaxState>(m_state.load(std::memory_order_acquire));
    s.toneHeard = m_toneHeard.load(std::memory_order_acquire);
    s.phasingLines = m_phasingLines.load(std::memory_order_acquire);
    s.lpm = m_lpm.load(std::memory_order_acquire);
    s.ioc = m_ioc.load(std::memory_order_acquire);
    s.levelPercent = m_levelPercent.load(std::memory_order_acquire);
    s.lines = m_lines.load(std::memory_order_acquire);
    s.saveMarked = m_saveMark;
    return s;
}

} // namespace fax
