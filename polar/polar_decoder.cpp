/*
 * Runs polar reception on its own thread. start clears the shared flags, sets the state, builds
 * the link, publishes which states lend the port, and then launches the thread. The thread opens
 * or borrows the port, identifies a fresh port and sends its channel command, then runs
 * PolarDecoderCore through LinkEnvironment until stopped. LinkEnvironment maps the core's needs
 * (blocks, pauses, commands, levels and the clock) onto the link and the worker signal. On exit
 * the thread releases the ring, closes the link and stores Ended, which stop waits for before
 * joining.
 */
#include "polar_decoder.h"

#include "channel_command.h"
#include "polar_decoder_core.h"

#include "platform/station_clock.h"
#include "receiver/geo_types.h"
#include "receiver/level_list.h"

#include <chrono>

namespace polar {

// The published state word is handed to receiver code, so the polar Suspended value must match its
// port-lent value.
static_assert(PolarState::Suspended == receiver::kPortLentState);

namespace {

// stop waits at most 99 steps of 50 ms, about 4.95 s, for Ended, and joins afterwards either way.
constexpr int kStopStepMs = 50;
constexpr int kStopSteps = 99;

// The core on the reception thread: blocks from the link, pauses on the
// worker's signal, commands and levels through the link.
class LinkEnvironment : public PolarEnvironment {
public:
    LinkEnvironment(receiver::CReceiverLink& link, receiver::WorkerSignal& signal,
                    PolarShared& shared)
        : m_link(link), m_signal(signal), m_shared(shared) {}

    bool running() override { return m_signal.running(); }
    bool readBlock(std::span<std::uint8_t> block) override { return m_link.ReadBlock(block); }
    // The link decides how to stand in for a block that did not arrive, using the time the
    // attempts began.
    int noBlock(std::chrono::steady_clock::time_point attemptsBegan) override {
        return m_link.standInForFailedBlock(attemptsBegan);
    }
    void afterBlock() override {
        // The displayed peak is published after every block with release ordering, so an acquire
        // load on another thread sees it.
        m_shared.peakLevel.store(m_link.levelControl().displayedPeak(), std::memory_order_release);
    }
    void purgeInput() override { m_link.purgeInput(); }
    bool pauseMs(int ms) override { return m_signal.pauseMs(ms); }
    void sendCommand(std::uint8_t byte) override {
        const std::uint8_t one[1] = {byte};
        m_link.WriteCommand(one);
    }
    receiver::InterfaceType interfaceType() const override { return m_link.interfaceType(); }
    bool levelControl() const override { return m_link.settings().levelControl; }
    void setReceiverLevel(const PolarParameters& p) override {
        // The next level entry name comes from the parameters given the current one. It is stored
        // on the link and then looked up in the level list.
        const QString name = p.levelNameAfter(m_link.levelEntryName());
        m_link.setLevelEntryName(name);
        m_link.SetLevel(receiver::LevelList::instance().levelFor(name));
    }
    bool portReadElsewhere() override {
        const std::atomic<int>* geo = m_link.peerState();
        // With no peer state this is false; otherwise the port is read elsewhere whenever the peer
        // is not Suspended.
        return geo && geo->load(std::memory_order_acquire) != receiver::GeoState::Suspended;
    }
    long long nowMs() override { return platform::stationClockMs(); }
    bool onSatelliteClock() const override { return m_link.onSatelliteClock(); }

private:
    receiver::CReceiverLink& m_link;
    receiver::WorkerSignal& m_signal;
    PolarShared& m_shared;
};

} // namespace

PolarDecoder::~PolarDecoder() {
    stop();
}

bool PolarDecoder::start(PolarDecoderSettings settings) {
    // A start while the thread still exists is refused rather than restarting it.
    if (m_thread.joinable())
        return false;
    m_settings = std::move(settings);
    // Role and input are forced here, so the link always takes its input from the parameters.
    m_settings.link.role = receiver::LinkRole::Polar;
    m_settings.link.input = m_settings.parameters.input;
    m_signal.start();
    m_shared.setParameters(m_settings.parameters);
    // Results of an earlier run are cleared before the thread exists, so a poll of shared() never
    // sees stale startup flags.
    m_shared.dataPresent.store(false, std::memory_order_release);
    m_shared.startupDone.store(false, std::memory_order_release);
    m_shared.ringAllocationFailed.store(false, std::memory_order_release);
    m_shared.syncLost.store(false, std::memory_order_release);
    m_shared.resetSignalWatch();
    m_shared.state.store(m_settings.autosave ? PolarState::AutosaveWaiting
                                             : PolarState::WaitingForImage,
                         std::memory_order_release);
    m_link = std::make_unique<receiver::CReceiverLink>(m_settings.link, m_signal);
    // Draining the port between pictures, the decoder lends it to the GPS
    // reader; between scheduled pictures it lets geostationary reception read.
    m_link->publishState(&m_shared.state,
                         receiver::stateBit(PolarState::Idle) |
                             receiver::stateBit(PolarState::WaitingForImage) |
                             receiver::stateBit(PolarState::AutosaveWaiting),
                         receiver::stateBit(PolarState::AutosaveWaiting));
    // The thread starts last, once settings, shared state and link are all in place.
    m_thread = std::thread([this] { run(); });
    return true;
}

void PolarDecoder::stop() {
    if (!m_thread.joinable())
        return;
    // Signalling first wakes the core's pauses and waits; join follows even if Ended never comes
    // within the steps.
    m_signal.stop();
    for (int step = 0; step < kStopSteps; ++step) {
        if (m_shared.state.load(std::memory_order_acquire) == PolarState::Ended)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(kStopStepMs));
    }
    m_thread.join();
    // The link goes only after join, since run still calls Close on it.
    m_link.reset();
}

