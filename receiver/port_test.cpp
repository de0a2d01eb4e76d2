#include "port_test.h"

#include "platform/serial_port.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace receiver {

namespace {

using Clock = std::chrono::steady_clock;

// Read time-outs of the test: 1 ms per byte plus 10 ms.
int readTimeoutMs(int count) {
    return count + 10;
}

// Answers to a query get at least this long: USB serial adapters hold received
// bytes for up to 16 ms before passing them on.
constexpr int kReplyTimeoutMs = 100;

void pauseMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string readText(platform::SerialPort& port, int count) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(count));
    const int got = port.read(bytes, std::max(readTimeoutMs(count), kReplyTimeoutMs));
    return std::string(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::size_t>(got > 0 ? got : 0));
}

QString openFailureText(int error) {
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case ENOTDIR:
        return QStringLiteral("Port Not Found");
    case EBUSY:
    case EWOULDBLOCK:
    case EACCES:
    case EPERM:
        return QStringLiteral("Access Denied - Port Busy");
    default:
        return QStringLiteral("Unable to open port");
    }
}

PortTestReport identifyStreamingInterface(platform::SerialPort& port) {
    port.setDtr(true);
    port.purge();
    const std::uint8_t request[4] = {0x00, 0x0D, 0x0C, 0x0E};
    port.write(request, 250);
    pauseMs(10);
    port.purge();
    const std::string reply = readText(port, 20);
    const std::uint8_t normal[1] = {0x00};
    if (reply.find("KX72.9") != std::string::npos) {
        port.write(normal, 250);
        return {QStringLiteral("Receiver interface, type C"), true};
    }
    if (reply.find("WNWNWNWN") != std::string::npos) {
        port.write(normal, 250);
        return {QStringLiteral("Receiver interface, type B"), true};
    }
    return {QStringLiteral("Receiver interface, type A"), true};
}

PortTestReport probeTracker(platform::SerialPort& port) {
    platform::SerialLineSettings line;
    line.baud = 4800;
    port.configure(line);
    port.setDtr(true);
    // Whatever waits is cleared before the query, not after it: a tracker behind
    // a fast link (a USB adapter, the simulator) may answer before a purge after
    // the write could run, and its answer would be thrown away.
    port.purge();
    const std::uint8_t query[6] = {'\r', '\n', 'C', 'S', '\r', '\n'};
    port.write(query, 250);
    const std::string reply = readText(port, 4);
    if (reply.find("TKRP") != std::string::npos)
        return {QStringLiteral("Antenna tracker"), false};
    return {QStringLiteral("No Interface Found"), false};
}

} // namespace

PortTestReport testSerialPort(const QString& devicePath) {
    platform::SerialPort port;
    if (!port.open(devicePath))
        return {openFailureText(port.lastError()), false};
    platform::SerialLineSettings line;
    line.baud = 57600;
    port.configure(line);
    port.purge();

    // Half a second of samples from a streaming interface.
    std::vector<std::uint8_t> probe(2400);
    const auto start = Clock::now();
    const int got = port.read(probe, readTimeoutMs(2400));
    auto elapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    // A read that fails early (a device that has gone) has not seen a stream.
    if (got < 2400 && elapsedMs < 1600)
        elapsedMs = 1600;

    PortTestReport report;
    if (elapsedMs < 800)
        report = identifyStreamingInterface(port);
    else if (elapsedMs >= 1600)
        report = probeTracker(port);
    else
        report = {QStringLiteral("Receiver interface, early type"), false};
    pauseMs(50);
    port.close();
    return report;
}

std::array<PortTestReport, 4> testAllSerialPorts(const platform::SettingsStore* settings) {
    std::array<PortTestReport, 4> reports;
    for (int i = 0; i < 4; ++i)
        reports[static_cast<std::size_t>(i)] =
            testSerialPort(platform::serialDevicePath(i, settings));
    return reports;
}

} // namespace receiver
