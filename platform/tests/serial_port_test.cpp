/*
 * Drives SerialPort against a pseudo-terminal whose master side plays the device. Bytes written to
 * the master come out of read; read waits out its timeout when fewer bytes arrive than asked;
 * purge drops waiting input; write reaches the master; one device cannot be opened twice by this
 * class until the first port closes. The COM-name helpers are checked too, including the
 * HALVEX_COM2 environment override.
 */
#include "platform/serial_port.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using platform::SerialPort;

namespace {

// The far end of a pseudo-terminal pair stands in for the receiver interface.
struct PtyPair {
    // Master descriptor from posix_openpt; slavePath is the device name that SerialPort opens.
    int master = -1;
    QString slavePath;
    PtyPair() {
        // grantpt and unlockpt must follow before the slave side can be opened.
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ::grantpt(master);
        ::unlockpt(master);
        slavePath = QString::fromLatin1(::ptsname(master));
    }
    ~PtyPair() { ::close(master); }
};

using Clock = std::chrono::steady_clock;

} // namespace

TEST(SerialPort, ReadsWhatTheDeviceSendsAndTimesOutOnAShortRead) {
    PtyPair pty;
    SerialPort port;
    ASSERT_TRUE(port.open(pty.slavePath));
    ASSERT_TRUE(port.configure({}));
    port.setDtr(true); // refused by a pseudo-terminal, and ignored
    const std::array<std::uint8_t, 3> sent{0x10, 0x80, 0xFF};
    ASSERT_EQ(::write(pty.master, sent.data(), sent.size()), 3);
    std::array<std::uint8_t, 5> got{};
    const auto start = Clock::now();
    // Five bytes asked for and only three sent, so read returns 3 after waiting out its 300 ms
    // timeout; the bounds below allow for timer slack.
    EXPECT_EQ(port.read(got, 300), 3);
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(250));
    EXPECT_LT(waited, std::chrono::milliseconds(2000));
    EXPECT_EQ(got[1], 0x80);
    EXPECT_EQ(got[2], 0xFF);
}

TEST(SerialPort, PurgeDropsWaitingInputAndWriteArrives) {
    PtyPair pty;
    SerialPort port;
    ASSERT_TRUE(port.open(pty.slavePath));
    ASSERT_TRUE(port.configure({}));
    const std::array<std::uint8_t, 4> stale{1, 2, 3, 4};
    ASSERT_EQ(::write(pty.master, stale.data(), stale.size()), 4);
    // Gives the written bytes time to reach the slave's input queue, so purge drops them instead
    // of running before they arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    port.purge();
    std::array<std::uint8_t, 4> got{};
    EXPECT_EQ(port.read(got, 50), 0);

    const std::array<std::uint8_t, 2> command{0x81, 0x29};
    EXPECT_TRUE(port.write(command, 1000));
    std::array<std::uint8_t, 2> atDevice{};
    std::size_t n = 0;
    // A single read of the master may return fewer bytes than asked, so up to 100 reads gather the
    // two command bytes.
    for (int i = 0; i < 100 && n < 2; ++i) {
        const ssize_t r = ::read(pty.master, atDevice.data() + n, 2 - n);
        if (r > 0)
            n += static_cast<std::size_t>(r);
    }
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(atDevice[0], 0x81);
    EXPECT_EQ(atDevice[1], 0x29);
}

TEST(SerialPort, SecondOpenOfTheSameDeviceFailsAndMissingDeviceFails) {
    PtyPair pty;
    SerialPort first;
    SerialPort second;
    ASSERT_TRUE(first.open(pty.slavePath));
    // The second port is refused while the first holds the device, and accepted once the first
    // closes.
    EXPECT_FALSE(second.open(pty.slavePath));
    first.close();
    EXPECT_TRUE(second.open(pty.slavePath));
    SerialPort missing;
    EXPECT_FALSE(missing.open(QStringLiteral("/dev/does-not-exist-kelmorth")));
    std::array<std::uint8_t, 1> b{};
    // Reading a port that never opened returns 0 bytes.
    EXPECT_EQ(missing.read(b, 10), 0);
}

TEST(SerialPort, ComNamesMapToDevices) {
    // The test expects "COM3" to give 2, and both lower-case "com3" and "LPT1" to give 0.
    EXPECT_EQ(platform::comPortIndex(QStringLiteral("COM3")), 2);
    EXPECT_EQ(platform::comPortIndex(QStringLiteral("com3")), 0);
    EXPECT_EQ(platform::comPortIndex(QStringLiteral("LPT1")), 0);
    ::setenv("HALVEX_COM2", "/dev/pts/77", 1);
    // HALVEX_COM2 overrides the path for index 1; without it the test expects /dev/ttyS1 for index
    // 1 and /dev/ttyUSB1 for index 3.
    EXPECT_EQ(platform::serialDevicePath(1), QStringLiteral("/dev/pts/77"));
    ::unsetenv("HALVEX_COM2");
    EXPECT_EQ(platform::serialDevicePath(1), QStringLiteral("/dev/ttyS1"));
    EXPECT_EQ(platform::serialDevicePath(3), QStringLiteral("/dev/ttyUSB1"));
}
