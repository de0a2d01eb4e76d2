/*
 * Provides the audio input devices that deliver demodulated samples as bytes. One device plays a
 * recorded file at a chosen speed; live devices are fed by a shell command or a sound card. Each
 * device wraps its reader in a DemodulatedStream and reports problems through m_fault.
 * RecordingDevice paces its output against a steady clock and pads with zeros once the file ends.
 * LiveDevice, shared by CommandDevice and SoundCardDevice, reports a stall after three seconds
 * without data and reports the end of its source once.
 */
#include "audio_devices.h"

#include "audio_command.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace audio {

namespace {

// A live source that gives nothing for this long is reported as stalled.
constexpr long long kStallMs = 3000;
// Lowest pace, in multiples of real time, for the zero padding after a recording played at a
// positive speed.
constexpr double kSilenceSpeed = 40.0;

long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

bool RecordingDevice::open() {
    std::string why;
    // An I/Q file is opened with the format and rate given in m_kind; an audio recording is opened
    // from its path alone.
    auto reader = m_kind.iq
                      ? openIqRecording(m_path.toStdString(), m_kind.format, m_kind.rateHz, &why)
                      : openRecording(m_path.toStdString(), &why);
    if (!reader) {
        m_fault.set(
            QStringLiteral("Cannot play the recording: %1").arg(QString::fromStdString(why)));
        return false;
    }
    // Averaged as audio, I and Q give noise: say what the file is instead.
    if (!m_kind.iq && looksLikeIq(reader->rateHz(), reader->channels())) {
        m_fault.set(QStringLiteral("The recording looks like an SDR's I/Q recording (%1 channels "
                                   "at %2 Hz), not audio: play it as I/Q")
                        .arg(reader->channels())
                        .arg(reader->rateHz()));
        return false;
    }
    // A negative announced frame count is stored as 0.
    m_framesAnnounced.store(std::max(reader->announcedFrames(), 0LL), std::memory_order_release);
    m_stream = std::make_unique<DemodulatedStream>(std::move(reader));
    if (!m_stream->error().empty()) {
        m_fault.set(QStringLiteral("Cannot play the recording: %1")
                        .arg(QString::fromStdString(m_stream->error())));
        m_stream.reset();
        return false;
    }
    // Resetting the count and clearing m_paceSpeed makes the next paced() call take a fresh time
    // origin.
    m_given = 0;
    m_paceSpeed = 0.0;
    return true;
}

// How many of the wanted samples are due at the playing speed, after waiting
// up to timeoutMs for them. The silence after the recording goes at least at
// kSilenceSpeed, so that a picture read in real time ends soon after its signal.
std::size_t RecordingDevice::paced(std::size_t wanted, int timeoutMs) {
    // Speed 2 on an ended stream paces at 40. A speed of 0 or less is unpaced, and all wanted
    // samples are given at once.
    const double speed =
        m_stream->ended() && m_speed > 0 ? std::max(m_speed, kSilenceSpeed) : m_speed;
    if (speed <= 0)
        return wanted;
    if (speed != m_paceSpeed) {
        m_paceSpeed = speed;
        m_paceStartMs = nowMs();
        m_paceStartGiven = m_given;
    }
    auto due = [&] {
        const double elapsedMs = static_cast<double>(nowMs() - m_paceStartMs);
        // Samples due since the pace began, minus those already given. At speed 2 after 500 ms,
        // one rate's worth is due; if half a rate's worth has been given, half a rate's worth more
        // is due, capped at wanted.
        const auto d = static_cast<long long>(elapsedMs * speed * kInterfaceRateHz / 1000.0) -
                       (m_given - m_paceStartGiven);
        return static_cast<std::size_t>(
            std::clamp<long long>(d, 0, static_cast<long long>(wanted)));
    };
    std::size_t now = due();
    // Sleeps only as long as the missing samples need, never beyond timeoutMs, then counts again.
    if (now < wanted && timeoutMs > 0) {
        const double missingMs =
            static_cast<double>(wanted - now) * 1000.0 / (speed * kInterfaceRateHz);
        const auto waitMs =
            static_cast<long long>(std::min<double>(timeoutMs, std::ceil(missingMs)));
        std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
        now = due();
    }
    return now;
}

int RecordingDevice::read(std::span<std::uint8_t> out, int timeoutMs) {
    if (!m_stream)
        return 0;
    const std::size_t want = paced(out.size(), timeoutMs);
    // One byte per sample, so the span is narrowed to the due count and the padding below fills
    // only that part.
    out = out.first(want);
    std::size_t got = m_stream->read(out);
    m_framesRead.store(m_stream->reader().framesRead(), std::memory_order_release);
    // Once the stream has ended, a short read is topped up with zeros. The exchange lets only the
    // first such read report the stream's error.
    if (m_stream->ended() && got < out.size()) {
        if (!m_ended.exchange(true, std::memory_order_acq_rel) && !m_stream->error().empty())
            m_fault.set(QString::fromStdString(m_stream->error()));
        std::memset(out.data() + got, 0, out.size() - got);
        m_silence.fetch_add(static_cast<long long>(out.size() - got), std::memory_order_acq_rel);
        got = out.size();
    }
    // The padding counts toward m_given, keeping the pace continuous across the end of the file.
    m_given += static_cast<long long>(got);
    return static_cast<int>(got);
}

void RecordingDevice::close() {
    m_stream.reset();
}

void LiveDevice::begin(std::unique_ptr<AudioReader> reader) {
    m_stream = std::make_unique<DemodulatedStream>(std::move(reader));
    // The stall clock starts here, so a source that never delivers is reported after kStallMs.
    m_silentSinceMs = nowMs();
    m_finished.store(false, std::memory_order_release);
    m_fault.set(QString());
}

void LiveDevice::end() {
    m_stream.reset();
}

int LiveDevice::read(std::span<std::uint8_t> out, int timeoutMs) {
    if (!m_stream)
        return 0;
    const std::size_t got = m_stream->read(out, std::max(timeoutMs, 0));
    if (got > 0) {
        // The first data after a silence clears the stall report; -1 marks data as flowing.
        if (m_silentSinceMs >= 0) {
            m_fault.set(QString());
            m_silentSinceMs = -1;
        }
        return static_cast<int>(got);
    }
    if (m_stream->ended()) {
        // The exchange makes sourceEnded() and the end report run only once for each begin().
        if (!m_finished.exchange(true, std::memory_order_acq_rel)) {
            sourceEnded();
            const std::string why = m_stream->error();
            m_fault.set(why.empty() ? m_endedText
                                    : QStringLiteral("%1: %2").arg(m_endedText,
                                                                   QString::fromStdString(why)));
        }
        return 0;
    }
    const long long now = nowMs();
    // The first empty read starts the stall clock; a later one reports a stall once 3000 ms have
    // passed.
    if (m_silentSinceMs < 0)
        m_silentSinceMs = now;
    else if (now - m_silentSinceMs >= kStallMs)
        m_fault.set(m_stalledText);
    return 0;
}

CommandDevice::CommandDevice(QString command, int rateHz)
    : LiveDevice(QStringLiteral("The audio command gives no audio"),
                 QStringLiteral("The audio command has ended")),
      m_command(std::move(command)), m_rateHz(rateHz) {}

CommandDevice::~CommandDevice() {
    close();
}

bool CommandDevice::open() {
    // Closing first stops any earlier command before a new one is spawned.
    close();
    if (!spawnAudioCommand(m_command, &m_child, &m_fd)) {
        m_fault.set(QStringLiteral("The audio command cannot be started"));
        return false;
    }
    std::string why;
    auto reader = openRawAudio(m_fd, m_rateHz, 1, &why);
    if (!reader) {
        m_fault.set(QStringLiteral("The audio command cannot be used: %1")
                        .arg(QString::fromStdString(why)));
        // close() also stops and reaps the command that was just started.
        close();
        return false;
    }
    begin(std::move(reader));
    return true;
}

void CommandDevice::reapChild(bool wait) {
    reapAudioCommand(&m_child, wait);
}

void CommandDevice::close() {
    end();
    // The stream is dropped before the pipe it reads from is closed.
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    // A command still running gets SIGTERM, then SIGKILL after half a second, and is waited for.
    reapChild(false);
}

SoundCardDevice::SoundCardDevice(SoundCardOpener opener, int level)
    : SoundCardDevice(std::move(opener), level, QStringLiteral("The sound card gives no audio"),
                      QStringLiteral("The sound card has gone")) {}

SoundCardDevice::SoundCardDevice(SoundCardOpener opener, int level, QString stalled, QString ended)
    : LiveDevice(std::move(stalled), std::move(ended)), m_opener(std::move(opener)),
      m_level(std::clamp(level, 1, 99)) {}

SoundCardDevice::~SoundCardDevice() {
    close();
}

bool SoundCardDevice::open() {
    close();
    QString why;
    // An empty opener counts as a failure. The opener's reason is reported if it gave one,
    // otherwise a generic message.
    std::unique_ptr<AudioReader> card = m_opener ? m_opener(&why) : nullptr;
    if (!card) {
        m_fault.set(why.isEmpty() ? QStringLiteral("The sound card cannot be opened") : why);
        return false;
    }
    begin(std::move(card));
    return true;
}

int SoundCardDevice::read(std::span<std::uint8_t> out, int timeoutMs) {
    const int got = LiveDevice::read(out, timeoutMs);
    // The level is applied only to the bytes actually read.
    if (got > 0)
        receiver::applySoftwareLevel(out.first(static_cast<std::size_t>(got)), m_level);
    return got;
}

void SoundCardDevice::close() {
    end();
}

} // namespace audio
