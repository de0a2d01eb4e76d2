#pragma once
// The serial link to the receiver interface, one per reception worker and used
// only on that worker's thread (the level and meter fields excepted, see
// LevelControl). The interface streams 4800 one-byte samples a second at 57600
// baud and takes single command bytes for input select and level steps.

#include "input_select.h"
#include "level_control.h"
#include "port_share.h"
#include "sample_device.h"
#include "worker_signal.h"

#include <QByteArray>
#include <QString>
#include <QTime>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>

namespace receiver {

struct LinkSettings {
    LinkRole role = LinkRole::Geostationary;
    int portIndex = 0; // COM1 = 0
    // The device to open; empty means the device behind COM<portIndex + 1>.
    QString devicePath;
    ReceiverInput input = ReceiverInput::Geostationary1;
    GeoChannelMode channelMode = GeoChannelMode::Channel1;
    // HALVEX.CHN as loaded at the start of reception: 1440 bytes of '1' or '2';
    // empty when there is no schedule.
    QByteArray channelSchedule;
    // AutoLevelSet: the link sets levels from the level list (type C only).
    bool levelControl = true;
    // The ReceiveLevels name for the satellite being received ("Meteosat" …).
    QString levelName = QStringLiteral("Meteosat");
    // The level-list entry the reception starts with (a restored
    // configuration's); empty for the satellite's ReceiveLevels name.
    QString levelEntryName;
    // How long one read may wait for its bytes.
    int readTimeoutMs = 5000;
    // How many times faster than real time the stream comes (1 for an
    // interface; a simulator may play faster). An outage stands for its length
    // in samples at this pace.
    int streamSpeed = 1;
    // Local time of day; the channel schedule follows it.
    std::function<QTime()> clock;
    // True while the GPS reader is using this link's port.
    std::function<bool()> gpsHoldsPort;
};

// What a running reception may change without stopping: taken at the next
// selection of input and channel.
struct LinkSelection {
    ReceiverInput input = ReceiverInput::Geostationary1;
    GeoChannelMode channelMode = GeoChannelMode::Channel1;
    QByteArray channelSchedule;
    QString levelName;
};

class CReceiverLink : public LevelCommandSink {
public:
    static constexpr int kBlockSize = 600;
    static constexpr int kReadAttempts = 9;

    CReceiverLink(LinkSettings settings, WorkerSignal& signal);
    ~CReceiverLink() override;
    CReceiverLink(const CReceiverLink&) = delete;
    CReceiverLink& operator=(const CReceiverLink&) = delete;

    // Opens the port, or borrows it when sharedPort is set and the other worker
    // holds it open; configures a fresh port and tests for data. Returns whether
    // data is present.
    bool Open(bool sharedPort);
    // Reset and identification (fresh opens only). select is sent before and
    // after the decision, with the old and the new type; by default SelectInput.
    InterfaceType Identify(const std::function<void()>& select = {});
    void SelectInput(bool force);
    void SetLevel(int level);
    void StepLevel(int delta);
    bool ReadBlock(std::span<std::uint8_t> buffer);
    std::uint8_t NextSample();
    bool WriteCommand(std::span<const std::uint8_t> bytes);
    void Close();

    // NextSample for a run of samples at once. When every attempt at a block
    // fails, silence stands in for the time the attempts took (see
    // standInForFailedBlock), so that a decoder stays in step with the
    // satellite through an outage.
    void takeSamples(std::span<std::uint8_t> out);
    // Samples takeSamples has served that the receiver never delivered.
    std::uint64_t lostSamples() const { return m_lostSamples; }
    // How often the port has been reopened (or, for a borrower, taken up again)
    // after the device had gone.
    int reopenCount() const { return m_reopens; }
    // After every attempt at a block has failed (the first began at
    // attemptsBegan): waits out the rest of a block's time when the attempts
    // failed at once, tries to reopen a port that has gone (at most once a
    // second), and returns how many samples the outage stood for: the time the
    // attempts took at 4800 samples a second, at least one block.
    int standInForFailedBlock(std::chrono::steady_clock::time_point attemptsBegan);
    // Sent after the port has been reopened: the interface may have been switched
    // off and on, so the input and channel are selected again.
    void setReselect(std::function<void()> reselect) { m_reselect = std::move(reselect); }
    void purgeInput();

