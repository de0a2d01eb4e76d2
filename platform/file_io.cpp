#include "file_io.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

// Gives the written file at temporary the name target unless something has
// that name: 0, or the reason (EEXIST when the name is taken).
int placeWithoutReplacing(const QByteArray& temporary, const QByteArray& target) {
    if (::link(temporary.constData(), target.constData()) == 0) {
        ::unlink(temporary.constData());
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP)
        return errno;
    // File systems without hard links (FAT on a memory card) can still rename
    // without replacing.
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, target.constData(),
                    RENAME_NOREPLACE) == 0)
        return 0;
    return errno;
}

QString kindOf(mode_t mode) {
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe, not a file");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device, not a file");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket, not a file");
    return QStringLiteral("not a regular file");
}

} // namespace

QString writeNewFile(const QString& directory, const QString& baseName, const QString& extension,
                     std::span<const std::uint8_t> bytes, QString* error) {
    // Enough for every picture of a day under one title.
    constexpr int kMostNames = 1000;
    const QString dir =
        directory.endsWith(QLatin1Char('/')) ? directory : directory + QLatin1Char('/');
    const auto fail = [error](int errorNumber) {
        if (error)
            *error = systemReason(errorNumber);
        return QString();
    };
    QByteArray temporary = QFile::encodeName(dir + QLatin1Char('.') + baseName) + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    const bool written = writeAll(fd, bytes) && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    const int writeErrno = errno;
    if (::close(fd) != 0 || !written) {
        const int failure = written ? errno : writeErrno;
        ::unlink(temporary.constData());
        return fail(failure);
    }
    // A hard link is made only where nothing stands: the first free name wins,
    // even against another program saving at the same moment.
    for (int n = 1; n <= kMostNames; ++n) {
        // Put together piece by piece: a title from the air may hold '%'.
        const QString path = n == 1 ? dir + baseName + extension
                                    : dir + baseName + QStringLiteral(" (") + QString::number(n) +
                                          QLatin1Char(')') + extension;
        const int placed = placeWithoutReplacing(temporary, QFile::encodeName(path));
        if (placed == 0)
            return path;
        if (placed != EEXIST) {
            ::unlink(temporary.constData());
            return fail(placed);
        }
    }
    ::unlink(temporary.constData());
    return fail(EEXIST);
}

QString directoryWriteProblem(const QString& directory) {
    QByteArray probe =
        QFile::encodeName(QDir(directory).filePath(QStringLiteral(".write-test"))) + ".XXXXXX";
    const int fd = mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0)
        return systemReason(errno);
    // A full disk still makes empty files: one block must fit as well.
    const std::uint8_t block[4096] = {};
    const bool written = writeAll(fd, block) && fsync(fd) == 0;
    const int writeErrno = errno;
    ::close(fd);
    ::unlink(probe.constData());
    return written ? QString() : systemReason(writeErrno);
}

QString systemReason(int errorNumber) {
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

QString regularFileProblem(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return systemReason(errno);
    return S_ISREG(st.st_mode) ? QString() : kindOf(st.st_mode);
}

bool openRegularFile(const QString& path, QFile& file, QString* error) {
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Looked at before opening: opening a serial device alone changes its lines.
    if (const QString problem = regularFileProblem(path); !problem.isEmpty())
        return fail(problem);
    // Something else may have been put there since; without O_NONBLOCK a named
    // pipe would hold the open until a writer came.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(systemReason(errno));
    struct stat st {};
    const QString why = ::fstat(fd, &st) != 0 ? systemReason(errno)
                        : S_ISREG(st.st_mode) ? QString()
                                              : kindOf(st.st_mode);
    if (!why.isEmpty()) {
        ::close(fd);
        return fail(why);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    return true;
}

bool writeFileAtomically(const QString& path, std::span<const std::uint8_t> bytes, QString* error) {
    QSaveFile file(path);
    const auto size = static_cast<qint64>(bytes.size());
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(bytes.data()), size) != size || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QString safeFileName(const QString& text, const QString& fallback) {
    QString name;
    name.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 ||
            c.unicode() == 0x7F)
            continue;
        name.append(c);
    }
    while (name.contains(QLatin1String("..")))
        name.replace(QLatin1String(".."), QLatin1String("."));
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name.isEmpty() ? fallback : name;
}

bool replaceFileAtomically(const QString& path, std::span<const std::uint8_t> bytes,
                           QString* error) {
    const QByteArray target = QFile::encodeName(path);
    // Written under a fresh name beside the target (created exclusively, so no
    // link can stand there), then renamed over the target's own directory entry.
    QByteArray temporary = target + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const bool written = writeAll(fd, bytes) && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    const int writeErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (written && closed && ::rename(temporary.constData(), target.constData()) == 0)
        return true;
    const int failure = written && closed ? errno : writeErrno;
    ::unlink(temporary.constData());
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(failure));
    return false;
}

} // namespace platform
