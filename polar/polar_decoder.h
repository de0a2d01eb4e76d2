#pragma once
// PolarDecoder: the polar reception worker. A thread that lives while a polar
// reception window is open: it opens (or borrows) the receiver link, identifies
// the interface and runs the polar decoding core on the sample stream until it is
// stopped. Created, started and stopped by the reception window on the
// user-interface thread, which polls shared() every 250 ms.

#include "polar_shared.h"

#include "receiver/receiver_link.h"
#include "receiver/worker_signal.h"

#include <atomic>
#include <memory>
#include <thread>

namespace polar {

struct PolarDecoderSettings {
    // The polar port; role, input and level control are taken from here (the
    // input is also in the parameters and must agree).
    receiver::LinkSettings link;
    // The geostationary reception is set to the same port.
    bool sharedPort = false;
    // Autosave mode starts in AutosaveWaiting, manual mode in WaitingForImage.
    bool autosave = false;
    PolarParameters parameters;
};

class PolarDecoder {
public:
    PolarDecoder() = default;
    ~PolarDecoder();
    PolarDecoder(const PolarDecoder&) = delete;
    PolarDecoder& operator=(const PolarDecoder&) = delete;

    // Sets the parameters and the state (1, or 6 in autosave mode), arms the
    // running flag and starts the thread. False when it already runs.
    bool start(PolarDecoderSettings settings);
    // Clears the running flag and wakes every pause and wait, then waits in
    // 50 ms steps (at most 99) for the state Ended and joins the thread.
    void stop();
    bool isRunning() const { return m_thread.joinable(); }

    PolarShared& shared() { return m_shared; }
    const PolarShared& shared() const { return m_shared; }
    // The link of the running reception (level fields for the level window);
    // null when not running.
    receiver::CReceiverLink* link() { return m_link.get(); }
    receiver::InterfaceType interfaceType() const {
        return static_cast<receiver::InterfaceType>(m_interfaceType.load());
    }

private:
    void run();
    bool startUp();

    PolarDecoderSettings m_settings;
    PolarShared m_shared;
    receiver::WorkerSignal m_signal;
    std::unique_ptr<receiver::CReceiverLink> m_link;
    std::atomic<int> m_interfaceType{static_cast<int>(receiver::InterfaceType::A)};
    std::thread m_thread;
};

} // namespace polar
