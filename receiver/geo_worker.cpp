/*
 * Runs the geostationary reception on its own thread. start publishes the initial state and
 * launches run, which opens the link, performs the interface start-up, allocates one picture
 * buffer and has the decoder receive pictures until the worker signal stops. LinkEnvironment
 * adapts the link and signal to serve as both the decoder's sample source and its environment.
 * Settings changed on the user-interface thread wait in m_changed until the decoder takes them.
 * The result is stored before the state turns to Ended, which stop waits for before joining.
 */
#include "geo_worker.h"

#include <new>
#include <utility>

namespace receiver {

namespace {

// The link publishes its lent-port state into the same state field, so the two values must agree.
static_assert(GeoState::Suspended == kPortLentState);

constexpr int kStopStepMs = 50;
// 99 steps of 50 ms: stop waits at most 4950 ms for Ended, then joins regardless.
constexpr int kStopSteps = 99;

// The decoder on the worker's thread: samples from the link, pauses on the
// worker's signal, the channel schedule followed between tone windows.
class LinkEnvironment : public GeoDecoderEnvironment, public SampleSource {
public:
    LinkEnvironment(CReceiverLink& link, WorkerSignal& signal,
                    std::function<std::optional<GeoDecoderSettings>()> changed)
        : m_link(link), m_signal(signal), m_changed(std::move(changed)) {}

    bool take(std::span<std::uint8_t> out) override {
        m_link.takeSamples(out);
        // The samples are taken first; the return value tells the decoder whether to go on.
        return m_signal.running();
    }
    std::uint64_t lostSamples() const override { return m_link.lostSamples(); }
    int streamBreaks() const override { return m_link.reopenCount(); }
    // A stream faster than real time is the simulator's, which holds its
    // programme for a slow reader rather than dropping samples.
    bool realTime() const override { return m_link.settings().streamSpeed <= 1; }
    bool running() override { return m_signal.running(); }
    bool pauseMs(int ms) override { return m_signal.pauseMs(ms); }
    void afterToneWindow() override { m_link.SelectInput(false); }
    void resumedFromSuspension() override {
        if (m_link.interfaceType() == InterfaceType::C && m_link.settings().levelControl)
            m_link.SetLevel(m_link.lookupLevel());
    }
    std::optional<GeoDecoderSettings> changedSettings() override { return m_changed(); }

private:
    CReceiverLink& m_link;
    WorkerSignal& m_signal;
    std::function<std::optional<GeoDecoderSettings>()> m_changed;
};

std::shared_ptr<std::uint8_t[]> allocatePicture() {
    // nothrow yields null instead of throwing, which run reports as NoMemory; the () zero-fills
    // the buffer, so unread rows start black.
    return std::shared_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[kGeoPixels]());
}

} // namespace

GeoWorker::~GeoWorker() {
    stop();
}

bool GeoWorker::start(GeoWorkerSettings settings) {
    if (m_thread.joinable())
        return false;
    m_settings = std::move(settings);
    m_settings.link.role = LinkRole::Geostationary;
    m_signal.start();
    m_link = std::make_unique<CReceiverLink>(m_settings.link, m_signal);
    // Only waiting for the start tone, the reception lends the port to the GPS
    // reader.
    m_link->publishState(&m_outputs.state, stateBit(GeoState::WaitingForTone));
    const auto satellite = m_settings.decoder.satellite;
    // Type and lastLine are stored before the state, so a window that sees WaitingForTone reads
    // values for this reception.
    m_outputs.pictureType.store(static_cast<int>(satellite), std::memory_order_release);
    m_outputs.lastLine.store(GeoOutputs::lineBeforeFirst(satellite), std::memory_order_release);
    m_outputs.state.store(GeoState::WaitingForTone, std::memory_order_release);
    m_result.store(Result::Running, std::memory_order_release);
    m_thread = std::thread([this] { run(); });
    return true;
}

void GeoWorker::stop() {
    if (!m_thread.joinable())
        return;
    m_signal.stop();
    for (int step = 0; step < kStopSteps; ++step) {
        if (m_outputs.state.load(std::memory_order_acquire) == GeoState::Ended)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(kStopStepMs));
    }
    m_thread.join();
    m_link.reset();
}

void GeoWorker::changeSettings(const GeoDecoderSettings& decoder, LinkSelection selection) {
    if (!m_link)
        return;
    {
        std::lock_guard lock(m_changedMutex);
        // Overwrites any change not yet taken, so the decoder gets only the latest one.
        m_changed = decoder;
    }
    m_link->changeSelection(std::move(selection));
}

void GeoWorker::startUp() {
    CReceiverLink& link = *m_link;
    if (!link.borrowed()) {
        link.Identify();
        // An owned link identifies the interface and marks its start-up done; a borrowed link
        // waits for that instead.
        link.markStartupDone();
        return;
    }
    if (!link.waitForOwnerStartup())
        return;
    if (link.peerYields()) {
        if (link.interfaceType() == InterfaceType::C && link.settings().levelControl)
            link.SetLevel(link.lookupLevel());
        link.SelectInput(true);
    } else {
        // The polar worker is reading; wait until it gives the port back.
        int expected = GeoState::WaitingForTone;
        // Only from WaitingForTone, so a state that has already moved on is left alone.
        m_outputs.state.compare_exchange_strong(expected, GeoState::Suspended,
                                                std::memory_order_acq_rel);
    }
}

void GeoWorker::run() {
    CReceiverLink& link = *m_link;
    link.setReselect([&link] { link.SelectInput(true); });
    Result result = Result::Ended;
    if (!link.Open(m_settings.sharedPort)) {
        result = Result::NoData;
    } else {
        startUp();
        // The settings' allocator, when set, replaces allocatePicture.
        auto buffer = m_settings.allocateBuffer ? m_settings.allocateBuffer() : allocatePicture();
        if (!buffer) {
            result = Result::NoMemory;
        } else {
            LinkEnvironment environment(link, m_signal, [this] {
                std::lock_guard lock(m_changedMutex);
                // Exchanging with nullopt hands each change over only once.
                return std::exchange(m_changed, std::nullopt);
            });
            // The same environment object is passed both as sample source and as decoder
            // environment.
            GeoDecoder decoder(environment, m_outputs, m_settings.decoder, environment);
            while (m_signal.running())
                decoder.receivePicture(buffer.get());
        }
    }
    // Close runs on every path, including a failed Open.
    link.Close();
    // The result is stored before Ended, so anything that sees Ended reads the final result.
    m_result.store(result, std::memory_order_release);
    m_outputs.state.store(GeoState::Ended, std::memory_order_release);
}

} // namespace receiver
