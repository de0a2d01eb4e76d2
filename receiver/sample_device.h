#pragma once
// A source of the interface's 4800 samples a second other than the serial port:
// a recording played back, a sound card or an audio command, demodulated to the
// interface's levels. The receiver link reads it in place of the port; it takes
// no command bytes, so the link levels it in software.
//
// open, read, purge and close are called on the worker's thread that owns the
// link; fault and the progress values may be read from any thread.

#include "port_share.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace receiver {

class SampleDevice {
public:
    virtual ~SampleDevice() = default;
    // Starts the source. False (with fault() saying why) when it cannot.
    virtual bool open() = 0;
    // Fills out within timeoutMs; returns the number of samples given (short on
    // time-out, 0 when the source has failed or has nothing more).
    virtual int read(std::span<std::uint8_t> out, int timeoutMs) = 0;
    // Drops what a live source has buffered; a recording loses nothing.
    virtual void purge() {}
    virtual void close() = 0;
    // What went wrong, for the reception bar; empty while all is well.
    virtual QString fault() const = 0;
    // The source will give nothing more (an audio command has exited, a sound
    // card has gone); a source that is only silent may still resume.
    virtual bool finished() const { return false; }
    // The samples keep the satellite's own time (see SampleSource).
    virtual bool onSatelliteClock() const { return false; }
};

// The source each reception worker reads instead of its serial port; nullptr
// (the default) means the port. Called on the worker's thread at every open.
using SampleDeviceProvider = std::function<std::shared_ptr<SampleDevice>(LinkRole)>;
void setSampleDeviceProvider(SampleDeviceProvider provider);
std::shared_ptr<SampleDevice> sampleDeviceFor(LinkRole role);

// Why the last source opened for that input gave no data at all (it could not
// be started, or ended before its first audio); empty when it gave data or the
// input reads the serial port. Any thread.
void setSourceOpenFault(LinkRole role, const QString& fault);
QString sourceOpenFault(LinkRole role);

// The software level: the interface's level scale (1..99, default 36) as a gain
// of 3 % a step on the demodulated samples.
void applySoftwareLevel(std::span<std::uint8_t> samples, int level);

} // namespace receiver
