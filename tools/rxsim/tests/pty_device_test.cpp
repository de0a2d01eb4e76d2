#include "tools/rxsim/pty_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

int openRaw(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

// Reads whatever arrives within ms milliseconds.
std::vector<std::uint8_t> readFor(int fd, int ms) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    std::vector<std::uint8_t> out;
    std::uint8_t buf[4096];
    while (Clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (::poll(&p, 1, static_cast<int>(std::max<long>(left, 0))) <= 0)
            continue;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            out.insert(out.end(), buf, buf + n);
    }
    return out;
}

} // namespace

// The only test that runs in real time: the device keeps 4800 samples a second
// over a two-second stretch and answers on the terminal.
TEST(PtyDevice, StreamsInRealTimeAndAnswersCommands) {
    synth::ScenarioError error;
    auto scenario = synth::parseScenario("meteosat at=0\n", &error);
    ASSERT_TRUE(scenario.has_value());
    synth::Programme programme(*scenario, 0);
    // Hearing the first sample synthesises the picture; done here, it cannot
    // hold up the first samples and bunch them into the measurement.
    programme.sample({}, 0);
    synth::InterfaceModel model(programme, {});
    synth::PtyDevice device;
    std::string why;
    ASSERT_TRUE(device.open(&why)) << why;
    std::thread loop([&] { device.run(model); });

    const int fd = openRaw(device.devicePath());
    ASSERT_GE(fd, 0);
    ::tcflush(fd, TCIOFLUSH);
    readFor(fd, 200);
    const auto stream = readFor(fd, 2000);
    EXPECT_NEAR(static_cast<double>(stream.size()), 9600.0, 9600.0 * 0.03);

    const std::uint8_t identify[] = {0x0D, 0x0C, 0x0E, 0x0E};
    ASSERT_EQ(::write(fd, identify, sizeof identify), 4);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    ::tcflush(fd, TCIFLUSH);
    const auto reply = readFor(fd, 60);
    const std::string text(reply.begin(), reply.end());
    EXPECT_NE(text.find("KX72.9"), std::string::npos);

    device.requestStop();
    loop.join();
    ::close(fd);
}
