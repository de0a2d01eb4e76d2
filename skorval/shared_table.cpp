#include "shared_table.h"

#include "element_record.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace skorval {

namespace {

constexpr mode_t kPrivateMode = 0600;

bool ownedByUs(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && st.st_uid == geteuid();
}

off_t sizeOf(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 ? st.st_size : -1;
}

int lockFd(int fd, int operation) {
    int rc;
    do {
        rc = flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

void closeFd(int& fd) {
    if (fd >= 0)
        close(fd);
    fd = -1;
}

bool validPrefix(const std::string& prefix) {
    return prefix.size() > 1 && prefix.size() < 200 && prefix[0] == '/' &&
           prefix.find('/', 1) == std::string::npos;
}

} // namespace

SharedNames SharedNames::withPrefix(const std::string& prefix) {
    return {prefix + "-elementdata", prefix + "-updatetime", prefix + "-lock"};
}

SharedNames SharedNames::fromEnvironment() {
    const char* override = std::getenv("SKORVAL_SHM_PREFIX");
    if (override != nullptr && validPrefix(override))
        return withPrefix(override);
    return withPrefix("/kelmorth-" + std::to_string(geteuid()));
}

SharedTable::~SharedTable() {
    detach();
}

void SharedTable::attach(const SharedNames& names, const std::function<void(SatElements*)>& build) {
    detach();
    m_names = names;
    if (attachShared(names, build))
        return;
    // No shared memory to be had: this process keeps the table to itself.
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

// Opens the lock object and holds it exclusively. The object is removed by the
// last process to leave, so after getting the lock we check that the name still
// refers to the object we hold; otherwise we locked a removed one and start over.
int SharedTable::openLockObject(const std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kPrivateMode);
        if (fd < 0)
            return -1;
        if (!ownedByUs(fd) || lockFd(fd, LOCK_EX) != 0) {
            close(fd);
            return -1;
        }
        int check = shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
        struct stat held {
        }, named{};
        const bool same = check >= 0 && fstat(fd, &held) == 0 && fstat(check, &named) == 0 &&
                          held.st_ino == named.st_ino && held.st_dev == named.st_dev;
        if (check >= 0)
            close(check);
        if (same)
            return fd;
        close(fd);
    }
    return -1;
}

bool SharedTable::attachShared(const SharedNames& names,
                               const std::function<void(SatElements*)>& build) {
    m_lockFd = openLockObject(names.lock);
    if (m_lockFd < 0)
        return false;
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
        return false;
    };
    m_dataFd = shm_open(names.elementData.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kPrivateMode);
    m_timeFd = shm_open(names.updateTime.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kPrivateMode);
    if (m_dataFd < 0 || m_timeFd < 0 || !ownedByUs(m_dataFd) || !ownedByUs(m_timeFd))
        return fail();

    // Nobody else holds the table: either it is new, or its last users crashed.
    // Either way it is rebuilt from the file.
    m_first = lockFd(m_dataFd, LOCK_EX | LOCK_NB) == 0;
    if (m_first) {
        if (ftruncate(m_dataFd, 0) != 0 ||
            ftruncate(m_dataFd, static_cast<off_t>(kTableBytes)) != 0 ||
            ftruncate(m_timeFd, 0) != 0 || ftruncate(m_timeFd, sizeof(std::uint32_t)) != 0)
            return fail();
    } else {
        if (lockFd(m_dataFd, LOCK_SH) != 0 || sizeOf(m_dataFd) != off_t(kTableBytes) ||
            sizeOf(m_timeFd) < off_t(sizeof(std::uint32_t)))
            return fail();
    }
    void* table = mmap(nullptr, kTableBytes, PROT_READ | PROT_WRITE, MAP_SHARED, m_dataFd, 0);
    void* stamp =
        mmap(nullptr, sizeof(std::uint32_t), PROT_READ | PROT_WRITE, MAP_SHARED, m_timeFd, 0);
    m_table = table == MAP_FAILED ? nullptr : static_cast<SatElements*>(table);
    m_stamp = stamp == MAP_FAILED ? nullptr : static_cast<std::uint32_t*>(stamp);
    if (m_table == nullptr || m_stamp == nullptr)
        return fail();
    if (m_first) {
        for (int i = 0; i < kSlotCount; ++i)
            m_table[i] = emptyRecord();
        build(m_table);
        renewStamp();
        if (lockFd(m_dataFd, LOCK_SH) != 0)
            return fail();
    }
    lockFd(m_lockFd, LOCK_UN);
    return true;
}

void SharedTable::detach() {
    if (m_privateTable) {
        m_privateTable.reset();
        m_privateStamp.reset();
        m_table = nullptr;
        m_stamp = nullptr;
        return;
    }
    if (m_lockFd < 0)
        return;
    lockFd(m_lockFd, LOCK_EX);
    munmap(m_table, kTableBytes);
    munmap(m_stamp, sizeof(std::uint32_t));
    m_table = nullptr;
    m_stamp = nullptr;
    // Alone when the shared hold can become exclusive: the blocks go with us.
    if (lockFd(m_dataFd, LOCK_EX | LOCK_NB) == 0) {
        shm_unlink(m_names.elementData.c_str());
        shm_unlink(m_names.updateTime.c_str());
        shm_unlink(m_names.lock.c_str());
    }
    closeFd(m_dataFd);
    closeFd(m_timeFd);
    lockFd(m_lockFd, LOCK_UN);
    closeFd(m_lockFd);
    m_lockDepth = 0;
}

std::uint32_t SharedTable::stamp() const {
    if (m_stamp == nullptr)
        return 0;
    return std::atomic_ref<std::uint32_t>(*m_stamp).load(std::memory_order_acquire);
}

void SharedTable::renewStamp() {
    if (m_stamp == nullptr)
        return;
    std::atomic_ref<std::uint32_t> shared(*m_stamp);
    const std::uint32_t old = shared.load(std::memory_order_acquire);
    const auto now = static_cast<std::uint32_t>(std::time(nullptr));
    shared.store(now > old ? now : old + 1, std::memory_order_release);
}

void SharedTable::lockTable() {
    if (m_lockDepth++ == 0 && m_lockFd >= 0)
        lockFd(m_lockFd, LOCK_EX);
}

void SharedTable::unlockTable() {
    if (m_lockDepth > 0 && --m_lockDepth == 0 && m_lockFd >= 0)
        lockFd(m_lockFd, LOCK_UN);
}

} // namespace skorval
