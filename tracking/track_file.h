#pragma once
// The contents of a tracking window's document and its .trk file: up to six
// satellites by name, the display switches, the summary rows and the settings of
// the automatic polar reception that each place carries (kept here, interpreted by
// the polar schedule). Also the line a tracking view writes into a window
// configuration. Window-free; owned by whichever thread holds the value.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tracking {

constexpr int kPlaceCount = 6;
// A satellite name fills 10 bytes with its terminator; a level name 40.
constexpr std::size_t kNameField = 10;
constexpr std::size_t kLevelNameField = 40;
constexpr std::size_t kMaxNameLength = kNameField - 1;
constexpr std::size_t kMaxLevelNameLength = kLevelNameField - 1;

// Summary rows of the window below the map (latitude and longitude, next pass
// elevation, time until rise or set, time of rise or set) and the configurable
// summary itself.
constexpr std::uint32_t kSummaryLatLong = 0x0100;
constexpr std::uint32_t kSummaryMaxElevation = 0x0200;
constexpr std::uint32_t kSummaryUntilRise = 0x0400;
constexpr std::uint32_t kSummaryTimeOfRise = 0x0800;
constexpr std::uint32_t kSummaryConfigurable = 0x1000;
constexpr std::uint32_t kSummaryMask = 0x1F00;
constexpr std::uint32_t kDefaultSummaryFlags = 0x1F00;

// File sizes at which the later, optional items of the file end.
constexpr std::size_t kTrackFileBaseSize = 240;  // names, reception values, switches, elevations
constexpr std::size_t kTrackFileMarkerEnd = 244; // the extension marker
constexpr std::size_t kTrackFileLevelsEnd = 484; // the six level names
constexpr std::size_t kTrackFileSize = 488;      // the summary flags

// What the automatic reception needs of one place. The values are stored as the
// polar schedule left them; only their defaults and moves are this file's.
struct PlaceReception {
    std::int32_t enabled = 0;
    std::int32_t channel = 5;
    std::int32_t priority = 0;
    std::int32_t satelliteType = 3; // NOAA
    std::int32_t syncMode = 1;
    std::int32_t syncVariant = 0;
    std::string levelName;

    bool operator==(const PlaceReception&) const = default;
};

struct TrackData {
    std::array<std::string, kPlaceCount> names; // empty = no satellite
    std::array<PlaceReception, kPlaceCount> reception;
    bool groundTrack = false;
    bool sounds = false;
    bool nameLabels = true;
    bool footprint = true;
    double minMaxElevationDeg = 10.0;
    double startStopElevationDeg = 0.0;
    bool startStopAtElevation = false;
    std::uint32_t extensionMarker = 1;
    std::uint32_t summaryFlags = kDefaultSummaryFlags;

    bool operator==(const TrackData&) const = default;

    // A new document: place k has priority k and the default NOAA level name.
    static TrackData defaults(const std::string& noaaLevelName);

    int satelliteCount() const;
    // The first empty place, or -1 when all six are taken.
    int firstFreePlace() const;
    // The last taken place, or -1 when none is.
    int lastOccupiedPlace() const;

    // Puts a satellite into place with the reception defaults of a newly added
    // one (its priority is the number of satellites it makes).
    void addSatellite(int place, const std::string& name, const std::string& noaaLevelName);
    // Takes the satellite out of place i: the names, level names and reception
    // values of the taken places after it move down one place, while each
    // priority stays with its place; the last taken place is then emptied
    // (enabled 0, channel 5, its other values kept).
    void removeSatellite(int place);
    void clearSatellites();
};

// Reads a .trk file. A file that ends after the elevations (an older version)
// gets marker 0 and all summary rows; one that ends after the level names gets
// all summary rows; bytes after the summary flags are ignored. Names are taken up
// to their first NUL and at most 9 characters, never beyond their field. A file
// too short to hold the elevations gives nothing, with the reason in error.
std::optional<TrackData> readTrackFile(std::span<const std::uint8_t> bytes,
                                       const std::string& noaaLevelName, std::string* error);
std::vector<std::uint8_t> writeTrackFile(const TrackData& data);

// The display flags handed to the orbit library for this document.
std::uint32_t displayFlags(const TrackData& data, bool alternateMap, bool localTime, bool minimised,
                           bool printing);

// --- A tracking view's line in a window configuration --------------------

struct ViewSettings {
    int left = 0, top = 0, right = 0, bottom = 0; // the frame's normal position
    int scrollX = 0, scrollY = 0;
    bool designated = false; // the view the automatic reception asks
    bool startStopAtElevation = false;
    double minMaxElevationDeg = 10.0;
    double startStopElevationDeg = 0.0;
    // Names found in the database; absent when the line carried none.
    std::optional<std::array<std::string, kPlaceCount>> satellites;
    int showState = 1;
};

// The values line, newline-terminated: positions, flags, elevations, then each
// name with a "+" and "+ showState".
std::string formatViewSettings(const ViewSettings& s);
// Reads that line back; a position below -50 is kept for the caller to ignore.
// Names are cut to 9 characters and only the first six are taken.
std::optional<ViewSettings> parseViewSettings(const std::string& line);

} // namespace tracking
