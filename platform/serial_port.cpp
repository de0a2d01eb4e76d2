/*
 * Maps the COM1 to COM4 names to device paths and wraps a terminal file descriptor for a receiver
 * link. Call open first, then configure, and optionally setDtr or purge, then read and write. The
 * descriptor is opened non-blocking, and read and write do all their waiting with poll against a
 * deadline. A failing call stores its errno in m_lastError, which stays set until clearError. The
 * descriptor is held in an atomic, and close() empties it, so later calls on a closed port return
 * at once.
 */
#include "serial_port.h"

#include "settings_store.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

// Indexed by port index 0 to 3, the same range that serialDevicePath and comPortName clamp to.
constexpr const char* kDefaultDevices[4] = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0",
                                            "/dev/ttyUSB1"};

// Only the listed rates map to a terminal speed. Any other rate, such as 14400, gives B0, which
// configure reports as EINVAL.
speed_t baudConstant(int baud) {
    switch (baud) {
    case 1200:
        return B1200;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B0;
    }
}

using Clock = std::chrono::steady_clock;

// Clamped at 0 so that a passed deadline never reaches poll as a negative timeout, which poll
// would take as waiting forever.
int msLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

// An out-of-range index such as 5 is treated as 0, so it resolves COM1.
QString serialDevicePath(int portIndex, const SettingsStore* settings) {
    if (portIndex < 0 || portIndex > 3)
        portIndex = 0;
    const QString com = comPortName(portIndex);
    // The variable name comes from the COM name: index 2 gives "COM3" and so reads HALVEX_COM3.
    const QString fromEnv = qEnvironmentVariable(("HALVEX_" + com.toLatin1()).constData());
    if (!fromEnv.isEmpty())
        return fromEnv;
    const QString fallback = QString::fromLatin1(kDefaultDevices[portIndex]);
    // Read as key COM3 in section SerialDevices, with /dev/ttyUSB0 when that key is absent.
    if (settings)
        return settings->readText(QStringLiteral("SerialDevices"), com, fallback);
    return fallback;
}

int comPortIndex(const QString& name) {
    if (name == QLatin1String("COM2"))
        return 1;
    if (name == QLatin1String("COM3"))
        return 2;
    if (name == QLatin1String("COM4"))
        return 3;
    return 0;
}

QString comPortName(int portIndex) {
    if (portIndex < 0 || portIndex > 3)
        portIndex = 0;
    // Index 2 gives "COM3".
    return QStringLiteral("COM%1").arg(portIndex + 1);
}

SerialPort::~SerialPort() {
    close();
}

bool SerialPort::open(const QString& devicePath) {
    // Closing first releases any previous descriptor and its lock before a reopen.
    close();
    const QByteArray path = QFile::encodeName(devicePath);
    // O_NONBLOCK keeps open from waiting on modem lines and makes each read return at once.
    // O_NOCTTY stops the device becoming the process's controlling terminal.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        m_lastError.store(errno);
        return false;
    }
    // Exclusive use: an advisory lock between processes of the suite, and the
    // terminal's own exclusive mode against everybody else.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_lastError.store(errno);
        ::close(fd);
        return false;
    }
    ::ioctl(fd, TIOCEXCL);
    // The descriptor is published last, so isOpen turns true only once the lock is held.
    m_devicePath = devicePath;
    m_fd.store(fd);
    return true;
}

void SerialPort::close() {
    // exchange makes close idempotent: a second call, or the destructor after an explicit close,
    // sees -1 and does nothing.
    const int fd = m_fd.exchange(-1);
    if (fd >= 0) {
        ::ioctl(fd, TIOCNXCL);
        ::flock(fd, LOCK_UN);
        ::close(fd);
    }
}

// Returns false on a closed port without touching m_lastError.
bool SerialPort::configure(const SerialLineSettings& line) {
    const int fd = m_fd.load();
    if (fd < 0)
        return false;
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        m_lastError.store(errno);
        return false;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    // CSIZE must be cleared before CS7 or CS8 is ORed in. Parity and hardware flow control are
    // switched off here too.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CRTSCTS | PARENB);
    // Any dataBits value other than 7 gives 8 bits.
    tio.c_cflag |= line.dataBits == 7 ? CS7 : CS8;
    if (line.twoStopBits)
        tio.c_cflag |= CSTOPB;
    else
        tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // With VMIN and VTIME at 0 a read never waits in the driver; all timing is done by read()
    // below.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    const speed_t speed = baudConstant(line.baud);
    // The rate is checked before tcsetattr, so an unsupported rate leaves the device's current
    // settings untouched.
    if (speed == B0) {
        m_lastError.store(EINVAL);
        return false;
    }
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
        m_lastError.store(errno);
        return false;
    }
    return true;
}

void SerialPort::setDtr(bool on) {
    const int fd = m_fd.load();
    if (fd < 0)
        return;
    int bit = TIOCM_DTR;
    // Pseudo-terminals have no modem lines and refuse; that is not an error here.
    (void)::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bit);
}

void SerialPort::purge() {
    const int fd = m_fd.load();
    if (fd >= 0)
        ::tcflush(fd, TCIOFLUSH);
}

int SerialPort::bytesAvailable() const {
    const int fd = m_fd.load();
    int n = 0;
    if (fd < 0 || ::ioctl(fd, FIONREAD, &n) != 0)
        return 0;
    return n;
}

// Each pass reads whatever is queued and otherwise polls for the remaining time. With a 10-byte
// buffer and a 100 ms timeout, 4 bytes followed by silence return 4 after about 100 ms.
int SerialPort::read(std::span<std::uint8_t> out, int timeoutMs) {
    const int fd = m_fd.load();
    if (fd < 0)
        return 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            continue;
        }
        // A zero return (end of file) is not treated as an error; it falls through to the wait
        // like EAGAIN.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            m_lastError.store(errno);
            break;
        }
        const int wait = msLeft(deadline);
        if (wait <= 0)
            break;
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, wait);
        if (r < 0 && errno != EINTR) {
            m_lastError.store(errno);
            break;
        }
        if (r > 0 && (p.revents & (POLLERR | POLLNVAL))) {
            m_lastError.store(EIO);
            break;
        }
        // A hang-up that still has data pending keeps looping, so the remaining bytes are drained
        // before the loop stops.
        if (r > 0 && (p.revents & POLLHUP) && !(p.revents & POLLIN)) {
            // The far end is gone (device unplugged, simulator ended).
            m_lastError.store(EIO);
            break;
        }
    }
    // Bytes read before an error or time-out are still counted and returned.
    return static_cast<int>(got);
}

bool SerialPort::write(std::span<const std::uint8_t> bytes, int timeoutMs) {
    const int fd = m_fd.load();
    if (fd < 0)
        return false;
    // One deadline covers both handing the bytes over and waiting for the output queue to drain.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            m_lastError.store(errno);
            return false;
        }
        const int wait = msLeft(deadline);
        if (wait <= 0)
            return false;
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, wait);
    }
    // Completion: wait until the bytes have left the output queue.
    while (true) {
        int queued = 0;
        // If TIOCOUTQ fails, or the queue is empty, the write counts as complete.
        if (::ioctl(fd, TIOCOUTQ, &queued) != 0 || queued <= 0)
            return true;
        // Bytes the driver accepted but still holds at the deadline make the call return false.
        if (msLeft(deadline) <= 0)
            return false;
        ::usleep(1000);
    }
}

} // namespace platform
