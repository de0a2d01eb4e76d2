#pragma once
// Every persistent setting of zenolt, held in memory from start-up to exit: the
// location book, the five satellite blocks, the Multi Schedule values, the clock
// display and the program-wide display switches of the tracking window. Read
// once at start-up (absent values take their defaults) and all written back at
// normal exit. Window-free; owned by the user-interface thread.

#include "tracking/location_book.h"
#include "tracking/track_file.h"

#include <array>
#include <cstdint>
#include <string>

namespace platform {
class SettingsStore;
}

namespace zenolt {

// The registry subkey below the maker's key, and the main window's title.
inline constexpr const char* kZenoltSettingsTitle = "Zenolt for Windows";
inline constexpr const char* kZenoltWindowTitle = "Kelmorth Zenolt for Windows";

constexpr int kBlockCount = 5;
// Block 0 mirrors the open window; the user loads and saves blocks 1 to 4.
constexpr int kFirstUserBlock = 1;
using SatelliteBlock = std::array<std::string, tracking::kPlaceCount>; // empty = no satellite

// The switches that are the same for every tracking window of the program.
struct DisplaySwitches {
    bool groundTrack = false;
    bool sounds = false;
    bool nameLabels = true;
    bool footprint = true;
    bool alternateMap = false;
    std::uint32_t summaryFlags = tracking::kDefaultSummaryFlags;

    bool operator==(const DisplaySwitches&) const = default;
};

struct ZenoltSettings {
    // Six locations of the user's; the book's GPS entry stays unused.
    tracking::LocationBook locations;
    std::array<SatelliteBlock, kBlockCount> blocks;
    // Selects the list a new window starts from; 0 at every start.
    int currentBlock = 0;
    double multiSchElv = 0;
    double multiSchLength = 0;
    bool displayLocalTime = false;
    DisplaySwitches display;

    bool operator==(const ZenoltSettings&) const = default;
};

ZenoltSettings readZenoltSettings(const platform::SettingsStore& store);
void writeZenoltSettings(platform::SettingsStore& store, const ZenoltSettings& s);

// A stored block name as a window takes it: "NONE" (any case) and an empty text
// are an empty place, and a name longer than its 10-byte field is cut to 9.
std::string blockPlaceName(const std::string& stored);
// The text a place is stored as: "NONE" for an empty place.
std::string storedPlaceName(const std::string& name);

// Save Block n (1-4): block n takes block 0's names. False for another number.
bool saveBlock(ZenoltSettings& s, int block);

// The window's switches and names from the settings, and back.
void applySwitches(const DisplaySwitches& d, tracking::TrackData& data);
DisplaySwitches switchesOf(const tracking::TrackData& data, bool alternateMap);

} // namespace zenolt
