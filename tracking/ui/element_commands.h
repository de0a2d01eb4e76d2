#pragma once
// The element database commands of the "&Update" menu, shared by every program
// that hosts tracking windows: updates from files or the internet, manual edits,
// adding, deleting and exporting satellites, all carried out by the orbit
// library's own dialogs. After a successful update the tracking windows rebuild
// their maps; after a deletion they drop the satellites that are gone.
//
// Used on the user-interface thread only.

#include <cstdint>

class QMenu;

namespace platform {
class MdiFrame;
struct CommandState;
} // namespace platform

namespace tracking {

// The update flags the orbit library takes for an update command (0x01 manual,
// 0x04 AMSAT, 0x08 two-line, 0x10 via the internet, 0x02 the whole database),
// 0 for any other command.
std::uint32_t elementUpdateFlags(int command);

// Adds the element items of the "&Update" menu, from "&Auto (from File)" to
// "&Export Elements", with their texts and status tips.
void addElementMenuItems(platform::MdiFrame& frame, QMenu* update);

// Carries out an element command; false for any other command.
bool elementCommand(int id);
// The element commands wait while the tracking clock runs fast or in slip mode.
bool elementCommandState(platform::CommandState& state);

} // namespace tracking
