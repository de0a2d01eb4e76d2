/*
 * Runs one reception on the user-interface thread, alongside a PolarDecoder thread that publishes
 * lines into a shared ring and reports its state through atomics. start hands the decoder its
 * settings and a picture that the caller keeps owning. After that, poll is called repeatedly: it
 * copies newly published ring slots into picture rows and watches for silence or the stop time. It
 * also turns state changes into status text and button callbacks. endPicture completes a picture:
 * it sets the line count, time and histogram, then either goes idle and saves when marked (manual
 * mode) or saves once and waits for the next picture (autosave). stop ends the current picture
 * before halting the decoder; abandon halts the decoder without touching the picture.
 */
#include "polar_reception_core.h"

#include "noa_file.h"

#include "platform/file_io.h"

#include <QDir>

namespace polar {

PolarReceptionCore::PolarReceptionCore() : m_decoder(std::make_unique<PolarDecoder>()) {}

PolarReceptionCore::~PolarReceptionCore() {
    // The decoder thread is stopped before m_decoder is destroyed, because the thread uses its
    // shared state.
    m_decoder->stop();
}

int PolarReceptionCore::state() const {
    return m_decoder->shared().state.load(std::memory_order_acquire);
}

void PolarReceptionCore::status(const QString& text) {
    if (m_events.status)
        m_events.status(text);
}

void PolarReceptionCore::buttons(bool start, bool save) {
    if (m_events.buttons)
        m_events.buttons(start, save);
}

void PolarReceptionCore::setSaveMark(bool on) {
    m_saveMark = on;
    if (m_events.saveMarked)
        m_events.saveMarked(on);
}

void PolarReceptionCore::setWatchingLevel(bool on) {
    m_watchingLevel = on;
    if (receiver::CReceiverLink* link = m_decoder->link())
        link->levelControl().setMeterActive(on);
}

// An ascending pass fills the picture from its last row upwards.
void PolarReceptionCore::resetRows() {
    m_cursor = 0;
    m_lineCount = 0;
    // An ascending picture is held rotated, so its first line goes to the bottom row.
    m_row = m_picture && m_picture->ascending() ? m_picture->height() - 1 : 0;
}

bool PolarReceptionCore::start(const PolarReceptionSettings& settings, PolarPicture* picture) {
    if (m_running || !picture)
        return false;
    // Settings and picture are stored before the decoder can fail, but m_running stays false on
    // failure, so poll and stop then do nothing.
    m_settings = settings;
    m_picture = picture;
    const PolarParameters& p = settings.decoder.parameters;
    picture->setSatelliteType(p.satelliteType);
    picture->setAscending(p.ascending);
    picture->setLineCount(0);
    m_line.assign(static_cast<std::size_t>(picture->width()), 0);
    resetRows();
    m_saved = false;
    m_savedPaths.clear();
    m_firstTick = true;
    m_lastStateShown =
        settings.decoder.autosave ? PolarState::AutosaveWaiting : PolarState::WaitingForImage;
    m_lastDelayShown = -1;
    setSaveMark(false);
    buttons(false, false);
    status(settings.decoder.autosave ? QStringLiteral("Autosave : Waiting...")
                                     : QStringLiteral("Initializing..."));
    m_decoder->shared().ring.release();
    if (!m_decoder->start(settings.decoder))
        return false;
    if (m_watchingLevel)
        setWatchingLevel(true);
    m_running = true;
    return true;
}

void PolarReceptionCore::stop() {
    if (!m_running)
        return;
    m_running = false;
    // m_running is cleared first, so endPicture does not write a new state for the decoder that is
    // being stopped.
    endPicture(true);
    m_decoder->stop();
    if (m_settings.decoder.sharedPort && m_events.releasePort)
        m_events.releasePort();
    buttons(false, false);
}

void PolarReceptionCore::abandon() {
    // The pointer is dropped even when not running; nothing is ended or saved.
    m_picture = nullptr;
    if (!m_running)
        return;
    m_running = false;
    m_decoder->stop();
    if (m_settings.decoder.sharedPort && m_events.releasePort)
        m_events.releasePort();
    buttons(false, false);
}

void PolarReceptionCore::poll(long long nowUtc) {
    PolarShared& shared = m_decoder->shared();
    // Nothing is read until the decoder has finished starting up.
    if (!m_running || !shared.startupDone.load(std::memory_order_acquire))
        return;
    // A source with no data ends the whole reception, not just the picture.
    if (!shared.dataPresent.load(std::memory_order_acquire)) {
        m_running = false;
        m_decoder->stop();
        buttons(false, false);
        if (m_events.noData)
            m_events.noData();
        return;
    }
    if (m_firstTick) {
        m_firstTick = false;
        if (state() != PolarState::AutosaveWaiting)
            status(QStringLiteral("Waiting for Image"));
        buttons(!autosave(), false);
        // The first poll takes the start time that the decoder set, so a title exists before any
        // line arrives.
        m_picture->setFirstLineTime(shared.pictureStartTime.load(std::memory_order_acquire));
    }
    if (m_watchingLevel && m_events.peak)
        m_events.peak(shared.peakLevel.load(std::memory_order_acquire));

    // Lines keep coming while the signal is gone (the decoder reads on in step),
    // so the silence is judged after every copy, not only when none came: a
    // source faster than real time never leaves a poll without lines.
    // A picture begun since the last poll starts without marks of its own.
    if (state() == PolarState::ReadingImage && m_lastStateShown != PolarState::ReadingImage) {
        m_picture->clearSignalGaps();
        m_gapsShown.clear();
    }
    copyNewLines();
    if (state() == PolarState::ReadingImage)
        showGaps();
    if (state() == PolarState::ReadingImage && m_lineCount > 0 && shared.signalGone()) {
        // Silence is how a pass ends as the satellite sets. Long before the end
        // a pass with known times has (automatic reception), it is a signal lost,
        // and the picture keeps the silent stretch that ended it marked.
        if (m_stopTime <= 0 || nowUtc >= m_stopTime - kSetFadeSeconds)
            m_picture->endedBySilence(m_picture->ascending() ? m_row + 1 : m_row - 1);
        endPicture(false);
    } else if (state() == PolarState::ReadingImage && m_stopTime > 0 && nowUtc >= m_stopTime) {
        endPicture(false);
    }

    const int s = state();
    // Delaying is shown on every poll so the countdown can change, while other states are shown
    // only when they change.
    if (s != m_lastStateShown || s == PolarState::Delaying)
        showState(s);
}

// Every slot up to, not including, the one last published: the decoder may
// still be writing that one.
void PolarReceptionCore::copyNewLines() {
    PolarShared& shared = m_decoder->shared();
    for (;;) {
        const int last = shared.ring.lastSlot();
        const int slotCount = shared.ring.slotCount();
        // The loop stops when the decoder leaves ReadingImage. This includes the endPicture below,
        // which moves the state to Idle or AutosaveWaiting.
        if (last < 0 || m_cursor == last || state() != PolarState::ReadingImage || slotCount <= 0)
            break;
        if (m_cursor >= slotCount)
            m_cursor = 0;
        bool withoutSignal = false;
        if (!shared.ring.copySlot(m_cursor, m_line, &withoutSignal))
            break;
        m_picture->storeRow(m_row, m_line);
        if (withoutSignal)
            m_picture->markRowWithoutSignal(m_row);
        if (m_events.lineStored)
            m_events.lineStored(m_row);
        if (++m_cursor >= slotCount)
            m_cursor = 0;
        ++m_lineCount;
        m_picture->setLineCount(m_lineCount);
        // A picture that fills the whole picture space ends there.
        if (m_picture->ascending()) {
            // A line count equal to the height fills every row; the row then wraps back, ready for
            // the next picture.
            if (--m_row < 0) {
                m_row = m_picture->height() - 1;
                endPicture(false);
            }
        } else if (++m_row >= m_picture->height()) {
            m_row = 0;
            endPicture(false);
        }
    }
}

void PolarReceptionCore::reshowStatus() {
    if (!m_running)
        return;
    switch (state()) {
    case PolarState::WaitingForImage:
        status(QStringLiteral("Waiting for image"));
        break;
    case PolarState::ReadingImage:
        // "-" can never equal a description, so showGaps always writes the status again.
        m_gapsShown = QStringLiteral("-"); // never a description: shown afresh
        showGaps();
        break;
    case PolarState::AutosaveWaiting:
        status(QStringLiteral("Autosave : Waiting..."));
        break;
    case PolarState::Suspended:
        status(QStringLiteral("Reception Suspended"));
        break;
    default:
        break;
    }
}

// "Reading image" with the stretches read without signal so far.
void PolarReceptionCore::showGaps() {
    const QString gaps = m_picture->signalGaps().describe();
    if (gaps == m_gapsShown)
        return;
    m_gapsShown = gaps;
    status(gaps.isEmpty() ? QStringLiteral("Reading image")
                          : QStringLiteral("Reading image - ") + gaps);
}

void PolarReceptionCore::showState(int s) {
    const int previous = m_lastStateShown;
    PolarShared& shared = m_decoder->shared();
    switch (s) {
    case PolarState::WaitingForImage:
        status(QStringLiteral("Waiting for image"));
        buttons(true, false);
        break;
    case PolarState::ReadingImage:
        status(QStringLiteral("Reading image"));
        buttons(false, !autosave());
        setSaveMark(false);
        // The decoder sets pictureStartTime when it finds the start of a picture, so the title
        // time is taken again here.
        m_picture->setFirstLineTime(shared.pictureStartTime.load(std::memory_order_acquire));
        if (m_events.readingStarted)
            m_events.readingStarted();
        break;
    case PolarState::Delaying: {
        const int remaining = shared.delayRemaining.load(std::memory_order_acquire);
        // Only whole seconds that differ from the last one shown are written, which keeps the
        // status from being rewritten on every poll.
        if (remaining >= 1 && remaining != m_lastDelayShown) {
            status(QStringLiteral("Waiting...%1s").arg(remaining));
            m_lastDelayShown = remaining;
        }
        break;
    }
    case PolarState::AutosaveWaiting:
        // Autosave waiting is announced on start and by endPicture, so here it is shown only on
        // the way back from Suspended.
        if (previous == PolarState::Suspended)
            status(QStringLiteral("Autosave : Waiting..."));
        break;
    case PolarState::Suspended:
        status(QStringLiteral("Reception Suspended"));
        buttons(false, false);
        break;
    default:
        break;
    }
    m_lastStateShown = s;
}

void PolarReceptionCore::endPicture(bool stopping) {
    PolarShared& shared = m_decoder->shared();
    // The report is taken before the gaps can be cleared for the next picture; withReport adds it
    // to later status texts.
    m_lastReport = m_picture->signalGaps().describe();
    // The decoder's silence tracking starts over, so the next picture is not ended by this
    // picture's silence.
    shared.resetSignalWatch();
    m_picture->setLineCount(m_lineCount);
    m_picture->setFirstLineTime(shared.pictureStartTime.load(std::memory_order_acquire));
    m_picture->makeHistogram();
    if (m_events.pictureEnded)
        m_events.pictureEnded(stopping);

    if (!autosave()) {
        if (m_running)
            shared.state.store(PolarState::Idle, std::memory_order_release);
        // A marked picture is saved only when it has more than kMinSavedLines lines.
        if (m_saveMark && m_lineCount > kMinSavedLines)
            saveNow();
        if (!stopping)
            status(withReport(QStringLiteral("Reception Complete")));
        return;
    }
    if (m_running)
        shared.state.store(PolarState::AutosaveWaiting, std::memory_order_release);
    if (m_lineCount > kMinSavedLines) {
        if (!stopping)
            status(QStringLiteral("Autosave : Saving..."));
        QString failure;
        // m_saved limits autosave to one save per picture, until beginScheduledPicture or
        // awaitNextPicture clears it.
        if (!m_saved)
            savePicture(&failure);
        m_saved = true;
        if (!stopping)
            status(
                withReport(failure.isEmpty()
                               ? QStringLiteral("Autosave : Waiting...")
                               : QStringLiteral("Autosave : Waiting... - not saved: ") + failure));
    }
    if (m_settings.decoder.sharedPort && m_events.releasePort)
        m_events.releasePort();
}

// A status text, followed by the last picture's stretches without signal.
QString PolarReceptionCore::withReport(const QString& text) const {
    return m_lastReport.isEmpty() ? text : text + QStringLiteral(" - last picture ") + m_lastReport;
}

void PolarReceptionCore::startNow(long long nowUtc) {
    if (!m_running)
        return;
    const int s = state();
    // A forced start is refused while reading, and while Idle, where only awaitNextPicture
    // restarts.
    if (s == PolarState::ReadingImage || s == PolarState::Idle)
        return;
    PolarShared& shared = m_decoder->shared();
    // A last slot of -1 makes copyNewLines wait for newly published slots instead of copying stale
    // ones.
    shared.ring.setLastSlot(-1);
    resetRows();
    m_picture->clearSignalGaps();
    m_gapsShown.clear();
    shared.pictureStartTime.store(nowUtc, std::memory_order_release);
    // The decoder's running start search ends at this change and reading
    // begins at once.
    shared.state.store(PolarState::ReadingImage, std::memory_order_release);
    buttons(false, !autosave());
    setSaveMark(false);
    m_picture->setFirstLineTime(nowUtc);
    if (m_events.readingStarted)
        m_events.readingStarted();
    status(QStringLiteral("Reading Image (Unsynchronized)"));
    // Setting this here keeps poll from running showState for ReadingImage, which would replace
    // the time set from nowUtc and print the synchronised text.
    m_lastStateShown = PolarState::ReadingImage;
}

void PolarReceptionCore::awaitNextPicture() {
    // Only a manual reception that has finished a picture can be rearmed.
    if (!m_running || autosave() || state() != PolarState::Idle || !m_picture)
        return;
    PolarShared& shared = m_decoder->shared();
    m_picture->setLineCount(0);
    m_picture->clearSignalGaps();
    m_gapsShown.clear();
    resetRows();
    m_saved = false;
    setSaveMark(false);
    shared.ring.setLastSlot(-1);
    shared.state.store(PolarState::WaitingForImage, std::memory_order_release);
}

void PolarReceptionCore::beginScheduledPicture(const PolarParameters& parameters,
                                               long long entryTime, int newState) {
    if (!m_running || !m_picture)
        return;
    PolarShared& shared = m_decoder->shared();
    // The parameters and rows are set before the state store below, which is a release, so the
    // decoder sees them when it sees the new state.
    shared.setParameters(parameters);
    m_picture->setSatelliteType(parameters.satelliteType);
    m_picture->setAscending(parameters.ascending);
    m_picture->setLineCount(0);
    m_picture->setFirstLineTime(entryTime);
    m_line.assign(static_cast<std::size_t>(m_picture->width()), 0);
    resetRows();
    m_saved = false;
    setSaveMark(false);
    shared.ring.setLastSlot(-1);
    shared.pictureStartTime.store(entryTime, std::memory_order_release);
    shared.state.store(newState, std::memory_order_release);
}

void PolarReceptionCore::toggleSaveMark() {
    if (!m_running)
        return;
    if (state() == PolarState::ReadingImage) {
        // While reading, the mark asks endPicture to save; at any other time the save happens at
        // once.
        setSaveMark(!m_saveMark);
        return;
    }
    saveNow();
}

bool PolarReceptionCore::saveNow() {
    if (m_saved)
        return false;
    status(QStringLiteral("Saving..."));
    QString failure;
    const bool ok = savePicture(&failure);
    // m_saved is set even when the write fails, so a second call returns false without writing.
    m_saved = true;
    buttons(false, false);
    setSaveMark(false);
    // A disk that refuses the picture is named with the system's reason.
    status(failure.isEmpty() ? QStringLiteral("Reception Complete")
                             : QStringLiteral("Reception Complete - not saved: ") + failure);
    return ok;
}

// The picture under its title in the save directory, written whole or not at
// all; a picture of a few lines is noise, never a picture.
bool PolarReceptionCore::savePicture(QString* failure) {
    if (!m_picture || m_lineCount <= kMinSavedLines)
        return false;
    const QString name = platform::safeFileName(m_picture->title(m_settings.displayLocalTime),
                                                QStringLiteral("Polar"));
    QString path = QDir(m_settings.saveDirectory).filePath(name + QStringLiteral(".NOA"));
    // A title already saved in this run gets " (2)", " (3)" and so on before the extension.
    for (int n = 2; m_savedPaths.contains(path); ++n)
        path =
            QDir(m_settings.saveDirectory).filePath(QStringLiteral("%1 (%2).NOA").arg(name).arg(n));
    QString why;
    // writeNoaFile's reason goes to the caller's failure text and to the saveFailed event. Only a
    // successful write is recorded as the last saved path.
    if (!writeNoaFile(path, *m_picture, &why)) {
        if (failure)
            *failure = why;
        if (m_events.saveFailed)
            m_events.saveFailed(path, why);
        return false;
    }
    m_lastSaved = path;
    m_savedPaths.append(path);
    if (m_events.pictureSaved)
        m_events.pictureSaved(path);
    return true;
}

} // namespace polar
