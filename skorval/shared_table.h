#pragma once
// The element table shared by every running program of one user on one station
// directory, so that all of them see and change the same 65 slots.
//
// The table lives in small files mapped into memory, in a directory that only
// this user can enter: $XDG_RUNTIME_DIR/kelmorth, or /tmp/kelmorth-<uid> when
// there is no runtime directory. Both the directory and the files are checked for
// owner and mode and opened without following links, so no other user can
// create, replace or read them. Each station directory has its own three files,
// named after a hash of its canonical path:
//   "elementdata-<hash>"  the table
//   "updatetime-<hash>"   the 32-bit time of the last change
//   "lock-<hash>"         only ever flock()ed: exclusively around attaching,
//                         detaching and every change of the table, so processes
//                         never see each other's half-written records.
//
// The files vanish with the last process, also after crashes: every attached
// process holds a shared flock on the table file, and a process that can turn
// that into an exclusive lock knows that it is alone. The kernel drops the locks
// of a crashed process, so the next process to attach finds the table unheld,
// rebuilds it from TRACK.SAT, and the last to detach removes the files.
//
// When the table cannot be had safely, the process keeps a private copy for its
// predictions and refuses every change: a change made without the lock would be
// lost to, or overwrite, another program's.
//
// Owned by one OrbitLibrary; used under its re-entrant lock, which is always
// taken before the cross-process lock.

#include "include/skorval.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QString;

namespace skorval {

struct SharedNames {
    std::string directory;
    std::string elementData;
    std::string updateTime;
    std::string lock;
    // The names for a station directory, in this user's private directory.
    static SharedNames forStation(const QString& stationDir);
    // The names for the station directory this process works in.
    static SharedNames fromEnvironment();
};

// $XDG_RUNTIME_DIR/kelmorth, or /tmp/kelmorth-<uid> without a runtime directory.
std::string userTableDirectory();

class SharedTable {
public:
    SharedTable() = default;
    ~SharedTable();
    SharedTable(const SharedTable&) = delete;
    SharedTable& operator=(const SharedTable&) = delete;

    // Opens or creates the files. The first process (nobody else attached) gets
    // a zeroed table and runs build on it before anyone else can see it. When the
    // table cannot be shared safely it is held privately in this process (build
    // runs as for a first process), and problem() says why.
    void attach(const SharedNames& names, const std::function<void(SatElements*)>& build);
    void detach();

    SatElements* records() { return m_table; }
    const SatElements* records() const { return m_table; }
    bool isShared() const { return m_dataFd >= 0; }
    bool wasFirst() const { return m_first; }
    // Why the table is private ("" while it is shared).
    const std::string& problem() const { return m_problem; }

    std::uint32_t stamp() const;
    // Sets a new stamp: the current time, but always different from the old one,
    // so that two changes within one second are still seen by the others.
    void renewStamp();

    // The cross-process lock, counted so that nested holds within this process
    // take and release the flock once. True while the lock is held; a private
    // table has no lock to hold, and no change may be made on it.
    bool lockTable();
    void unlockTable();

private:
    bool attachShared(const SharedNames& names, const std::function<void(SatElements*)>& build);
    int openLockFile(const std::string& name);

    SharedNames m_names;
    std::string m_problem;
    int m_dirFd = -1;
    int m_lockFd = -1;
    int m_dataFd = -1;
    int m_timeFd = -1;
    int m_lockDepth = 0;
    bool m_lockHeld = false;
    bool m_first = false;
    SatElements* m_table = nullptr;
    std::uint32_t* m_stamp = nullptr;
    std::unique_ptr<SatElements[]> m_privateTable;
    std::unique_ptr<std::uint32_t> m_privateStamp;
};

// Scoped hold of the cross-process lock; held() is false on a private table.
class TableLockGuard {
public:
    explicit TableLockGuard(SharedTable& table) : m_table(table), m_held(table.lockTable()) {}
    ~TableLockGuard() { m_table.unlockTable(); }
    TableLockGuard(const TableLockGuard&) = delete;
    TableLockGuard& operator=(const TableLockGuard&) = delete;
    bool held() const { return m_held; }

private:
    SharedTable& m_table;
    bool m_held;
};

} // namespace skorval
