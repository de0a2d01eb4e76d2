#include "receiver_link.h"

#include "level_list.h"

#include "platform/station_clock.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace receiver {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStepMs = 50;
// Reads wait in short slices so that a stop ends them at once.
constexpr int kReadSliceMs = 20;
constexpr int kDataTestBytes = 10;
constexpr int kReplyBytes = 20;
// A block's worth of time at 4800 samples a second.
constexpr int kBlockMs = 125;
constexpr int kSamplesPerSecond = 4800;
// An outage stands for at most this much of the stream; past it the pictures it
// cut are long over.
constexpr int kMaxOutageSamples = kSamplesPerSecond * 3600;
// A port that has gone is looked for again this often.
constexpr auto kReopenInterval = std::chrono::seconds(1);

constexpr std::uint8_t kResetAndIdentify[4] = {0x0D, 0x0C, 0x0E, 0x0E};
constexpr const char* kTypeCText = "KX72.9";
// The polar worker accepts one character less of the alternating pattern.
constexpr const char* kTypeBTextGeo = "WNWNWNWN";
constexpr const char* kTypeBTextPolar = "WNWNWNW";

int roleIndex(LinkRole role) {
    return static_cast<int>(role);
}

} // namespace

CReceiverLink::CReceiverLink(LinkSettings settings, WorkerSignal& signal)
    : m_settings(std::move(settings)), m_signal(signal),
      m_type(PortShareTable::rememberedType(m_settings.role).load()),
      m_levelEntryName(m_settings.levelEntryName) {}

CReceiverLink::~CReceiverLink() {
    Close();
}

QTime CReceiverLink::now() const {
    return m_settings.clock ? m_settings.clock() : QTime::currentTime();
}

bool CReceiverLink::Open(bool sharedPort) {
    m_dataPresent.store(false, std::memory_order_release);
    m_portTried.store(false, std::memory_order_release);
    setSourceOpenFault(m_settings.role, QString());
    if (auto device = sampleDeviceFor(m_settings.role))
        return openDevice(std::move(device));
    auto gpsOnPort = [this] {
        if (m_settings.gpsHoldsPort)
            return m_settings.gpsHoldsPort();
        return PortShareTable::gpsActivePort().load() == m_settings.portIndex;
    };
    const int me = roleIndex(m_settings.role);
    const int other = roleIndex(otherRole(m_settings.role));
    {
        // The GPS reader may start on this port between the wait and the
        // decision; the check is repeated under the section it writes under.
        std::unique_lock lock(PortShareTable::criticalSection());
        while (gpsOnPort()) {
            lock.unlock();
            if (!m_signal.pauseMs(kStepMs)) {
                m_portTried.store(true, std::memory_order_release);
                return false;
            }
            lock.lock();
        }
        std::shared_ptr<PortShare> share = PortShareTable::find(m_settings.portIndex);
        if (sharedPort && share && share->held[other] && share->port && share->port->isOpen()) {
            share->held[me] = true;
            publishToShare(*share);
            m_share = share;
            m_port = share->port;
            m_borrowed = true;
            m_dataPresent.store(true, std::memory_order_release);
            m_portTried.store(true, std::memory_order_release);
            return true;
        }
        if (!openFresh()) {
            m_portTried.store(true, std::memory_order_release);
            return false;
        }
    }
    platform::SerialLineSettings line;
    line.baud = 57600;
    m_port->configure(line);
    m_signal.pauseMs(kStepMs);
    std::array<std::uint8_t, kDataTestBytes> probe{};
    m_dataPresent.store(ReadBlock(probe), std::memory_order_release);
    m_portTried.store(true, std::memory_order_release);
    return dataPresent();
}

bool CReceiverLink::openFresh() {
    auto port = std::make_shared<platform::SerialPort>();
    const QString path = m_settings.devicePath.isEmpty()
                             ? platform::serialDevicePath(m_settings.portIndex)
                             : m_settings.devicePath;
    if (!port->open(path))
        return false;
    auto share = std::make_shared<PortShare>();
    share->portIndex = m_settings.portIndex;
    share->port = port;
    share->owner = m_settings.role;
    share->held[roleIndex(m_settings.role)] = true;
    publishToShare(*share);
    share->interfaceType.store(m_type.load());
    PortShareTable::add(share);
    m_share = share;
    m_port = port;
    m_borrowed = false;
    return true;
}

