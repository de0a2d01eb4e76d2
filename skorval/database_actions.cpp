/*
 * Carries out the element-database actions on an OrbitLibrary through a UserInterface. These are
 * importing from AMSAT, two-line or OMM text, exporting, replacing the whole database from a file,
 * and adding, editing or deleting one satellite. Each action that changes data first checks that
 * the shared table can change, then asks the user, then applies the change through ElementDatabase
 * and ends with recompute or saveAndRecompute. An import parses under the library lock and a table
 * lock, storing each parsed set through storeWorkingSet as soon as it is read.
 */
#include "database_actions.h"

#include "amsat_format.h"
#include "internet_update.h"
#include "omm_format.h"
#include "two_line_format.h"

#include "platform/file_io.h"

#include <QFile>

#include <span>

namespace skorval {

namespace {

// The whole file, or nothing: kImportUnreadable or kImportTooLarge in failure.
// A file is never read in part, since the record cut at the end would be stored
// as if it were whole (an AMSAT number has no check digit to give it away).
std::optional<QByteArray> readWholeFile(const std::string& path, int* failure = nullptr) {
    QFile file(QFile::decodeName(path.c_str()));
    if (!file.open(QIODevice::ReadOnly)) {
        if (failure)
            *failure = kImportUnreadable;
        return std::nullopt;
    }
    // Reading one byte past the limit tells a file exactly at the limit from a larger one; e.g.
    // with a limit of 1000, a 1000-byte file reads 1000 bytes and passes, while a 1001-byte file
    // reads 1001 and is refused.
    QByteArray bytes = file.read(kMaxElementFileBytes + 1);
    if (bytes.size() > kMaxElementFileBytes) {
        if (failure)
            *failure = kImportTooLarge;
        return std::nullopt;
    }
    return bytes;
}

// A change made without the table shared with the other programs would be lost
// to theirs, or overwrite them: it is refused before the user is asked anything.
bool refusedWithoutSharedTable(OrbitLibrary& library, UserInterface& ui) {
    // When the table can change, nothing is shown and the action goes on.
    if (library.database().canChange())
        return false;
    ui.showMessage(kMessageTableNotShared,
                   {QString::fromStdString(library.database().table().problem())},
                   MessageIcon::Stop);
    return true;
}

// Chooses the satellite for an edit or a delete; the Sun is never offered.
std::optional<std::string> chooseSatellite(OrbitLibrary& library, UserInterface& ui) {
    const std::vector<std::string> entries = library.database().selectionEntries(true);
    const auto chosen = ui.selectSatellite(entries);
    // A cancelled choice and an index past the end of the list both mean no satellite.
    if (!chosen || *chosen >= entries.size())
        return std::nullopt;
    return entries[*chosen];
}

int replaceDatabaseFromFile(OrbitLibrary& library, const std::string& path) {
    const auto bytes = readWholeFile(path);
    if (!bytes)
        return 0;
    const std::span<const std::uint8_t> image(
        reinterpret_cast<const std::uint8_t*>(bytes->constData()),
        static_cast<std::size_t>(bytes->size()));
    // A false return from replaceAll returns 0 before anything is saved or recomputed.
    if (!library.database().replaceAll(image))
        return 0;
    library.saveAndRecompute();
    return 1;
}

} // namespace

int importElementsFile(OrbitLibrary& library, const std::string& path, ElementFormat format,
                       ProgressSink& progress) {
    // Returned in place of an update count when the file cannot be read whole; readWholeFile
    // overwrites it with kImportTooLarge for an oversized file.
    int failure = kImportUnreadable;
    const auto text = readWholeFile(path, &failure);
    if (!text)
        return failure;
    return importElementsText(
        library, std::string_view(text->constData(), static_cast<std::size_t>(text->size())),
        format, progress);
}

int importElementsText(OrbitLibrary& library, std::string_view text, ElementFormat format,
                       ProgressSink& progress) {
    ElementDatabase& db = library.database();
    int updates = 0;
    {
        // The whole import is one change as far as the other processes can see.
        std::lock_guard guard(library.lock());
        // The table lock is taken after the library lock, and both are released at the closing
        // brace, before saveAndRecompute runs.
        TableLockGuard tableLock(db.table());
        // Each parsed set is stored at once through this callback; the parsers add up its returns
        // into the count of slot updates.
        const StoreWorkingSet store = [&](const WorkingSet& set) {
            return db.storeWorkingSet(set, progress);
        };
        // Today's feeds publish OMM; a local file is read by what it holds, so
        // a user who picks an OMM file under either layout is not refused.
        if (format == ElementFormat::Omm || detectOmm(text))
            updates = parseOmm(text, store, progress);
        else if (format == ElementFormat::Amsat)
            updates = parseAmsat(text, store);
        else
            updates = parseTwoLine(text, store, progress);
    }
    // Nothing is saved or recomputed when no set updated a slot.
    if (updates > 0)
        library.saveAndRecompute();
    return updates;
}

bool exportElementsFile(OrbitLibrary& library, const std::string& path, ElementFormat format) {
    const SlotArray records = library.database().snapshot();
    // Slots before kFirstSatelliteSlot are left out, so the writers see only the satellite slots.
    const std::span<const SatElements> satellites(records.data() + kFirstSatelliteSlot,
                                                  records.size() - kFirstSatelliteSlot);
    // Any format other than Amsat is written as two-line text, including OMM.
    const std::string text =
        format == ElementFormat::Amsat ? writeAmsat(satellites) : writeTwoLine(satellites);
    // Replaced whole: an export that fails half-way leaves the old file.
    return platform::writeFileAtomically(
        QFile::decodeName(path.c_str()),
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

SatElements recordFromForm(const ElementsForm& form) {
    // Zero-initialised, so fields the form does not carry start at zero; an entered record always
    // gets element set 0.
    SatElements e{};
    setRecordName(e, form.name);
    // A catalogue number above kMaxCatalogueNumber is cut down to it rather than refused.
    setCatalogueNumber(e, std::min(form.catalogueNumber, kMaxCatalogueNumber));
    splitEpoch(form.epoch, e);
    e.elementSet = 0;
    e.inclinationDeg = form.inclinationDeg;
    e.ascendingNodeDeg = form.ascendingNodeDeg;
    e.eccentricity = form.eccentricity;
    e.argPerigeeDeg = form.argPerigeeDeg;
    e.meanAnomalyDeg = form.meanAnomalyDeg;
    e.meanMotionRevPerDay = form.meanMotionRevPerDay;
    e.decayRevPerDay2 = form.decayRevPerDay2;
    return e;
}

ElementsForm formFromRecord(const SatElements& e) {
    ElementsForm f;
    f.name = recordName(e);
    f.catalogueNumber = catalogueNumber(e);
    f.epoch = combinedEpoch(e);
    f.inclinationDeg = e.inclinationDeg;
    f.ascendingNodeDeg = e.ascendingNodeDeg;
    f.eccentricity = e.eccentricity;
    f.argPerigeeDeg = e.argPerigeeDeg;
    f.meanAnomalyDeg = e.meanAnomalyDeg;
    f.meanMotionRevPerDay = e.meanMotionRevPerDay;
    f.decayRevPerDay2 = e.decayRevPerDay2;
    return f;
}

QString satellitesUpdatedText(int count) {
    // E.g. 1 gives "1 Satellite", 3 gives "3 Satellites" and 0 gives "0 Satellites".
    return count == 1 ? QStringLiteral("1 Satellite") : QStringLiteral("%1 Satellites").arg(count);
}

void addSatelliteAction(OrbitLibrary& library, UserInterface& ui) {
    if (refusedWithoutSharedTable(library, ui))
        return;
    ElementDatabase& db = library.database();
    // A negative freeSlot means there is no empty slot, so the form is never opened for a full
    // database.
    if (db.freeSlot() < 0) {
        ui.showMessage(int(AddOutcome::DatabaseFull), {}, MessageIcon::Stop);
        return;
    }
    // Returns 0 to accept the form, kFieldOutOfRange for a value out of range, or the AddOutcome
    // code when checkNew rejects the name or number.
    const ElementsValidator validate = [&db](const ElementsForm& form) {
        if (!elementsFormInRange(form))
            return kFieldOutOfRange;
        const AddOutcome check = db.checkNew(form.name, form.catalogueNumber);
        return check == AddOutcome::Added ? 0 : int(check);
    };
    const auto form = ui.editElements(ElementsForm{}, ElementsMode::New, validate);
    if (!form)
        return;
    // Another program may have taken the slot or the name meanwhile.
    const AddOutcome outcome = db.add(recordFromForm(*form));
    if (outcome != AddOutcome::Added) {
        // Only positive outcomes are shown, as message numbers; any other failure returns without
        // a message.
        if (int(outcome) > 0)
            ui.showMessage(int(outcome), {}, MessageIcon::Stop);
        return;
    }
    // An add only recomputes, whereas an edit, an import and a replacement call saveAndRecompute.
    library.recompute();
}

int deleteSatelliteAction(OrbitLibrary& library, UserInterface& ui) {
    if (refusedWithoutSharedTable(library, ui))
        return 0;
    const auto name = chooseSatellite(library, ui);
    if (!name)
        return 0;
    const SatElements record = library.database().data(*name);
    const QStringList args{QString::fromStdString(recordName(record)),
                           QString::number(catalogueNumber(record))};
    // Message 1035 receives the record's name and catalogue number as arguments; declining deletes
    // nothing.
    if (!ui.confirm(1035, args, MessageIcon::Exclamation))
        return 0;
    if (!library.database().remove(*name))
        return 0;
    library.recompute();
    return 1;
}

int editSatelliteAction(OrbitLibrary& library, UserInterface& ui) {
    if (refusedWithoutSharedTable(library, ui))
        return 0;
    const auto name = chooseSatellite(library, ui);
    if (!name)
        return 0;
    const ElementsForm initial = formFromRecord(library.database().data(*name));
    // Unlike an add, an edit checks only the ranges, not clashes of name or number.
    const ElementsValidator validate = [](const ElementsForm& form) {
        return elementsFormInRange(form) ? 0 : kFieldOutOfRange;
    };
    const auto form = ui.editElements(initial, ElementsMode::Edit, validate);
    if (!form)
        return 0;
    if (!library.database().edit(*name, recordFromForm(*form)))
        return 0;
    library.saveAndRecompute();
    return 1;
}

int updateElementsAction(OrbitLibrary& library, UserInterface& ui, std::uint32_t flags) {
    constexpr std::uint32_t kChanges = SKORVAL_UPDATE_EDIT | SKORVAL_UPDATE_DATABASE |
                                       SKORVAL_UPDATE_AMSAT | SKORVAL_UPDATE_TWO_LINE;
    // An internet update alone is not part of kChanges, so it is not refused here.
    if ((flags & kChanges) != 0 && refusedWithoutSharedTable(library, ui))
        return 0;
    // The flags are tested in a fixed order and only the first match runs: edit, then internet,
    // then file import, then database replacement; e.g. EDIT|AMSAT only edits.
    if (flags & SKORVAL_UPDATE_EDIT)
        return editSatelliteAction(library, ui);
    if (flags & SKORVAL_UPDATE_INTERNET)
        return internetUpdateAction(library, ui, flags);
    if (flags & SKORVAL_UPDATE_AMSAT || flags & SKORVAL_UPDATE_TWO_LINE) {
        // AMSAT takes precedence when both file flags are set.
        const bool amsat = (flags & SKORVAL_UPDATE_AMSAT) != 0;
        const auto path = ui.chooseOpenFile(amsat ? "elements" : "twoline");
        if (!path)
            return 0;
        ProgressSink& progress = ui.openProgress();
        const int updates = importElementsFile(
            library, *path, amsat ? ElementFormat::Amsat : ElementFormat::TwoLine, progress);
        ui.closeProgress();
        // A count above zero is reported through message 1040, e.g. 3 as "3 Satellites", and
        // returns 1; anything else shows message 1041 and returns 0.
        if (updates > 0) {
            ui.showMessage(1040, {satellitesUpdatedText(updates)}, MessageIcon::Information);
            return 1;
        }
        ui.showMessage(1041, {}, MessageIcon::Exclamation);
        return 0;
    }
    if (flags & SKORVAL_UPDATE_DATABASE) {
        // Confirmation comes before the file choice, so declining returns 0 without opening a file
        // dialog.
        if (!ui.confirm(1039, {}, MessageIcon::Exclamation))
            return 0;
        const auto path = ui.chooseOpenFile("track.sat");
        if (!path)
            return 0;
        return replaceDatabaseFromFile(library, *path);
    }
    return 0;
}

void exportElementsAction(OrbitLibrary& library, UserInterface& ui, bool amsat) {
    const auto path = ui.chooseSaveFile(amsat ? "elements" : "twoline");
    // A cancelled save dialog writes nothing.
    if (path)
        exportElementsFile(library, *path, amsat ? ElementFormat::Amsat : ElementFormat::TwoLine);
}

} // namespace skorval
