#pragma once
// The Port Test: what is attached to each of the four serial ports. A receiver
// interface streams samples at 4800 a second, so 2400 bytes arrive in half a
// second; an older interface streams more slowly; an antenna tracker streams
// nothing but answers a status query at 4800 baud.

#include <QString>

#include <array>

namespace platform {
class SettingsStore;
}

namespace receiver {

struct PortTestReport {
    QString text; // "Receiver interface, type C", "Port Not Found" …
    bool ok = false;
};

// Tests the port on the given device.
PortTestReport testSerialPort(const QString& devicePath);
// Tests COM1 to COM4 in turn on the devices behind them (the SerialDevices
// settings, when given, as the environment allows).
std::array<PortTestReport, 4> testAllSerialPorts(const platform::SettingsStore* settings = nullptr);

} // namespace receiver