// An audio source is this worker's alone: nothing to share, nothing to identify.
// It counts as an interface with level control (type C), the level being
// applied in software. A live source may take its time to give its first audio
// (a program starting, a radio being tuned): it is waited for as a silent
// interface is waited for during a reception, the outage shown meanwhile, until
// it gives audio, gives up for good or the reception is stopped.
bool CReceiverLink::openDevice(std::shared_ptr<SampleDevice> device) {
    m_device = std::move(device);
    m_borrowed = false;
    m_type.store(static_cast<int>(InterfaceType::C), std::memory_order_release);
    auto noData = [this] {
        if (m_signal.running())
            setSourceOpenFault(m_settings.role, m_device->fault());
        m_portTried.store(true, std::memory_order_release);
        return false;
    };
    if (!m_device->open())
        return noData();
    std::array<std::uint8_t, kDataTestBytes> probe{};
    while (!ReadBlock(probe)) {
        if (!m_signal.running() || m_device->finished())
            return noData();
    }
    m_dataPresent.store(true, std::memory_order_release);
    m_portTried.store(true, std::memory_order_release);
    return true;
}

InterfaceType CReceiverLink::Identify(const std::function<void()>& select) {
    if (m_device)
        return interfaceType();
    auto sendSelect = [&] {
        if (select)
            select();
        else
            SelectInput(true);
    };
    if (!m_port)
        return interfaceType();
    m_port->setDtr(true);
    m_port->purge();
    WriteCommand(kResetAndIdentify);
    m_signal.pauseMs(kStepMs);
    m_port->purge();
    m_signal.pauseMs(kStepMs);
    // The interface answers after a short settling time; the first bytes after
    // the purge may still be samples.
    std::array<std::uint8_t, kReplyBytes> reply{};
    ReadBlock(reply);
    reply.fill(0);
    ReadBlock(reply);
    const std::string text(reinterpret_cast<const char*>(reply.data()), reply.size());

    sendSelect();
    InterfaceType found = InterfaceType::A;
    const char* typeB = m_settings.role == LinkRole::Polar ? kTypeBTextPolar : kTypeBTextGeo;
    if (text.find(kTypeCText) != std::string::npos)
        found = InterfaceType::C;
    else if (text.find(typeB) != std::string::npos)
        found = InterfaceType::B;
    m_type.store(static_cast<int>(found), std::memory_order_release);
    PortShareTable::rememberedType(m_settings.role).store(static_cast<int>(found));
    if (m_share)
        m_share->interfaceType.store(static_cast<int>(found));
    sendSelect();
    return found;
}

void CReceiverLink::changeSelection(LinkSelection selection) {
    std::lock_guard lock(m_selectionMutex);
    m_pendingSelection = std::move(selection);
}

void CReceiverLink::SelectInput(bool force) {
    {
        // m_settings is this thread's own; a new selection is copied in here.
        std::lock_guard lock(m_selectionMutex);
        if (m_pendingSelection) {
            m_settings.input = m_pendingSelection->input;
            m_settings.channelMode = m_pendingSelection->channelMode;
            m_settings.channelSchedule = std::move(m_pendingSelection->channelSchedule);
            std::lock_guard nameLock(m_nameMutex);
            m_settings.levelName = std::move(m_pendingSelection->levelName);
            m_pendingSelection.reset();
            force = true;
        }
    }
    const QTime time = now();
    const int hour = time.hour();
    const int minute = time.minute();
    if (!force && hour == m_lastHour && minute == m_lastMinute)
        return;
    // Every command waits for its own completion, so nothing is left in the
    // output queue to purge here.
    m_lastHour = hour;
    m_lastMinute = minute;
    const bool channel2 =
        geoWantsChannel2(m_settings.channelMode, m_settings.channelSchedule, hour, minute);
    const InterfaceType type = interfaceType();
    for (std::uint8_t b : geoSelectBytes(type, m_settings.input, channel2)) {
        const std::uint8_t one[1] = {b};
        WriteCommand(one);
    }
    if (type == InterfaceType::C && m_settings.levelControl)
        SetLevel(lookupLevel());
}

void CReceiverLink::SetLevel(int level) {
    m_level.setLevel(level, *this);
}

void CReceiverLink::StepLevel(int delta) {
    m_level.stepLevel(delta, *this);
}

void CReceiverLink::sendLevelCommand(std::uint8_t command) {
    const std::uint8_t one[1] = {command};
    WriteCommand(one);
}

bool CReceiverLink::WriteCommand(std::span<const std::uint8_t> bytes) {
    if (m_device)
        return m_signal.running();
    if (!m_port || !m_signal.running())
        return false;
    const bool done = m_port->write(bytes, 250 + static_cast<int>(bytes.size()));
    if (!done)
        m_port->clearError();
    m_signal.pauseMs(5);
    return done;
}

