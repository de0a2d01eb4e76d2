/*
 * Keeps the satellite slot table that all processes share, and its file TRACK.SAT. Every public
 * method first takes the recursive lock given at construction and then a TableLockGuard on the
 * shared table. Methods that change the table give up when that guard is not held. add, remove and
 * clear save right away, which writes the satellite slots and renews the shared stamp. edit,
 * storeWorkingSet and replaceAll change only the table in memory, so the caller must call save()
 * to keep the change and tell the other processes. load builds a fresh table: the Sun, then empty
 * slots, then whatever the file covers.
 */
#include "element_database.h"

#include "platform/file_io.h"
#include "platform/station_dir.h"
#include "text_fields.h"

#include <QFile>

#include <cstdio>

namespace skorval {

void ElementDatabase::open(const SharedNames& names) {
    std::lock_guard guard(m_lock);
    m_table.attach(names, [](SatElements* records) { load(records); });
}

void ElementDatabase::close() {
    std::lock_guard guard(m_lock);
    m_table.detach();
}

std::string ElementDatabase::trackSatPath() {
    // encodeName turns the path into the local 8-bit file name encoding, and decodeName in load
    // and save turns it back, so QFile always opens the same name.
    return QFile::encodeName(platform::StationDir::filePath(QStringLiteral("TRACK.SAT")))
        .toStdString();
}

void ElementDatabase::load(SatElements* records) {
    // The Sun and the empty records are put in place before the file is opened, so a missing or
    // unreadable TRACK.SAT leaves a table holding only the Sun.
    records[0] = sunRecord();
    for (int i = kFirstSatelliteSlot; i < kSlotCount; ++i)
        records[i] = emptyRecord();
    QFile file(QFile::decodeName(trackSatPath().c_str()));
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Reads at most the record block plus the catalogue block. A shorter file yields only its
    // whole records, and the slots after those keep the empty record.
    const QByteArray bytes = file.read(static_cast<qint64>(kTrackSatBytes + kCatalogueBlockBytes));
    // records + 1 skips slot 0, so the Sun is never overwritten from the file.
    readTrackSat({reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                  static_cast<std::size_t>(bytes.size())},
                 {records + 1, kSlotCount - 1});
}

bool ElementDatabase::save() {
    std::lock_guard guard(m_lock);
    TableLockGuard tableLock(m_table);
    if (!tableLock.held())
        return false;
    const std::vector<std::uint8_t> bytes =
        writeTrackSat({m_table.records() + kFirstSatelliteSlot, kSlotCount - 1});
    // Written aside and renamed into place, so that a crash never leaves half a file.
    const bool written =
        platform::writeFileAtomically(QFile::decodeName(trackSatPath().c_str()), bytes);
    // The stamp is renewed even when the write failed, so the other processes re-derive from the
    // table as it now stands in memory.
    m_table.renewStamp();
    return written;
}

// The caller must already hold both locks. The search runs from the top slot down, so when two
// slots share a name (case ignored) the higher one wins. "SUN" is matched before the table is
// read, so a satellite slot named SUN can never be found by name.
int ElementDatabase::indexLocked(const std::string& name) const {
    if (equalsIgnoreCase(name, "SUN"))
        return 0;
    const SatElements* records = m_table.records();
    for (int i = kSlotCount - 1; i >= kFirstSatelliteSlot; --i) {
        if (isInUse(records[i]) && equalsIgnoreCase(recordName(records[i]), name))
            return i;
    }
    return -1;
}

int ElementDatabase::index(const std::string& name) const {
    std::lock_guard guard(m_lock);
    TableLockGuard tableLock(m_table);
    return indexLocked(name);
}

SatElements ElementDatabase::data(const std::string& name) const {
    std::lock_guard guard(m_lock);
    TableLockGuard tableLock(m_table);
    const int i = indexLocked(name);
    // A name that is not found gives -1, and this falls back to slot 0, the Sun.
    return m_table.records()[i < 0 ? 0 : i];
}

SatElements ElementDatabase::slot(int index) const {
    // An out-of-range index returns an empty record without taking either lock.
    if (index < 0 || index >= kSlotCount)
        return emptyRecord();
    std::lock_guard guard(m_lock);
    TableLockGuard tableLock(m_table);
    return m_table.records()[index];
}

SlotArray ElementDatabase::snapshot() const {
    std::lock_guard guard(m_lock);
    TableLockGuard tableLock(m_table);
    SlotArray copy;
    // The whole table is copied under the locks, so callers can read a consistent table afterwards
    // without holding them.
    std::copy(m_table.records(), m_table.records() + kSlotCount, copy.begin());
    return copy;
}

std::vector<std::string> ElementDatabase::selectionEntries(bool leaveOutSun) const {
    const SlotArray records = snapshot();
    std::vector<std::string> names;
    for (int i = leaveOutSun ? 1 : 0; i < kSlotCount; ++i) {
        std::string name = recordName(records[i]);
        // Removed slots have the name "", so they are skipped here.
        if (!name.empty())
            names.push_back(std::move(name));
    }
    return names;
}

int ElementDatabase::freeSlot() const {
    std::lock_guard guard(m_lock);
    TableLockGuard tableLock(m_table);
    for (int i = kFirstSatelliteSlot; i < kSlotCount; ++i) {
        if (!isInUse(m_table.records()[i]))
            return i;
    }
    return -1;
}

AddOutcome ElementDatabase::checkNew(const std::string& name, unsigned catalogueNumber) const {
    // The checks run in order: an empty name or zero number first, then the name length, then the
    // scan of the table.
    if (name.empty() || catalogueNumber == 0)
        return AddOutcome::MissingNameOrNumber;
    if (name.size() > kMaxUserNameLength)
        return AddOutcome::NameTooLong;
    std::lock_guard guard(m_lock);
    TableLockGuard tableLock(m_table);
    bool sameNumber = false, sameName = false;
    // Empty slots are scanned too, but they cannot match because their catalogue number is 0 and a
    // zero number was refused above. Names are compared with case counting, unlike index().
    for (int i = kFirstSatelliteSlot; i < kSlotCount; ++i) {
        const SatElements& e = m_table.records()[i];
        sameNumber = sameNumber || skorval::catalogueNumber(e) == catalogueNumber;
        sameName = sameName || recordName(e) == name;
    }
    // A clash of both is reported as the catalogue number's.
    if (sameNumber || catalogueNumber > kMaxCatalogueNumber)
        return AddOutcome::DuplicateNumber;
    if (sameName)
        return AddOutcome::DuplicateName;
    return AddOutcome::Added;
}

AddOutcome ElementDatabase::add(const SatElements& record) {
    std::lock_guard guard(m_lock);
    TableLockGuard tableLock(m_table);
    if (!tableLock.held())
        return AddOutcome::TableNotShared;
    const int free = freeSlot();
    // The free slot is checked before the name and number, so a full database reports DatabaseFull
    // even when the new entry is also invalid.
    if (free < 0)
        return AddOutcome::DatabaseFull;
    const AddOutcome check = checkNew(recordName(record), catalogueNumber(record));
    if (check != AddOutcome::Added)
        return check;
    // The element set number and both reserved areas are zeroed, whatever the caller passed in.
    SatElements stored = record;
    stored.elementSet = 0;
    std::fill(std::begin(stored.reserved1), std::end(stored.reserved1), 0);
    std::fill(std::begin(stored.reserved2), std::end(stored.reserved2), 0);
    // Setting the number again puts it in exactly one field: catalogueNumber for small numbers,
    // fullCatalogueNumber for those above kMaxShortCatalogueNumber.
    setCatalogueNumber(stored, catalogueNumber(record));
    m_table.records()[free] = stored;
    // The record stays in the table and Added is returned whatever save() reports.
    save();
    return AddOutcome::Added;
}

bool ElementDatabase::edit(const std::string& name, const SatElements& edited) {
    std::lock_guard guard(m_lock);
    TableLockGuard tableLock(m_table);
    if (!tableLock.held())
        return false;
    const int i = indexLocked(name);
    // The test refuses both a name that is not found (-1) and the Sun (0).
    if (i < kFirstSatelliteSlot)
        return false;
    SatElements& slot = m_table.records()[i];
    SatElements updated = edited;
    std::copy(std::begin(slot.name), std::end(slot.name), std::begin(updated.name));
    setCatalogueNumber(updated, catalogueNumber(slot));
    updated.elementSet = slot.elementSet;
    slot = updated;
    return true;
}

bool ElementDatabase::remove(const std::string& name) {
    std::lock_guard guard(m_lock);
    TableLockGuard tableLock(m_table);
    if (!tableLock.held())
        return false;
    const int i = indexLocked(name);
    if (i < kFirstSatelliteSlot)
        return false;
    SatElements& slot = m_table.records()[i];
    setRecordName(slot, "");
    setCatalogueNumber(slot, 0);
    // A year of -1 is the same empty marker that emptyRecord uses.
    slot.epochYear = -1;
    save();
    return true;
}

bool ElementDatabase::clear() {
    std::lock_guard guard(m_lock);
    TableLockGuard tableLock(m_table);
    if (!tableLock.held())
        return false;
    for (int i = kFirstSatelliteSlot; i < kSlotCount; ++i)
        m_table.records()[i] = emptyRecord();
    save();
    return true;
}

int ElementDatabase::storeWorkingSet(const WorkingSet& set, ProgressSink& progress) {
    // A catalogue number out of range ends the call before any lock is taken.
    if (set.catalogueNumber == 0 || set.catalogueNumber > kMaxCatalogueNumber)
        return 0;
    std::lock_guard guard(m_lock);
    TableLockGuard tableLock(m_table);
    if (!tableLock.held())
        return 0;
    int updates = 0;
    // Every in-use slot that carries the number is updated, so duplicates left by load or
    // replaceAll all get the new set.
    for (int i = kFirstSatelliteSlot; i < kSlotCount; ++i) {
        SatElements& slot = m_table.records()[i];
        if (!isInUse(slot) || catalogueNumber(slot) != set.catalogueNumber)
            continue;
        char line[64];
        // snprintf cuts a long name short to fit the 64-byte buffer.
        std::snprintf(line, sizeof(line), " FOUND : %u : %s\n", set.catalogueNumber,
                      recordName(slot).c_str());
        progress.addLine(line);
        // A match is reported even when the set is not fit to store, so the progress shows which
        // satellite was found and skipped.
        if (!set.isValidForStoring())
            continue;
        // The record starts from all zeros, so any field not copied below is cleared rather than
        // kept from the old slot.
        SatElements record{};
        std::copy(std::begin(slot.name), std::end(slot.name), std::begin(record.name));
        setCatalogueNumber(record, set.catalogueNumber);
        splitEpoch(set.epoch, record);
        // The element set is capped at 65535 to fit the 16-bit field; for example, 70000 is stored
        // as 65535.
        record.elementSet =
            static_cast<std::uint16_t>(std::min<std::uint32_t>(set.elementSet, 65535));
        record.inclinationDeg = set.inclinationDeg;
        record.ascendingNodeDeg = set.ascendingNodeDeg;
        record.eccentricity = set.eccentricity;
        record.argPerigeeDeg = set.argPerigeeDeg;
        record.meanAnomalyDeg = set.meanAnomalyDeg;
        record.meanMotionRevPerDay = set.meanMotionRevPerDay;
        record.decayRevPerDay2 = set.decayRevPerDay2;
        slot = record;
        ++updates;
    }
    return updates;
}

bool ElementDatabase::replaceAll(std::span<const std::uint8_t> trackSat) {
    // Two sizes are accepted: the record block alone, or the record block followed by the
    // catalogue block.
    if (trackSat.size() != kTrackSatBytes &&
        trackSat.size() != kTrackSatBytes + kCatalogueBlockBytes)
        return false;
    std::lock_guard guard(m_lock);
    TableLockGuard tableLock(m_table);
    if (!tableLock.held())
        return false;
    readTrackSat(trackSat, {m_table.records() + kFirstSatelliteSlot, kSlotCount - 1});
    return true;
}

} // namespace skorval
