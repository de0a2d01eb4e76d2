#include "sound_card_input.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace audio {

namespace {

constexpr int kWantedRateHz = 48000;
// Audio the reception worker has not taken yet is kept for this long; past it
// the oldest goes (the worker was held up far longer than any picture allows).
constexpr int kMostBufferedSeconds = 20;
// How often the capture looks whether its sound card is still there.
constexpr int kPresenceCheckMs = 1000;

// What the capture thread hands to the reader: the card's bytes as they came,
// and why it stopped, once it has.
struct CaptureShared {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<char> bytes;
    std::size_t taken = 0;
    std::size_t mostBytes = 0;
    bool stopped = false;
    std::string why;

    void append(const char* data, std::size_t n) {
        {
            std::lock_guard lock(mutex);
            if (taken > 0 && taken * 2 >= bytes.size()) {
                bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(taken));
                taken = 0;
            }
            bytes.insert(bytes.end(), data, data + n);
            if (mostBytes > 0 && bytes.size() - taken > mostBytes)
                taken = bytes.size() - mostBytes;
        }
        arrived.notify_all();
    }

    void stop(std::string reason) {
        {
            std::lock_guard lock(mutex);
            if (stopped)
                return;
            stopped = true;
            why = std::move(reason);
        }
        arrived.notify_all();
    }
};

// Where the audio source writes what the card captured.
class CaptureSink : public QIODevice {
public:
    CaptureSink(std::shared_ptr<CaptureShared> shared, QObject* parent)
        : QIODevice(parent), m_shared(std::move(shared)) {}

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override {
        if (len > 0)
            m_shared->append(data, static_cast<std::size_t>(len));
        return len;
    }

private:
    std::shared_ptr<CaptureShared> m_shared;
};

// Lives on the capture thread.
class Capture : public QObject {
public:
    Capture(std::shared_ptr<CaptureShared> shared, QByteArray id)
        : m_shared(std::move(shared)), m_id(std::move(id)),
          m_sink(new CaptureSink(m_shared, this)) {}

    // Empty when the card captures; otherwise why it does not.
    QString start(QAudioFormat* format) {
        const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
        if (inputs.isEmpty())
            return QStringLiteral("No sound card is present to record from");
        QAudioDevice device;
        if (m_id.isEmpty()) {
            device = QMediaDevices::defaultAudioInput();
            if (device.isNull())
                device = inputs.first();
        } else {
            const auto it = std::find_if(inputs.begin(), inputs.end(),
                                         [&](const QAudioDevice& d) { return d.id() == m_id; });
            if (it == inputs.end())
                return QStringLiteral("The chosen sound card is not present");
            device = *it;
        }
        QAudioFormat wanted;
        wanted.setSampleRate(kWantedRateHz);
        wanted.setChannelCount(1);
        wanted.setSampleFormat(QAudioFormat::Int16);
        *format = device.isFormatSupported(wanted) ? wanted : device.preferredFormat();
        if (!format->isValid() || format->sampleRate() < kLowestRateHz ||
            format->sampleRate() > kHighestRateHz || format->channelCount() > kMostChannels)
            return QStringLiteral("The sound card offers no usable audio format");
        {
            std::lock_guard lock(m_shared->mutex);
            m_shared->mostBytes = static_cast<std::size_t>(
                format->bytesForDuration(static_cast<qint64>(kMostBufferedSeconds) * 1000000));
        }
        m_device = device;
        m_source = new QAudioSource(device, *format, this);
        connect(m_source, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
            if (state == QAudio::StoppedState && m_source->error() != QAudio::NoError)
                m_shared->stop("it stopped giving audio");
        });
        m_sink->open(QIODevice::WriteOnly);
        m_source->start(m_sink);
        if (m_source->error() != QAudio::NoError)
            return QStringLiteral("The sound card cannot be opened: %1").arg(device.description());
        m_presence = new QTimer(this);
        connect(m_presence, &QTimer::timeout, this, [this] {
            const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
            if (!inputs.contains(m_device))
                m_shared->stop("it is no longer present");
        });
        m_presence->start(kPresenceCheckMs);
        return QString();
    }

    void stop() {
        if (m_presence)
            m_presence->stop();
        if (m_source) {
            m_source->stop();
            delete m_source;
            m_source = nullptr;
        }
        m_sink->close();
    }

private:
    std::shared_ptr<CaptureShared> m_shared;
    QByteArray m_id;
    CaptureSink* m_sink;
    QAudioDevice m_device;
    QAudioSource* m_source = nullptr;
    QTimer* m_presence = nullptr;
};