bool CReceiverLink::readExactly(std::span<std::uint8_t> buffer, int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t got = 0;
    while (got < buffer.size()) {
        if (!m_signal.running())
            return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        const int slice = static_cast<int>(std::min<long long>(left, kReadSliceMs));
        const int n = m_device ? m_device->read(buffer.subspan(got), slice)
                               : m_port->read(buffer.subspan(got), slice);
        got += static_cast<std::size_t>(std::max(n, 0));
        // Every byte the interface sent is a sample's time, even those of a
        // block that then comes too late to be used.
        platform::countStreamSamples(std::max(n, 0));
        if (m_device) {
            // Nothing more will come; the outage is stood in for as for a
            // port that has gone.
            if (n <= 0 && m_device->finished())
                return false;
            continue;
        }
        if (m_port->lastError() != 0 || !m_port->isOpen()) {
            m_portFailed = true;
            return false;
        }
    }
    return true;
}

bool CReceiverLink::ReadBlock(std::span<std::uint8_t> buffer) {
    if (!m_port && !m_device)
        return false;
    if (!readExactly(buffer, m_settings.readTimeoutMs)) {
        if (m_port)
            m_port->clearError();
        if (m_signal.running()) {
            m_readFailures.fetch_add(1, std::memory_order_acq_rel);
            m_failuresInARow.fetch_add(1, std::memory_order_acq_rel);
        }
        return false;
    }
    m_failuresInARow.store(0, std::memory_order_release);
    if (m_device)
        applySoftwareLevel(buffer, m_level.level());
    m_level.processBlock(buffer, *this);
    return true;
}

void CReceiverLink::takeSamples(std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        if (m_lostLeft > 0) {
            // Silence for the time the receiver sent nothing we could read: the
            // old block served again would be saved as picture content.
            const std::size_t n = std::min(out.size() - done, static_cast<std::size_t>(m_lostLeft));
            std::memset(out.data() + done, 0, n);
            done += n;
            m_lostLeft -= static_cast<int>(n);
            m_lostSamples += n;
            continue;
        }
        if (m_samplesLeft == 0) {
            const auto began = Clock::now();
            bool fresh = false;
            for (int attempt = 0; attempt < kReadAttempts && m_signal.running(); ++attempt) {
                if (ReadBlock(m_scratch)) {
                    fresh = true;
                    break;
                }
            }
            if (!fresh) {
                m_lostLeft = standInForFailedBlock(began);
                continue;
            }
            m_block = m_scratch;
            m_samplesLeft = kBlockSize;
        }
        const std::size_t from = static_cast<std::size_t>(kBlockSize - m_samplesLeft);
        const std::size_t n = std::min(out.size() - done, static_cast<std::size_t>(m_samplesLeft));
        std::memcpy(out.data() + done, m_block.data() + from, n);
        done += n;
        m_samplesLeft -= static_cast<int>(n);
    }
}

int CReceiverLink::standInForFailedBlock(Clock::time_point attemptsBegan) {
    // A port that fails at once (the device has gone) would otherwise spin.
    const auto spent = Clock::now() - attemptsBegan;
    if (spent < std::chrono::milliseconds(kBlockMs))
        m_signal.pauseMs(static_cast<int>(
            kBlockMs - std::chrono::duration_cast<std::chrono::milliseconds>(spent).count()));
    reopenGonePort();
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - attemptsBegan).count();
    const long long samples = ms * kSamplesPerSecond * std::max(1, m_settings.streamSpeed) / 1000;
    return static_cast<int>(std::clamp<long long>(samples, kBlockSize, kMaxOutageSamples));
}

void CReceiverLink::reopenGonePort() {
    if (!m_portFailed || !m_signal.running())
        return;
    const auto now = Clock::now();
    if (m_lastReopen != Clock::time_point{} && now - m_lastReopen < kReopenInterval)
        return;
    m_lastReopen = now;
    {
        std::lock_guard lock(PortShareTable::criticalSection());
        if (m_borrowed) {
            // The owner reopens; the borrower reads through whatever it opened.
            if (m_share && m_share->port && m_share->port != m_port && m_share->port->isOpen()) {
                m_port = m_share->port;
                m_portFailed = false;
                ++m_reopens;
            }
            return;
        }
        const QString path = m_settings.devicePath.isEmpty()
                                 ? platform::serialDevicePath(m_settings.portIndex)
                                 : m_settings.devicePath;
        // The old handle is dead; it must be let go before the device (the same
        // one plugged in again) can be had exclusively.
        if (m_port)
            m_port->close();
        auto port = std::make_shared<platform::SerialPort>();
        if (!port->open(path))
            return;
        m_port = port;
        if (m_share)
            m_share->port = port;
    }
    platform::SerialLineSettings line;
    line.baud = 57600;
    m_port->configure(line);
    m_portFailed = false;
    m_samplesLeft = 0;
    ++m_reopens;
    if (m_reselect)
        m_reselect();
}

