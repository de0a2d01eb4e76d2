#pragma once
// What the polar decoding core asks of the thread it runs on: the sample blocks,
// the command bytes, the clock and the pauses. The reception thread answers from
// the receiver link; a recorded stream answers for halvex-tool and the tests.

#include "polar_parameters.h"

#include "receiver/input_select.h"

#include <chrono>
#include <cstdint>
#include <span>

namespace polar {

class PolarEnvironment {
public:
    static constexpr int kBlockSamples = 600;

    virtual ~PolarEnvironment() = default;

    // Reception runs and the stream has not ended.
    virtual bool running() = 0;
    // One attempt to read a whole block; false when it failed or the stream has
    // ended.
    virtual bool readBlock(std::span<std::uint8_t> block) = 0;
    // Every attempt at a block failed, the first begun at attemptsBegan: how
    // many samples of silence stand in for the time the attempts took (at least
    // a block), so that lines stay in step through an outage. A link whose
    // device has gone would otherwise spin here.
    virtual int noBlock(std::chrono::steady_clock::time_point attemptsBegan) {
        (void)attemptsBegan;
        return kBlockSamples;
    }
    // After every block, whether read or not.
    virtual void afterBlock() {}
    // Drops whatever the port has buffered.
    virtual void purgeInput() {}
    // A wake-able pause; returns running().
    virtual bool pauseMs(int) { return running(); }

    virtual void sendCommand(std::uint8_t) {}
    virtual receiver::InterfaceType interfaceType() const { return receiver::InterfaceType::A; }
    // AutoLevelSet: the receiver's level follows the level list (type C).
    virtual bool levelControl() const { return false; }
    // Sets the level for the picture: the schedule's level name, else the entry
    // name used last, else the type's ReceiveLevels name.
    virtual void setReceiverLevel(const PolarParameters&) {}
    // The port is shared and the geostationary reception is reading it.
    virtual bool portReadElsewhere() { return false; }
    // The samples keep the satellite's time (see receiver::SampleSource): NOAA
    // lines read whole stay in step, and Every Line only trims them to sync A.
    virtual bool onSatelliteClock() const { return false; }

    // UTC, ms since 1970.
    virtual long long nowMs() = 0;

    // A slot of the line ring has just been published.
    virtual void lineStored(int) {}
};

} // namespace polar
