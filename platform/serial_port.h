#pragma once
// A serial port used with blocking calls from a worker thread. The handle is a
// plain file descriptor with no thread affinity, because the receiver interface's
// single port is handed from one reception worker to another (the borrower reads
// through the owner's handle while the owner is suspended).

#include <QString>

#include <atomic>
#include <cstdint>
#include <span>

namespace platform {

class SettingsStore;

// The device path behind "COM1".."COM4": HALVEX_COM1..HALVEX_COM4 in the
// environment, else the SerialDevices settings, else the defaults
// /dev/ttyS0, /dev/ttyS1, /dev/ttyUSB0, /dev/ttyUSB1. Index 0 is COM1.
QString serialDevicePath(int portIndex, const SettingsStore* settings = nullptr);
// "COM2" -> 1 and so on; any other text -> 0 (COM1).
int comPortIndex(const QString& name);
QString comPortName(int portIndex);

struct SerialLineSettings {
    int baud = 57600;
    int dataBits = 8;
    bool twoStopBits = false;
};

// Owned by whichever worker holds the receiver link; calls are not concurrent.
class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the device for exclusive use (a second open of the same device, from
    // this or another process, fails).
    bool open(const QString& devicePath);
    void close();
    bool isOpen() const { return m_fd.load() >= 0; }
    QString devicePath() const { return m_devicePath; }

    // Raw 8-bit line, no flow control. A baud rate the device cannot take is an
    // error on a real port; pseudo-terminals accept anything.
    bool configure(const SerialLineSettings& line);
    // DTR powers some interfaces; devices that refuse the change (pseudo-
    // terminals) are treated as having accepted it.
    void setDtr(bool on);
    // Drops whatever waits in the input and output queues.
    void purge();
    // Reads until out is full or timeoutMs has passed since the call; returns the
    // number of bytes read (short on time-out, 0 on error or closed port).
    int read(std::span<std::uint8_t> out, int timeoutMs);
    // Bytes waiting in the input queue, without reading them.
    int bytesAvailable() const;
    // Writes all bytes and waits until they have left the port, at most timeoutMs.
    bool write(std::span<const std::uint8_t> bytes, int timeoutMs);
    // Clears a sticky error state after a failed call.
    void clearError() { m_lastError.store(0); }
    int lastError() const { return m_lastError.load(); }

private:
    std::atomic<int> m_fd{-1};
    std::atomic<int> m_lastError{0};
    QString m_devicePath;
};

} // namespace platform