std::uint8_t CReceiverLink::NextSample() {
    std::uint8_t sample = 0;
    takeSamples(std::span<std::uint8_t>(&sample, 1));
    return sample;
}

void CReceiverLink::purgeInput() {
    if (m_port)
        m_port->purge();
    if (m_device)
        m_device->purge();
    m_samplesLeft = 0;
}

void CReceiverLink::Close() {
    if (m_device) {
        m_device->close();
        m_device.reset();
        m_samplesLeft = 0;
        return;
    }
    std::lock_guard lock(PortShareTable::criticalSection());
    if (m_share) {
        const int me = roleIndex(m_settings.role);
        const int other = roleIndex(otherRole(m_settings.role));
        m_share->held[me] = false;
        m_share->state[me].store(nullptr);
        if (!m_share->held[other]) {
            // The last holder closes the port, unless the GPS reader is still
            // reading through it; it closes the port itself when done.
            if (!m_share->gpsHolds && m_share->port && m_share->port->isOpen()) {
                m_share->port->setDtr(false);
                m_share->port->close();
            }
            PortShareTable::remove(m_share);
        } else if (m_share->owner == m_settings.role) {
            // The borrower is still reading through this port; it becomes the
            // owner and closes the port when it ends.
            m_share->owner = otherRole(m_settings.role);
            m_share->ownerStartupDone.store(true);
        }
    }
    m_share.reset();
    m_port.reset();
    m_borrowed = false;
    m_samplesLeft = 0;
}

void CReceiverLink::markStartupDone() {
    if (m_share && !m_borrowed) {
        m_share->interfaceType.store(m_type.load());
        m_share->ownerStartupDone.store(true, std::memory_order_release);
    }
}

bool CReceiverLink::waitForOwnerStartup() {
    if (!m_share)
        return false;
    while (!m_share->ownerStartupDone.load(std::memory_order_acquire)) {
        if (!m_signal.pauseMs(kStepMs))
            return false;
    }
    const int type = m_share->interfaceType.load();
    m_type.store(type, std::memory_order_release);
    PortShareTable::rememberedType(m_settings.role).store(type);
    return true;
}

void CReceiverLink::publishState(std::atomic<int>* state, unsigned idleStates,
                                 unsigned yieldStates) {
    m_ownState = state;
    m_idleStates = idleStates;
    m_yieldStates = yieldStates;
    if (m_share) {
        std::lock_guard lock(PortShareTable::criticalSection());
        publishToShare(*m_share);
    }
}

// Under the critical section.
void CReceiverLink::publishToShare(PortShare& share) const {
    const int me = roleIndex(m_settings.role);
    share.idleStates[me].store(m_idleStates);
    share.yieldStates[me].store(m_yieldStates);
    share.state[me].store(m_ownState);
}

std::atomic<int>* CReceiverLink::peerState() const {
    if (!m_share)
        return nullptr;
    return m_share->state[roleIndex(otherRole(m_settings.role))].load();
}

bool CReceiverLink::peerYields() const {
    if (!m_share)
        return false;
    const int peer = roleIndex(otherRole(m_settings.role));
    const std::atomic<int>* state = m_share->state[peer].load();
    return state &&
           (m_share->yieldStates[peer].load() & stateBit(state->load(std::memory_order_acquire)));
}

QString CReceiverLink::levelEntryName() const {
    std::lock_guard lock(m_nameMutex);
    return m_levelEntryName;
}

void CReceiverLink::setLevelEntryName(const QString& name) {
    std::lock_guard lock(m_nameMutex);
    m_levelEntryName = name;
}

int CReceiverLink::lookupLevel() {
    QString name;
    {
        std::lock_guard lock(m_nameMutex);
        if (m_levelEntryName.isEmpty())
            m_levelEntryName = m_settings.levelName;
        name = m_levelEntryName;
    }
    return LevelList::instance().levelFor(name);
}

} // namespace receiver