// The capture thread: the capture is made, started, run and stopped on it, and
// what the reader needs from it (why it did not start, the format) comes back
// under the shared mutex. No call crosses into it through Qt's event queue
// except the request to quit, which carries no data.
class CaptureThread : public QThread {
public:
    CaptureThread(std::shared_ptr<CaptureShared> shared, QByteArray id)
        : m_shared(std::move(shared)), m_id(std::move(id)) {
        setObjectName(QStringLiteral("sound card"));
    }

    // Waits until the capture has started or failed to; empty when it captures.
    QString waitForStart(QAudioFormat* format) {
        std::unique_lock lock(m_shared->mutex);
        // A thread that could not be made never reports.
        if (!m_reported && !isRunning())
            return QStringLiteral("The sound card cannot be opened: no thread to capture on");
        m_changed.wait(lock, [&] { return m_reported; });
        *format = m_format;
        return m_why;
    }

    // Ends the event loop, and with it the capture, and waits for the thread.
    void finish() {
        quit();
        wait();
    }

protected:
    void run() override {
        Capture capture(m_shared, m_id);
        QAudioFormat format;
        const QString why = capture.start(&format);
        {
            std::lock_guard lock(m_shared->mutex);
            m_format = format;
            m_why = why;
            m_reported = true;
        }
        m_changed.notify_all();
        if (why.isEmpty())
            exec();
        capture.stop();
    }

private:
    std::shared_ptr<CaptureShared> m_shared;
    const QByteArray m_id;
    std::condition_variable m_changed;
    // Guarded by m_shared->mutex: set once the start's outcome is known.
    bool m_reported = false;
    QAudioFormat m_format;
    QString m_why;
};

class SoundCardReader : public AudioReader {
public:
    explicit SoundCardReader(QByteArray id)
        : m_shared(std::make_shared<CaptureShared>()), m_thread(m_shared, std::move(id)) {
        m_thread.start();
    }

    ~SoundCardReader() override { m_thread.finish(); }

    QString start() {
        const QString why = m_thread.waitForStart(&m_format);
        m_rateHz = m_format.sampleRate();
        m_channels = std::max(m_format.channelCount(), 1);
        return why;
    }

    std::size_t read(std::span<float> mono, int timeoutMs) override {
        if (m_ended || mono.empty())
            return 0;
        const auto frameBytes = static_cast<std::size_t>(m_format.bytesPerFrame());
        const auto sampleBytes = static_cast<std::size_t>(m_format.bytesPerSample());
        if (frameBytes == 0 || sampleBytes == 0)
            return 0;
        std::unique_lock lock(m_shared->mutex);
        auto ready = [&] {
            return m_shared->bytes.size() - m_shared->taken >= frameBytes || m_shared->stopped;
        };
        if (timeoutMs < 0)
            m_shared->arrived.wait(lock, ready);
        else
            m_shared->arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
        const std::size_t frames =
            std::min((m_shared->bytes.size() - m_shared->taken) / frameBytes, mono.size());
        if (frames == 0) {
            if (m_shared->stopped) {
                m_ended = true;
                m_error = m_shared->why;
            }
            return 0;
        }
        const char* at = m_shared->bytes.data() + m_shared->taken;
        for (std::size_t f = 0; f < frames; ++f) {
            float sum = 0.0f;
            for (int c = 0; c < m_channels; ++c, at += sampleBytes)
                sum += m_format.normalizedSampleValue(at);
            mono[f] = sum / static_cast<float>(m_channels);
        }
        m_shared->taken += frames * frameBytes;
        m_framesRead += static_cast<long long>(frames);
        return frames;
    }

private:
    std::shared_ptr<CaptureShared> m_shared;
    CaptureThread m_thread;
    QAudioFormat m_format;
};

} // namespace

std::vector<SoundCardInfo> soundCards() {
    std::vector<SoundCardInfo> cards;
    for (const QAudioDevice& d : QMediaDevices::audioInputs())
        cards.push_back({d.id(), d.description()});
    return cards;
}

SoundCardOpener soundCardOpener(QByteArray id) {
    return [id](QString* why) -> std::unique_ptr<AudioReader> {
        auto reader = std::make_unique<SoundCardReader>(id);
        const QString fault = reader->start();
        if (!fault.isEmpty()) {
            if (why)
                *why = fault;
            return nullptr;
        }
        return reader;
    };
}

} // namespace audio
