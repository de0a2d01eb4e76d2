/*
 * Emulates the receiver interface on a pseudo-terminal whose slave path the link opens. A
 * background thread records every byte the link writes as commands and streams options.sample at
 * bytesPerSecond, paced against a steady clock from construction. After each 0x0D 0x0C 0x0E in the
 * commands it sends options.reply, repeated, for a third of a second's bytes in place of samples.
 * unplug stops the thread and closes both ends to imitate a removed device.
 */
#include "fake_interface.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

FakeInterface::FakeInterface(Options options) : m_options(std::move(options)) {
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ::grantpt(m_master);
    ::unlockpt(m_master);
    m_slavePath = QString::fromLatin1(::ptsname(m_master));
    // Hold the terminal open in raw mode so that nothing is echoed or held back
    // for a line end before the link configures it.
    m_slaveKeeper = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
    termios tio{};
    ::tcgetattr(m_slaveKeeper, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(m_slaveKeeper, TCSANOW, &tio);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // Started last, once every descriptor is set up, because run uses them through this.
    m_thread = std::thread([this] { run(); });
}

FakeInterface::~FakeInterface() {
    m_stop = true;
    m_thread.join();
    if (m_master >= 0)
        ::close(m_master);
    ::close(m_slaveKeeper);
}

void FakeInterface::unplug() {
    m_stop = true;
    m_thread.join();
    // An empty joinable thread replaces the joined one so that the destructor's join is still
    // valid; m_master = −1 keeps the destructor from closing it again, and /dev/null gives the
    // destructor a descriptor to close.
    m_thread = std::thread([] {});
    ::close(m_master);
    m_master = -1;
    ::close(m_slaveKeeper);
    m_slaveKeeper = ::open("/dev/null", O_RDONLY);
}

std::vector<std::uint8_t> FakeInterface::commands() const {
    std::lock_guard lock(m_mutex);
    return m_commands;
}

int FakeInterface::resetRequests() const {
    const auto c = commands();
    int count = 0;
    // Counts every 0x0D 0x0C 0x0E anywhere in the command history.
    for (std::size_t i = 0; i + 2 < c.size(); ++i)
        count += c[i] == 0x0D && c[i + 1] == 0x0C && c[i + 2] == 0x0E;
    return count;
}

void FakeInterface::run() {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    long long sent = 0;
    long long replyUntil = -1; // stream position up to which the reply is sent
    std::size_t replyPos = 0;
    while (!m_stop) {
        pollfd p{m_master, POLLIN, 0};
        ::poll(&p, 1, 2);
        std::uint8_t in[256];
        const ssize_t n = ::read(m_master, in, sizeof in);
        if (n > 0) {
            std::lock_guard lock(m_mutex);
            m_commands.insert(m_commands.end(), in, in + n);
            const auto& c = m_commands;
            // Only the newly read bytes are scanned, but i − 2 reaches back into earlier bytes, so
            // a sequence split across reads still counts.
            for (std::size_t i = c.size() - static_cast<std::size_t>(n); i < c.size(); ++i) {
                if (i >= 2 && c[i - 2] == 0x0D && c[i - 1] == 0x0C && c[i] == 0x0E)
                    replyUntil = sent + m_options.bytesPerSecond / 3; // a third of a second
            }
        }
        if (m_options.bytesPerSecond <= 0)
            continue;
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        // Bytes owed since start: after 0.5 s at 4800 a second, due is 2400; each pass sends at
        // most 4096.
        const long long due = elapsed * m_options.bytesPerSecond / 1'000'000;
        std::vector<std::uint8_t> out;
        for (; sent + static_cast<long long>(out.size()) < due && out.size() < 4096;) {
            const long long i = sent + static_cast<long long>(out.size());
            if (i < replyUntil && !m_options.reply.empty())
                out.push_back(static_cast<std::uint8_t>(
                    m_options.reply[replyPos++ % m_options.reply.size()]));
            else
                out.push_back(m_options.sample(i));
        }
        if (!out.empty()) {
            const ssize_t w = ::write(m_master, out.data(), out.size());
            // Only bytes the terminal accepted advance sent, so samples for the rest are generated
            // again from the same positions on the next pass.
            sent += w > 0 ? w : 0;
        }
    }
}
