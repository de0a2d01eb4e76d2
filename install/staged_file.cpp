/*
 * Writes a file under a hidden, randomly named temporary entry and renames it over its target on
 * commit. open resolves the target's folder by path and hands it to openIn, which keeps its own
 * duplicate of the folder descriptor until destruction. The calls must go open or openIn, then
 * write, then commit. Any failure records the system's reason and discard removes the temporary
 * entry, so an object destroyed without a commit leaves the target as it was.
 */
#include "staged_file.h"

#include "platform/file_io.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace installer {

namespace {

// Tries this many fresh names before giving up: each is taken only by a file
// that was there first.
constexpr int kNameTries = 100;

} // namespace

// discard must run before the folder closes, since unlinkat needs m_folder to remove the temporary
// entry.
StagedFile::~StagedFile() {
    discard();
    if (m_folder >= 0)
        ::close(m_folder);
}

// errno is read before discard, whose close and unlinkat may overwrite it.
bool StagedFile::fail() {
    m_error = platform::systemReason(errno);
    discard();
    return false;
}

// Safe to call repeatedly; after a commit m_temporary is empty, so the renamed file is never
// unlinked.
void StagedFile::discard() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty() && m_folder >= 0)
        ::unlinkat(m_folder, m_temporary.constData(), 0);
    m_temporary.clear();
}

// openIn duplicates the folder, so this descriptor is closed here whether or not it succeeds.
bool StagedFile::open(const QString& target) {
    const QFileInfo info(target);
    const int folder =
        ::open(QFile::encodeName(info.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return fail();
    const bool opened = openIn(folder, QFile::encodeName(info.fileName()));
    ::close(folder);
    return opened;
}

bool StagedFile::openIn(int folder, const QByteArray& name) {
    // Reusing the object drops an earlier uncommitted temporary entry while its old folder is
    // still open.
    discard();
    if (m_folder >= 0)
        ::close(m_folder);
    // A duplicate, so the caller keeps ownership of the descriptor it passed.
    m_folder = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (m_folder < 0)
        return fail();
    m_target = name;
    // Hidden, and created exclusively without following a link, so nothing can
    // stand there beforehand.
    for (int i = 0; i < kNameTries; ++i) {
        const QByteArray candidate =
            "." + name + "." + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        m_fd = openat(m_folder, candidate.constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            m_temporary = candidate;
            return true;
        }
        // Only a name collision tries again; any other error ends at once, and after 100
        // collisions fail reports EEXIST.
        if (errno != EEXIST)
            return fail();
    }
    return fail();
}

bool StagedFile::write(std::span<const std::uint8_t> bytes) {
    // write may take fewer bytes than asked, so the rest is written in further calls; EINTR
    // retries, and zero written becomes EIO so the loop cannot spin.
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
    // m_fd is cleared before close so a failing close is not closed a second time by discard,
    // which still unlinks the temporary entry.
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return fail();
    // The name's entry itself is replaced: a link there is not followed.
    if (::renameat(m_folder, m_temporary.constData(), m_folder, m_target.constData()) != 0)
        return fail();
    // The temporary name no longer exists; clearing it keeps later discards from unlinking that
    // name.
    m_temporary.clear();
    return true;
}

} // namespace installer
