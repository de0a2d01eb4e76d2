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
      m_type(PortShareTable::rememberedType(m_settings.role).load()) {}

CReceiverLink::~CReceiverLink() {
    Close();
}

QTime CReceiverLink::now() const {
    return m_settings.clock ? m_settings.clock() : QTime::currentTime();
}

bool CReceiverLink::Open(bool sharedPort) {
    m_dataPresent.store(false, std::memory_order_release);
    m_portTried.store(false, std::memory_order_release);
    if (m_settings.gpsHoldsPort) {
        while (m_settings.gpsHoldsPort() && m_signal.pauseMs(kStepMs)) {
        }
    }
    const int me = roleIndex(m_settings.role);
    const int other = roleIndex(otherRole(m_settings.role));
    {
        std::lock_guard lock(PortShareTable::criticalSection());
        std::shared_ptr<PortShare> share = PortShareTable::find(m_settings.portIndex);
        if (sharedPort && share && share->held[other] && share->port && share->port->isOpen()) {
            share->held[me] = true;
            share->state[me].store(m_ownState);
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
    share->state[roleIndex(m_settings.role)].store(m_ownState);
    share->interfaceType.store(m_type.load());
    PortShareTable::add(share);
    m_share = share;
    m_port = port;
    m_borrowed = false;
    return true;
}

InterfaceType CReceiverLink::Identify(const std::function<void()>& select) {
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

void CReceiverLink::SelectInput(bool force) {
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
        got += static_cast<std::size_t>(m_port->read(buffer.subspan(got), slice));
        if (m_port->lastError() != 0)
            return false;
    }
    return true;
}

bool CReceiverLink::ReadBlock(std::span<std::uint8_t> buffer) {
    if (!m_port)
        return false;
    if (!readExactly(buffer, m_settings.readTimeoutMs)) {
        m_port->clearError();
        if (m_signal.running()) {
            m_readFailures.fetch_add(1, std::memory_order_acq_rel);
            m_failuresInARow.fetch_add(1, std::memory_order_acq_rel);
        }
        return false;
    }
    m_failuresInARow.store(0, std::memory_order_release);
    platform::countStreamSamples(static_cast<long long>(buffer.size()));
    m_level.processBlock(buffer, *this);
    if (m_blockObserver)
        m_blockObserver(buffer);
    return true;
}

void CReceiverLink::takeSamples(std::span<std::uint8_t> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        if (m_samplesLeft == 0) {
            bool fresh = false;
            for (int attempt = 0; attempt < kReadAttempts && m_signal.running(); ++attempt) {
                if (ReadBlock(m_scratch)) {
                    fresh = true;
                    break;
                }
            }
            if (fresh) {
                m_block = m_scratch;
            } else {
                // A port that fails at once (the device has gone) would otherwise
                // spin; the old block stands in for the time it would have taken.
                m_signal.pauseMs(kBlockMs);
            }
            m_samplesLeft = kBlockSize;
        }
        const std::size_t from = static_cast<std::size_t>(kBlockSize - m_samplesLeft);
        const std::size_t n = std::min(out.size() - done, static_cast<std::size_t>(m_samplesLeft));
        std::memcpy(out.data() + done, m_block.data() + from, n);
        done += n;
        m_samplesLeft -= static_cast<int>(n);
    }
}

std::uint8_t CReceiverLink::NextSample() {
    std::uint8_t sample = 0;
    takeSamples(std::span<std::uint8_t>(&sample, 1));
    return sample;
}

void CReceiverLink::purgeInput() {
    if (m_port)
        m_port->purge();
    m_samplesLeft = 0;
}

void CReceiverLink::Close() {
    std::lock_guard lock(PortShareTable::criticalSection());
    if (m_share) {
        const int me = roleIndex(m_settings.role);
        const int other = roleIndex(otherRole(m_settings.role));
        m_share->held[me] = false;
        m_share->state[me].store(nullptr);
        if (!m_share->held[other]) {
            // The last holder closes the port.
            if (m_share->port && m_share->port->isOpen()) {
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

void CReceiverLink::publishState(std::atomic<int>* state) {
    m_ownState = state;
    if (m_share) {
        std::lock_guard lock(PortShareTable::criticalSection());
        m_share->state[roleIndex(m_settings.role)].store(state);
    }
}

std::atomic<int>* CReceiverLink::peerState() const {
    if (!m_share)
        return nullptr;
    return m_share->state[roleIndex(otherRole(m_settings.role))].load();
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
