#pragma once
// The element database: the 65-slot table (slot 0 the Sun), its file TRACK.SAT in
// the station directory, look-ups, and the edits a user or an import makes. The
// dialogs that drive the edits sit on top of these operations; the operations
// themselves show nothing and report by result.
//
// Used under the library's re-entrant lock, which every public function takes;
// changes also hold the cross-process table lock, and are refused (nothing
// changes) when the table is not shared and so has no such lock.

#include "element_record.h"
#include "include/skorval.h"
#include "progress_sink.h"
#include "shared_table.h"
#include "skorval_messages.h"
#include "working_set.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace skorval {

// Outcomes of adding a satellite; the numbers are the messages that report them.
enum class AddOutcome {
    Added = 0,
    DatabaseFull = 1031,
    MissingNameOrNumber = 1032,
    DuplicateNumber = 1033,
    DuplicateName = 1034,
    NameTooLong = -1,
    TableNotShared = kMessageTableNotShared,
};

using SlotArray = std::array<SatElements, kSlotCount>;

class ElementDatabase {
public:
    explicit ElementDatabase(std::recursive_mutex& lock) : m_lock(lock) {}

    // Attaches to the shared table; the first process loads it from TRACK.SAT.
    void open(const SharedNames& names);
    void close();

    // TRACK.SAT in the station directory.
    static std::string trackSatPath();

    // "SUN" in any case is 0; otherwise the highest in-use slot 1..64 whose name
    // matches without regard to case, or -1.
    int index(const std::string& name) const;
    // The record found as by index(), or the Sun's when none matches.
    SatElements data(const std::string& name) const;
    SatElements slot(int index) const;
    SlotArray snapshot() const;

    // The names the selection dialog offers, in slot order, empty names skipped.
    std::vector<std::string> selectionEntries(bool leaveOutSun) const;

    int freeSlot() const; // lowest empty slot 1..64, or -1
    // The checks of a new satellite's name and catalogue number (Added when sound).
    AddOutcome checkNew(const std::string& name, unsigned catalogueNumber) const;
    // Checks and stores a new satellite (element set number 0) in the lowest free
    // slot, then saves. The record's name and catalogue number are the new ones.
    AddOutcome add(const SatElements& record);
    // Writes the edited elements back to the slot named name (its name, catalogue
    // number and element set number stay). False when no slot has the name.
    bool edit(const std::string& name, const SatElements& edited);
    // Empties the slot named name (name "", catalogue 0, year -1; the other fields
    // stay) and saves. False when no slot has the name.
    bool remove(const std::string& name);
    // Empties every satellite slot and saves.
    bool clear();

    // Replaces every slot that carries the set's catalogue number, keeping each
    // slot's name, and reports each match to progress. Returns the updates.
    int storeWorkingSet(const WorkingSet& set, ProgressSink& progress);
    // Replaces slots 1..64 from a whole TRACK.SAT image; refused unless it is
    // exactly 5120 bytes.
    bool replaceAll(std::span<const std::uint8_t> trackSat);

    // Writes slots 1..64 to TRACK.SAT and renews the shared stamp, so that the
    // other processes re-derive their state. False when the file could not be
    // written (the table and the stamp change all the same), or when the table
    // is not shared (nothing is written).
    bool save();

    // Changes are possible only on the table shared with the other programs.
    bool canChange() const { return m_table.isShared(); }

    std::uint32_t sharedStamp() const { return m_table.stamp(); }
    SharedTable& table() { return m_table; }

    // Reads TRACK.SAT into slots 1..64; slots the file does not fully cover are
    // empty. Slot 0 becomes the Sun.
    static void load(SatElements* records);

private:
    int indexLocked(const std::string& name) const;

    std::recursive_mutex& m_lock;
    mutable SharedTable m_table;
};

} // namespace skorval
