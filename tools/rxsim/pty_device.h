#pragma once
// The simulated interface on a pseudo-terminal: the programs open the slave side
// as they would open a serial port (HALVEX_COM1=/dev/pts/N) and the device loop
// answers on the master side, pacing its output by the monotonic clock.
//
// The loop keeps a descriptor of the slave open itself, so a program that closes
// the port and opens it again finds the interface still there. Output that the
// other side does not read in time is lost, as a real serial line loses it,
// unless the device holds the programme: then the programme's clock stands
// still while the terminal is full (and, until the program's first command,
// while a second of samples waits unread), so a reader that falls behind (a
// loaded machine, a faster-than-real-time run) still sees every sample, and
// the samples read tell the programme's time.
//
// open() and run() belong to one thread; requestStop() may come from any thread
// or a signal handler.

#include "interface_model.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace synth {

class PtyDevice {
public:
    PtyDevice() = default;
    ~PtyDevice();
    PtyDevice(const PtyDevice&) = delete;
    PtyDevice& operator=(const PtyDevice&) = delete;

    bool open(std::string* error);
    const std::string& devicePath() const { return m_slavePath; }
    // A symbolic link to the device; an existing link at path is replaced, any
    // other file is left alone (and the call fails). Removed again on destruction.
    bool link(const std::string& path, std::string* error);

    // Serves the model until stopped, or until the programme index reaches
    // endIndex when that is not zero.
    void run(InterfaceModel& model, std::uint64_t endIndex = 0);
    void setHoldProgramme(bool hold) { m_hold = hold; }
    void requestStop() { m_stop.store(true); }

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_slavePath;
    std::string m_linkPath;
    bool m_hold = false;
    std::atomic<bool> m_stop{false};
};

} // namespace synth
