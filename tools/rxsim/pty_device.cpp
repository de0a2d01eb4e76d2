#include "pty_device.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace synth {

namespace {

constexpr int kTickMs = 2;
// How long a full terminal is given to drain before its bytes are dropped.
constexpr int kDrainWaitMs = 2000;
// A held programme waits while this many samples (a second) lie unread until
// the program's first command shows it reading: the port's flush when it
// opens then loses no more than that.
constexpr int kHeldBacklog = 4800;

bool fail(std::string* error, const std::string& what) {
    if (error)
        *error = what + ": " + std::strerror(errno);
    return false;
}

} // namespace

PtyDevice::~PtyDevice() {
    if (!m_linkPath.empty())
        ::unlink(m_linkPath.c_str());
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

bool PtyDevice::open(std::string* error) {
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0)
        return fail(error, "posix_openpt");
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        return fail(error, "unlockpt");
    char name[128];
    if (::ptsname_r(m_master, name, sizeof name) != 0)
        return fail(error, "ptsname");
    m_slavePath = name;
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0)
        return fail(error, m_slavePath);
    // Raw from the start: a line discipline that echoed the samples back, or
    // turned CR into LF, would corrupt both directions before the program has
    // configured the port.
    termios tio{};
    if (::tcgetattr(m_slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B57600);
        ::cfsetospeed(&tio, B57600);
        ::tcsetattr(m_slave, TCSANOW, &tio);
    }
    const int flags = ::fcntl(m_master, F_GETFL);
    ::fcntl(m_master, F_SETFL, flags | O_NONBLOCK);
    return true;
}

bool PtyDevice::link(const std::string& path, std::string* error) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            errno = EEXIST;
            return fail(error, path);
        }
        ::unlink(path.c_str());
    }
    if (::symlink(m_slavePath.c_str(), path.c_str()) != 0)
        return fail(error, path);
    m_linkPath = path;
    return true;
}

void PtyDevice::run(InterfaceModel& model, std::uint64_t endIndex) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    // The programme's own time: the monotonic clock, less the time a held
    // programme stood still.
    long long programmeMs = 0;
    bool heard = false;
    std::vector<std::uint8_t> out;
    std::uint8_t in[256];
    while (!m_stop.load()) {
        pollfd p{m_master, POLLIN, 0};
        ::poll(&p, 1, kTickMs);
        const auto now = Clock::now();
        const long long stepMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
        last += std::chrono::milliseconds(stepMs);
        int unread = 0;
        if (!m_hold || heard || ::ioctl(m_slave, FIONREAD, &unread) != 0 || unread < kHeldBacklog)
            programmeMs += stepMs;
        while (true) {
            const ssize_t n = ::read(m_master, in, sizeof in);
            if (n <= 0)
                break;
            heard = true;
            for (ssize_t i = 0; i < n; ++i)
                model.command(in[i], programmeMs);
        }
        out.clear();
        model.produce(programmeMs, out);
        std::size_t sent = 0;
        while (sent < out.size() && !m_stop.load()) {
            const ssize_t n = ::write(m_master, out.data() + sent, out.size() - sent);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
                continue;
            }
            // A burst (the signal of a new picture is made at its start) may
            // outrun a reader that is only slow: give it a moment to drain the
            // terminal. A reader that does not come back loses the bytes, as on
            // a serial line, unless the programme is held for it.
            pollfd w{m_master, POLLOUT, 0};
            if (n < 0 && errno == EAGAIN && m_hold) {
                // The programme stands still while it waits.
                ::poll(&w, 1, kTickMs);
                last = Clock::now();
                continue;
            }
            if (n < 0 && errno == EAGAIN && ::poll(&w, 1, kDrainWaitMs) > 0 &&
                (w.revents & POLLOUT))
                continue;
            break;
        }
        if (endIndex != 0 && model.programmeIndex() >= endIndex)
            break;
    }
}

} // namespace synth
