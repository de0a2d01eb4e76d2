/*
 * Maps the per-station element table and its update stamp from files in a private directory shared
 * by one user's processes. When that cannot be done safely, it keeps an in-process copy instead.
 * attachShared checks the directory, then holds the lock file exclusively while it opens both
 * files. A non-blocking exclusive flock on the data file tells a first process, which resizes,
 * clears and builds the table, from a later one, which takes a shared flock and checks the sizes.
 * detach unmaps the files and removes all three when its shared hold can become exclusive.
 * lockTable and unlockTable count nested holds of the lock file.
 */
#include "shared_table.h"

#include "element_record.h"

#include "platform/station_dir.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace skorval {

namespace {

// Files get read and write for the owner only. kOthersMask covers every group and other permission
// bit, and isPrivate requires all of them to be clear.
constexpr mode_t kPrivateFileMode = 0600;
constexpr mode_t kPrivateDirMode = 0700;
constexpr mode_t kOthersMask = 0077;

std::string errnoText(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

off_t sizeOf(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 ? st.st_size : -1;
}

// Retries when a signal interrupts flock, so a blocking lock is not given up early. Returns 0, or
// −1 with errno set.
int lockFd(int fd, int operation) {
    int rc;
    do {
        rc = flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

// Leaves fd at −1, so a second close through fail or detach does nothing.
void closeFd(int& fd) {
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// Ours alone: owned by this user and closed to everybody else.
bool isPrivate(const struct stat& st) {
    return st.st_uid == geteuid() && (st.st_mode & kOthersMask) == 0;
}

// The private directory, created if need be. Its parent must keep others from
// replacing it: owned by this user or by root, and writable by nobody else unless
// sticky, as /tmp is.
int openPrivateDirectory(const std::string& path, std::string& problem) {
    // For /tmp/kelmorth-<uid> the parent is /tmp. A directory right under the root gives an empty
    // parent, which is checked as /.
    const std::string parent = path.substr(0, path.find_last_of('/'));
    struct stat up {};
    if (stat(parent.empty() ? "/" : parent.c_str(), &up) != 0) {
        problem = errnoText(parent);
        return -1;
    }
    // /tmp, writable by all but sticky, passes this check. A parent writable by group or others
    // without the sticky bit does not.
    const bool othersMayRename = (up.st_mode & (S_IWGRP | S_IWOTH)) && !(up.st_mode & S_ISVTX);
    if (othersMayRename || (up.st_uid != geteuid() && up.st_uid != 0)) {
        problem = parent + " can be changed by other users";
        return -1;
    }
    // An existing entry is accepted here and judged only after opening it, so two processes
    // creating the directory at once both go on.
    if (mkdir(path.c_str(), kPrivateDirMode) != 0 && errno != EEXIST) {
        problem = errnoText(path);
        return -1;
    }
    // O_NOFOLLOW makes a link at the path fail to open. The checks below use fstat on this
    // descriptor, not the name, so they describe the very directory that later openat calls use.
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        problem = errnoText(path);
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || !isPrivate(st)) {
        problem = path + " is not a private directory of this user";
        close(fd);
        return -1;
    }
    return fd;
}

// One of the table's files in the private directory, never through a link.
int openPrivateFile(int dirFd, const std::string& directory, const std::string& name,
                    std::string& problem) {
    // Created with mode 0600 when missing. O_NOFOLLOW refuses a link as the final name.
    const int fd =
        openat(dirFd, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode);
    if (fd < 0) {
        problem = errnoText(directory + "/" + name);
        return -1;
    }
    struct stat st {};
    // A link count other than one means the file also has another name, so it is refused.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !isPrivate(st) || st.st_nlink != 1) {
        problem = directory + "/" + name + " is not a private file of this user";
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::string userTableDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Only an absolute runtime directory other than the root itself is used; otherwise the per-uid
    // name under /tmp is used.
    if (runtime != nullptr && runtime[0] == '/' && std::string_view(runtime) != "/")
        return std::string(runtime) + "/kelmorth";
    return "/tmp/kelmorth-" + std::to_string(geteuid());
}

SharedNames SharedNames::forStation(const QString& stationDir) {
    // The same directory reached through another spelling or a link is the same
    // station and shares one table.
    QString canonical = QFileInfo(stationDir).canonicalFilePath();
    // canonicalFilePath is empty for a directory that does not exist. In that case the cleaned
    // absolute path is hashed instead.
    if (canonical.isEmpty())
        canonical = QDir::cleanPath(QFileInfo(stationDir).absoluteFilePath());
    // The first 16 hex digits of the SHA-256 of the encoded path become the suffix of all three
    // file names.
    const std::string hash =
        QCryptographicHash::hash(QFile::encodeName(canonical), QCryptographicHash::Sha256)
            .toHex()
            .left(16)
            .toStdString();
    return {userTableDirectory(), "elementdata-" + hash, "updatetime-" + hash, "lock-" + hash};
}

SharedNames SharedNames::fromEnvironment() {
    return forStation(platform::StationDir::path());
}

SharedTable::~SharedTable() {
    detach();
}

void SharedTable::attach(const SharedNames& names, const std::function<void(SatElements*)>& build) {
    // Any earlier attachment is released first, so attach may be called again on the same object.
    detach();
    m_names = names;
    m_problem.clear();
    if (attachShared(names, build))
        return;
    if (m_problem.empty())
        m_problem = "the shared element table cannot be opened";
    std::fprintf(stderr, "skorval: %s; the satellite database is read-only in this program\n",
                 m_problem.c_str());
    // The fallback: a private table and stamp, built as a first process builds its table. m_lockFd
    // is −1 by now, so lockTable returns false and every change is refused.
    m_privateTable = std::make_unique<SatElements[]>(kSlotCount);
    m_privateStamp = std::make_unique<std::uint32_t>(0);
    m_table = m_privateTable.get();
    m_stamp = m_privateStamp.get();
    m_first = true;
    for (int i = 0; i < kSlotCount; ++i)
        m_table[i] = emptyRecord();
    build(m_table);
    renewStamp();
}

// Opens the lock file and holds it exclusively. The file is removed by the last
// process to leave, so after getting the lock we check that the name still
// refers to the file we hold; otherwise we locked a removed one and start over.
int SharedTable::openLockFile(const std::string& name) {
    // At most 100 tries, each opening the name afresh. After that, m_problem explains the failure
    // and the table goes private.
    for (int attempt = 0; attempt < 100; ++attempt) {
        int fd = openPrivateFile(m_dirFd, m_names.directory, name, m_problem);
        if (fd < 0)
            return -1;
        if (lockFd(fd, LOCK_EX) != 0) {
            m_problem = errnoText(m_names.directory + "/" + name);
            close(fd);
            return -1;
        }
        struct stat held {
        }, named{};
        // A matching inode and device mean the lock is on the file the name still refers to. If
        // the last process unlinked it between our open and our lock, the name now refers to
        // another file or to none, and we try again.
        const bool same = fstat(fd, &held) == 0 &&
                          fstatat(m_dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                          held.st_ino == named.st_ino && held.st_dev == named.st_dev;
        if (same)
            return fd;
        close(fd);
    }
    m_problem = "the lock of the shared element table keeps changing";
    return -1;
}

bool SharedTable::attachShared(const SharedNames& names,
                               const std::function<void(SatElements*)>& build) {
    m_dirFd = openPrivateDirectory(names.directory, m_problem);
    if (m_dirFd < 0)
        return false;
    m_lockFd = openLockFile(names.lock);
    if (m_lockFd < 0) {
        closeFd(m_dirFd);
        return false;
    }
    // Undoes whatever has been done so far. Null mappings and descriptors of −1 are skipped, and
    // the lock file is unlocked before it is closed.
    auto fail = [this] {
        if (m_table != nullptr)
            munmap(m_table, kTableBytes);
        if (m_stamp != nullptr)
            munmap(m_stamp, sizeof(std::uint32_t));
        m_table = nullptr;
        m_stamp = nullptr;
        closeFd(m_dataFd);
        closeFd(m_timeFd);
        lockFd(m_lockFd, LOCK_UN);
        closeFd(m_lockFd);
        closeFd(m_dirFd);
        return false;
    };
    m_dataFd = openPrivateFile(m_dirFd, names.directory, names.elementData, m_problem);
    if (m_dataFd < 0)
        return fail();
    m_timeFd = openPrivateFile(m_dirFd, names.directory, names.updateTime, m_problem);
    if (m_timeFd < 0)
        return fail();

    // Nobody else holds the table: either it is new, or its last users crashed.
    // Either way it is rebuilt from the file.
    m_first = lockFd(m_dataFd, LOCK_EX | LOCK_NB) == 0;
    if (m_first) {
        // Truncating to zero and back to full size makes every byte of both files read as zero
        // before anything is written.
        if (ftruncate(m_dataFd, 0) != 0 ||
            ftruncate(m_dataFd, static_cast<off_t>(kTableBytes)) != 0 ||
            ftruncate(m_timeFd, 0) != 0 || ftruncate(m_timeFd, sizeof(std::uint32_t)) != 0) {
            m_problem = errnoText("the shared element table");
            return fail();
        }
    } else {
        // A later process joins with a shared hold and refuses a file whose size does not match
        // kTableBytes, since mapping it would not give the expected records.
        if (lockFd(m_dataFd, LOCK_SH) != 0 || sizeOf(m_dataFd) != off_t(kTableBytes) ||
            sizeOf(m_timeFd) < off_t(sizeof(std::uint32_t))) {
            m_problem = "the shared element table has the wrong size";
            return fail();
        }
    }
    void* table = mmap(nullptr, kTableBytes, PROT_READ | PROT_WRITE, MAP_SHARED, m_dataFd, 0);
    void* stamp =
        mmap(nullptr, sizeof(std::uint32_t), PROT_READ | PROT_WRITE, MAP_SHARED, m_timeFd, 0);
    m_table = table == MAP_FAILED ? nullptr : static_cast<SatElements*>(table);
    m_stamp = stamp == MAP_FAILED ? nullptr : static_cast<std::uint32_t*>(stamp);
    if (m_table == nullptr || m_stamp == nullptr) {
        m_problem = errnoText("mapping the shared element table");
        return fail();
    }
    // The table is filled and built while the exclusive data lock and the lock file are still
    // held, so no other process sees it half-built. The hold then drops to shared, like every
    // other process's.
    if (m_first) {
        for (int i = 0; i < kSlotCount; ++i)
            m_table[i] = emptyRecord();
        build(m_table);
        renewStamp();
        if (lockFd(m_dataFd, LOCK_SH) != 0) {
            m_problem = errnoText("the shared element table");
            return fail();
        }
    }
    // Only from here on can another process attach, detach or change the table.
    lockFd(m_lockFd, LOCK_UN);
    return true;
}

void SharedTable::detach() {
    // Dropping the nesting count means no hold survives a detach made inside a TableLockGuard.
    m_lockDepth = 0;
    m_lockHeld = false;
    // A private table has no files or locks; dropping the copies is all there is to do.
    if (m_privateTable) {
        m_privateTable.reset();
        m_privateStamp.reset();
        m_table = nullptr;
        m_stamp = nullptr;
        return;
    }
    if (m_lockFd < 0)
        return;
    // Held exclusively so that no other process attaches or detaches while this one decides
    // whether it is the last.
    lockFd(m_lockFd, LOCK_EX);
    munmap(m_table, kTableBytes);
    munmap(m_stamp, sizeof(std::uint32_t));
    m_table = nullptr;
    m_stamp = nullptr;
    // Alone when the shared hold can become exclusive: the files go with us.
    if (lockFd(m_dataFd, LOCK_EX | LOCK_NB) == 0) {
        unlinkat(m_dirFd, m_names.elementData.c_str(), 0);
        unlinkat(m_dirFd, m_names.updateTime.c_str(), 0);
        unlinkat(m_dirFd, m_names.lock.c_str(), 0);
    }
    closeFd(m_dataFd);
    closeFd(m_timeFd);
    lockFd(m_lockFd, LOCK_UN);
    closeFd(m_lockFd);
    closeFd(m_dirFd);
}

std::uint32_t SharedTable::stamp() const {
    if (m_stamp == nullptr)
        return 0;
    // The acquire load pairs with the release store in renewStamp.
    return std::atomic_ref<std::uint32_t>(*m_stamp).load(std::memory_order_acquire);
}

void SharedTable::renewStamp() {
    if (m_stamp == nullptr)
        return;
    std::atomic_ref<std::uint32_t> shared(*m_stamp);
    const std::uint32_t old = shared.load(std::memory_order_acquire);
    const auto now = static_cast<std::uint32_t>(std::time(nullptr));
    // Example: old stamp 1000 and current time 1000, a second change within the same second, store
    // 1001. A clock set back also gives old + 1.
    shared.store(now > old ? now : old + 1, std::memory_order_release);
}

bool SharedTable::lockTable() {
    if (m_lockDepth++ == 0)
        m_lockHeld = m_lockFd >= 0 && lockFd(m_lockFd, LOCK_EX) == 0;
    return m_lockHeld;
}

void SharedTable::unlockTable() {
    // Unlocks at depth 0 are ignored. The flock is released only when the last hold ends and only
    // if it was actually taken.
    if (m_lockDepth > 0 && --m_lockDepth == 0 && m_lockHeld) {
        lockFd(m_lockFd, LOCK_UN);
        m_lockHeld = false;
    }
}

} // namespace skorval
