#pragma once
// Audio sources that stand in for the receiver interface's serial port: a
// recording played back (as fast as the decoder takes it, or in real time) and
// an audio command, a program whose standard output is raw 16-bit audio (an
// SDR demodulator, a script playing a file). The reception worker opens and
// reads them on its own thread; the user-interface thread reads their progress
// and faults, which are atomics or guarded by a mutex.

#include "demodulated_stream.h"

#include "receiver/sample_device.h"

#include <QString>

#include <atomic>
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

class RecordingDevice : public receiver::SampleDevice {
public:
    // speed: times real time (1 plays in real time); 0 or less gives samples as
    // fast as they are read.
    RecordingDevice(QString path, double speed) : m_path(std::move(path)), m_speed(speed) {}

    bool open() override;
    int read(std::span<std::uint8_t> out, int timeoutMs) override;
    void close() override;
    QString fault() const override { return m_fault.get(); }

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

class CommandDevice : public receiver::SampleDevice {
public:
    // command runs under /bin/sh; its output is signed 16-bit little-endian
    // audio of one channel at rateHz.
    CommandDevice(QString command, int rateHz) : m_command(std::move(command)), m_rateHz(rateHz) {}
    ~CommandDevice() override;

    bool open() override;
    int read(std::span<std::uint8_t> out, int timeoutMs) override;
    void close() override;
    QString fault() const override { return m_fault.get(); }

private:
    void reapChild(bool wait);

    QString m_command;
    int m_rateHz;
    pid_t m_child = -1;
    int m_fd = -1;
    std::unique_ptr<DemodulatedStream> m_stream;
    long long m_silentSinceMs = -1;
    FaultText m_fault;
};

} // namespace audio