bool PolarDecoder::startUp() {
    receiver::CReceiverLink& link = *m_link;
    // Open waits for the GPS reader to let go of the port, then opens or borrows
    // it under the link critical section and tests a fresh port for data.
    const bool data = link.Open(m_settings.sharedPort);
    m_shared.dataPresent.store(data, std::memory_order_release);
    m_shared.startupDone.store(true, std::memory_order_release);
    if (!data)
        return false;
    // Only the owner of a fresh port identifies the interface and sends the channel command. A
    // borrower instead waits for the owner's startup and gives up if that fails.
    if (!link.borrowed()) {
        const PolarParameters p = m_shared.parameters();
        link.Identify([&] {
            for (std::uint8_t b : channelCommand(p.channelCode, p.input, link.interfaceType())) {
                const std::uint8_t one[1] = {b};
                link.WriteCommand(one);
            }
        });
        link.markStartupDone();
    } else if (!link.waitForOwnerStartup()) {
        return false;
    }
    // Until startup succeeds, interfaceType() reports InterfaceType::A.
    m_interfaceType.store(static_cast<int>(link.interfaceType()));
    return true;
}

void PolarDecoder::run() {
    // A port reopened after an outage hears the channel of the picture again.
    m_link->setReselect([this] {
        const PolarParameters p = m_shared.parameters();
        for (std::uint8_t b : channelCommand(p.channelCode, p.input, m_link->interfaceType())) {
            const std::uint8_t one[1] = {b};
            m_link->WriteCommand(one);
        }
    });
    if (startUp()) {
        m_shared.ring.setLastSlot(-1);
        m_shared.pictureStartTime.store(platform::stationClockSeconds(), std::memory_order_release);
        LinkEnvironment environment(*m_link, m_signal, m_shared);
        PolarDecoderCore core(m_shared, environment);
        core.run();
    }
    // These steps run whether startup succeeded or not, so Ended is always stored and stop's wait
    // can end early.
    m_shared.ring.release();
    m_link->Close();
    m_shared.state.store(PolarState::Ended, std::memory_order_release);
}

} // namespace polar
