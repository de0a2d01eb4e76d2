#pragma once
// The database operations the hosts start from their Update menu, as sequences of
// questions to the user (UserInterface) around the database edits, and the file
// imports and exports they share with the command line.

#include "orbit_library.h"
#include "user_interface.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace skorval {

// Exports write AMSAT or two-line text; imports also read OMM (Omm, or any
// text that is OMM by its content).
enum class ElementFormat { Amsat, TwoLine, Omm };

// Element files are a few kilobytes, whole databases of element sets a few
// megabytes; a larger file is refused whole rather than read in part.
inline constexpr qint64 kMaxElementFileBytes = 16 * 1024 * 1024;
inline constexpr int kImportUnreadable = -1;
inline constexpr int kImportTooLarge = -2;

// Reads an element file and updates the slots whose catalogue numbers it names;
// saves and re-derives when any changed. Returns the number of slot updates,
// kImportUnreadable when the file cannot be read, or kImportTooLarge when it is
// larger than kMaxElementFileBytes (nothing is read of it then).
int importElementsFile(OrbitLibrary& library, const std::string& path, ElementFormat format,
                       ProgressSink& progress);
// The same for a text already in memory (a download); never -1.
int importElementsText(OrbitLibrary& library, std::string_view text, ElementFormat format,
                       ProgressSink& progress);

// Writes every satellite in use in the layout; false when the file cannot be made.
bool exportElementsFile(OrbitLibrary& library, const std::string& path, ElementFormat format);

// Builds a record from the Elements dialog's fields (element set number 0).
SatElements recordFromForm(const ElementsForm& form);
ElementsForm formFromRecord(const SatElements& record);

// The "%1" of message 1040: "1 Satellite" or "N Satellites".
QString satellitesUpdatedText(int count);

void addSatelliteAction(OrbitLibrary& library, UserInterface& ui);
int deleteSatelliteAction(OrbitLibrary& library, UserInterface& ui);
int editSatelliteAction(OrbitLibrary& library, UserInterface& ui);
int updateElementsAction(OrbitLibrary& library, UserInterface& ui, std::uint32_t flags);
void exportElementsAction(OrbitLibrary& library, UserInterface& ui, bool amsat);

} // namespace skorval
