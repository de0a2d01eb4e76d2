#pragma once
// The geostationary reception worker: a thread that opens (or borrows) the
// receiver link, identifies the interface and runs the WEFAX decoder on the
// sample stream until it is stopped. Created and stopped by the reception window
// on the user-interface thread, which polls outputs() and the flags below.

#include "geo_decoder.h"
#include "geo_outputs.h"
#include "receiver_link.h"
#include "worker_signal.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace receiver {

// Numbers of the messages the reception window shows for the worker's results.
constexpr int kMessageNoMemory = 1025;
constexpr int kMessageNoData = 1027;

struct GeoWorkerSettings {
    LinkSettings link;
    // The polar reception is set to the same port.
    bool sharedPort = false;
    GeoDecoderSettings decoder;
    // How the picture buffer is had; replaceable so that a failure can be tried.
    std::function<std::shared_ptr<std::uint8_t[]>()> allocateBuffer;
};

class GeoWorker {
public:
    enum class Result {
        Running,
        Ended,    // stopped normally
        NoData,   // the port could not be opened or gave no data: message 1027
        NoMemory, // no picture buffer: message 1025
    };

    GeoWorker() = default;
    ~GeoWorker();
    GeoWorker(const GeoWorker&) = delete;
    GeoWorker& operator=(const GeoWorker&) = delete;

    // Sets the state to WaitingForTone and starts the thread. False when a
    // reception is already running.
    bool start(GeoWorkerSettings settings);
    // Clears the running flag, wakes every pause and wait, waits for the thread
    // to report Ended (50 ms steps) and joins it.
    void stop();
    bool isRunning() const { return m_thread.joinable(); }

    GeoOutputs& outputs() { return m_outputs; }
    const GeoOutputs& outputs() const { return m_outputs; }
    Result result() const { return m_result.load(std::memory_order_acquire); }
    // The link of the running reception (level fields for the level windows);
    // null when not running.
    CReceiverLink* link() { return m_link.get(); }
    bool portTried() const { return m_link && m_link->portTried(); }
    // User-interface thread, while running: the decoder reads with these from
    // its next picture (or start tone) on, the link selects with these at its
    // next selection.
    void changeSettings(const GeoDecoderSettings& decoder, LinkSelection selection);
    bool dataPresent() const { return m_link && m_link->dataPresent(); }

private:
    void run();
    void startUp();

    GeoWorkerSettings m_settings;
    GeoOutputs m_outputs;
    WorkerSignal m_signal;
    std::unique_ptr<CReceiverLink> m_link;
    std::atomic<Result> m_result{Result::Ended};
    // Decoder settings handed over by changeSettings, not yet taken.
    std::mutex m_changedMutex;
    std::optional<GeoDecoderSettings> m_changed;
    std::thread m_thread;
};

} // namespace receiver
