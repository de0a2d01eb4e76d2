#pragma once
// Audio sources that stand in for the receiver interface's serial port: a
// recording played back (as fast as the decoder takes it, or in real time), an
// audio command, a program whose standard output is raw 16-bit audio (an SDR
// demodulator, a script playing a file), and a sound card's input. The reception worker opens and
// reads them on its own thread; the user-interface thread reads their progress
// and faults, which are atomics or guarded by a mutex.

#include "demodulated_stream.h"
#include "iq_reader.h"

#include "receiver/sample_device.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/types.h>

namespace audio {

// Holds the fault text that the reception bar shows; any thread.
class FaultText {
public:
    void set(const QString& text) {
        std::lock_guard lock(m_mutex);
        m_text = text;
    }
    QString get() const {
        std::lock_guard lock(m_mutex);
        return m_text;
    }

private:
    mutable std::mutex m_mutex;
    QString m_text;
};

// What a recording holds: receiver audio, or an SDR's I/Q (a stereo file, or
// raw pairs of a format at a rate).
struct RecordingKind {
    bool iq = false;
    IqFormat format = IqFormat::Recording;
    int rateHz = 0;
};

class RecordingDevice : public receiver::SampleDevice {
public:
    // speed: times real time (1 plays in real time); 0 or less gives samples as
    // fast as they are read.
    RecordingDevice(QString path, double speed, RecordingKind kind = {})
        : m_path(std::move(path)), m_speed(speed), m_kind(kind) {}

    bool open() override;
    int read(std::span<std::uint8_t> out, int timeoutMs) override;
    void close() override;
    QString fault() const override { return m_fault.get(); }
    // Demodulated on the subcarrier's clock.
    bool onSatelliteClock() const override { return true; }

    // Progress for the window: frames read of the frames announced (0 when the
    // recording does not say).
    long long framesRead() const { return m_framesRead.load(std::memory_order_acquire); }
    long long framesAnnounced() const { return m_framesAnnounced.load(std::memory_order_acquire); }
    // The recording has been played to its end; silence follows, as from an
    // interface with nothing at its input.
    bool ended() const { return m_ended.load(std::memory_order_acquire); }
    // Samples of that silence given so far.
    long long silenceGiven() const { return m_silence.load(std::memory_order_acquire); }

private:
    std::size_t paced(std::size_t wanted, int timeoutMs);

    QString m_path;
    double m_speed;
    RecordingKind m_kind;
    std::unique_ptr<DemodulatedStream> m_stream;
    long long m_given = 0;
    // Pacing: samples are due at the speed from this moment and count on.
    double m_paceSpeed = 0.0;
    long long m_paceStartMs = 0;
    long long m_paceStartGiven = 0;
    FaultText m_fault;
    std::atomic<long long> m_framesRead{0};
    std::atomic<long long> m_framesAnnounced{0};
    std::atomic<bool> m_ended{false};
    std::atomic<long long> m_silence{0};
};

// A source that gives audio as it comes (an audio command, a sound card): a
// silence is reported as a stall and may end when the audio comes back; an
// end is final.
class LiveDevice : public receiver::SampleDevice {
public:
    int read(std::span<std::uint8_t> out, int timeoutMs) override;
    QString fault() const override { return m_fault.get(); }
    bool finished() const override { return m_finished.load(std::memory_order_acquire); }
    // Demodulated on the subcarrier's clock.
    bool onSatelliteClock() const override { return true; }

protected:
    // stalled: shown while the source gives nothing; ended: shown once it has
    // ended, the reason (if any) following.
    LiveDevice(QString stalled, QString ended)
        : m_stalledText(std::move(stalled)), m_endedText(std::move(ended)) {}
    // Starts reading the demodulated stream of reader.
    void begin(std::unique_ptr<AudioReader> reader);
    void end();
    // The source has ended: what is still running of it is stopped.
    virtual void sourceEnded() {}

    FaultText m_fault;

private:
    QString m_stalledText;
    QString m_endedText;
    std::unique_ptr<DemodulatedStream> m_stream;
    long long m_silentSinceMs = -1;
    std::atomic<bool> m_finished{false};
};

class CommandDevice : public LiveDevice {
public:
    // command runs under /bin/sh; its output is signed 16-bit little-endian
    // audio of one channel at rateHz.
    CommandDevice(QString command, int rateHz);
    ~CommandDevice() override;

    bool open() override;
    void close() override;

protected:
    void sourceEnded() override { reapChild(false); }

private:
    void reapChild(bool wait);

    QString m_command;
    int m_rateHz;
    pid_t m_child = -1;
    int m_fd = -1;
};

// Opens the chosen sound card and starts its capture; nullptr with *why set
// when it cannot. Called on the reception worker's thread.
using SoundCardOpener = std::function<std::unique_ptr<AudioReader>(QString* why)>;

class SoundCardDevice : public LiveDevice {
public:
    // level: the card's own level on the interface's scale (1..99, 36 as it
    // comes), applied to its demodulated samples before the link's level.
    SoundCardDevice(SoundCardOpener opener, int level);
    ~SoundCardDevice() override;

    bool open() override;
    int read(std::span<std::uint8_t> out, int timeoutMs) override;
    void close() override;

    static constexpr int kLevelAsItComes = 36;

protected:
    // Another live receiver opened the same way (an SDR), with its own texts.
    SoundCardDevice(SoundCardOpener opener, int level, QString stalled, QString ended);

private:
    SoundCardOpener m_opener;
    int m_level;
};

} // namespace audio
