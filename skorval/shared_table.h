#pragma once
// The element table in POSIX named shared memory, one per user, so that every
// running program sees and changes the same 65 slots.
//
// Two blocks: "<prefix>-elementdata" (the table) and "<prefix>-updatetime" (the
// 32-bit time of the last change). A third object, "<prefix>-lock", is only ever
// flock()ed: exclusively around attaching, detaching and every change of the
// table, so processes never see each other's half-written records.
//
// The blocks (and the lock object) vanish with the last process, also after
// crashes: every attached process holds a shared flock on the table block, and a
// process that can turn that into an exclusive lock knows that it is alone. The kernel drops the
// locks of a crashed process, so the next process to attach finds the blocks unheld, rebuilds the
// table from TRACK.SAT and the last to detach removes them.
//
// Owned by one OrbitLibrary; used under its re-entrant lock, which is always
// taken before the cross-process lock.

#include "include/skorval.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace skorval {

struct SharedNames {
    std::string elementData;
    std::string updateTime;
    std::string lock;
    // "/kelmorth-<uid>", or SKORVAL_SHM_PREFIX when the tests set it.
    static SharedNames fromEnvironment();
    static SharedNames withPrefix(const std::string& prefix);
};

class SharedTable {
public:
    SharedTable() = default;
    ~SharedTable();
    SharedTable(const SharedTable&) = delete;
    SharedTable& operator=(const SharedTable&) = delete;

    // Opens or creates the blocks. The first process (nobody else attached) gets
    // zeroed blocks and runs build on the table before anyone else can see it.
    // When shared memory cannot be had, the table is held privately in this
    // process and build runs as for a first process.
    void attach(const SharedNames& names, const std::function<void(SatElements*)>& build);
    void detach();

    SatElements* records() { return m_table; }
    const SatElements* records() const { return m_table; }
    bool isShared() const { return m_dataFd >= 0; }
    bool wasFirst() const { return m_first; }

    std::uint32_t stamp() const;
    // Sets a new stamp: the current time, but always different from the old one,
    // so that two changes within one second are still seen by the others.
    void renewStamp();

    // The cross-process lock, counted so that nested holds within this process
    // take and release the flock once.
    void lockTable();
    void unlockTable();

private:
    bool attachShared(const SharedNames& names, const std::function<void(SatElements*)>& build);
    int openLockObject(const std::string& name);

    SharedNames m_names;
    int m_lockFd = -1;
    int m_dataFd = -1;
    int m_timeFd = -1;
    int m_lockDepth = 0;
    bool m_first = false;
    SatElements* m_table = nullptr;
    std::uint32_t* m_stamp = nullptr;
    std::unique_ptr<SatElements[]> m_privateTable;
    std::unique_ptr<std::uint32_t> m_privateStamp;
};

// Scoped hold of the cross-process lock.
class TableLockGuard {
public:
    explicit TableLockGuard(SharedTable& table) : m_table(table) { m_table.lockTable(); }
    ~TableLockGuard() { m_table.unlockTable(); }
    TableLockGuard(const TableLockGuard&) = delete;
    TableLockGuard& operator=(const TableLockGuard&) = delete;

private:
    SharedTable& m_table;
};

} // namespace skorval