    bool dataPresent() const { return m_dataPresent.load(std::memory_order_acquire); }
    bool portTried() const { return m_portTried.load(std::memory_order_acquire); }
    // Blocks that could not be read, in all and since the last good block; the
    // reception window keeps a picture read over lost blocks from being taken
    // as complete, and gives up on a port that has gone away.
    int readFailures() const { return m_readFailures.load(std::memory_order_acquire); }
    int readFailuresInARow() const { return m_failuresInARow.load(std::memory_order_acquire); }
    bool isOpen() const { return m_port != nullptr || m_device != nullptr; }
    bool borrowed() const { return m_borrowed; }
    // The open source keeps the satellite's time (demodulated audio). On the
    // worker's thread.
    bool onSatelliteClock() const { return m_device && m_device->onSatelliteClock(); }
    InterfaceType interfaceType() const {
        return static_cast<InterfaceType>(m_type.load(std::memory_order_acquire));
    }
    const LinkSettings& settings() const { return m_settings; }

    // The owner tells a borrower that identification is over.
    void markStartupDone();
    // A borrower waits (50 ms steps, while running) for the owner's start-up and
    // takes its interface type. Returns false when stopped first.
    bool waitForOwnerStartup();

    // This worker's published state, visible to a borrower of the same port,
    // with the states (stateBit) in which it only waits and drains the port
    // (idle: the GPS reader may borrow it) and those in which it waits between
    // scheduled pictures (yield: the other reception may read).
    void publishState(std::atomic<int>* state, unsigned idleStates = 0, unsigned yieldStates = 0);
    // The other worker's state on a shared port, or nullptr.
    std::atomic<int>* peerState() const;
    // The other worker on a shared port waits between scheduled pictures.
    bool peerYields() const;

    LevelControl& levelControl() { return m_level; }
    // The level-list entry last loaded or stored; written by the level dialogs.
    QString levelEntryName() const;
    void setLevelEntryName(const QString& name);
    // Any thread: the running reception selects with these from its next
    // selection on (SelectInput then sends even within the same minute).
    void changeSelection(LinkSelection selection);
    // The level for this reception: the entry name, else the satellite's
    // ReceiveLevels name (remembered as the entry name), looked up in the list.
    int lookupLevel();

    // LevelCommandSink: one level command byte.
    void sendLevelCommand(std::uint8_t command) override;

private:
    bool openFresh();
    bool openDevice(std::shared_ptr<SampleDevice> device);
    void reopenGonePort();
    bool readExactly(std::span<std::uint8_t> buffer, int timeoutMs);
    QTime now() const;

    LinkSettings m_settings;
    WorkerSignal& m_signal;
    std::shared_ptr<PortShare> m_share;
    std::shared_ptr<platform::SerialPort> m_port;
    // An audio source read in place of the port; it takes no command bytes, so
    // the level is applied to its samples in software.
    std::shared_ptr<SampleDevice> m_device;
    bool m_borrowed = false;
    void publishToShare(PortShare& share) const;

    std::atomic<int>* m_ownState = nullptr;
    unsigned m_idleStates = 0;
    unsigned m_yieldStates = 0;
    std::atomic<int> m_type;
    std::atomic<bool> m_dataPresent{false};
    std::atomic<bool> m_portTried{false};
    std::atomic<int> m_readFailures{0};
    std::atomic<int> m_failuresInARow{0};

    std::array<std::uint8_t, kBlockSize> m_block{};
    std::array<std::uint8_t, kBlockSize> m_scratch{};
    int m_samplesLeft = 0;
    // Silence still to serve for an outage, and all served so far.
    int m_lostLeft = 0;
    std::uint64_t m_lostSamples = 0;
    int m_reopens = 0;
    // The port reported an error (the device has gone), not just a silence.
    bool m_portFailed = false;
    std::chrono::steady_clock::time_point m_lastReopen{};
    std::function<void()> m_reselect;
    int m_lastMinute = -1;
    int m_lastHour = -1;

    LevelControl m_level;
    mutable std::mutex m_nameMutex;
    QString m_levelEntryName;
    // A selection handed over by another thread, not yet taken.
    std::mutex m_selectionMutex;
    std::optional<LinkSelection> m_pendingSelection;
};

} // namespace receiver
