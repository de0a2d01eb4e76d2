#include "staged_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace installer {

StagedFile::~StagedFile() {
    discard();
}

bool StagedFile::fail() {
    m_error = QString::fromLocal8Bit(std::strerror(errno));
    discard();
    return false;
}

void StagedFile::discard() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
}

bool StagedFile::open(const QString& target) {
    discard();
    const QFileInfo info(target);
    m_target = QFile::encodeName(target);
    // Hidden, and created exclusively, so nothing can stand there beforehand.
    m_temporary =
        QFile::encodeName(info.path() + QLatin1String("/.") + info.fileName()) + ".XXXXXX";
    m_fd = mkostemp(m_temporary.data(), O_CLOEXEC);
    if (m_fd < 0) {
        m_temporary.clear();
        return fail();
    }
    return true;
}

bool StagedFile::write(std::span<const std::uint8_t> bytes) {
    if (m_fd < 0)
        return false;
    while (!bytes.empty()) {
        const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return fail();
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

bool StagedFile::commit(unsigned mode) {
    if (m_fd < 0)
        return false;
    if (fchmod(m_fd, static_cast<mode_t>(mode)) != 0 || fsync(m_fd) != 0)
        return fail();
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return fail();
    if (::rename(m_temporary.constData(), m_target.constData()) != 0)
        return fail();
    m_temporary.clear();
    return true;
}

} // namespace installer
