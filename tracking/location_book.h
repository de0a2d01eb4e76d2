#pragma once
// The observer's positions: the book of named locations the host keeps (six of
// the user's and one the GPS fills), the place list LOCLIST.TXT to choose from,
// and the position of a click on a tracking window's map. Latitudes are degrees
// north, longitudes degrees west, as the orbit library counts them. Window-free.

#include <array>
#include <optional>
#include <string>
#include <vector>

class QString;

namespace tracking {

constexpr int kLocationCount = 7;
constexpr int kUserLocationCount = 6;
constexpr int kGpsLocation = 6;
constexpr std::size_t kMaxBookNameLength = 12;
constexpr std::size_t kMaxTypedNameLength = 78;

struct Location {
    std::string name;
    double latitudeDeg = 0.0;
    double westLongitudeDeg = 0.0;
    bool operator==(const Location&) const = default;
};

struct LocationBook {
    std::array<Location, kLocationCount> entries;
    int current = 0;
    // The user has confirmed a location at least once.
    bool locationSet = false;

    const Location& currentLocation() const;
    bool operator==(const LocationBook&) const = default;
};

bool latitudeInRange(double latitudeDeg);
// The book with entry 6 replaced by "GPS" at the received position and made the
// current location.
LocationBook withGpsPosition(LocationBook book, double latitudeDeg, double westLongitudeDeg);
bool longitudeInRange(double westLongitudeDeg);

// --- LOCLIST.TXT --------------------------------------------------------

struct Place {
    std::string area; // "UK", "USC", "Eur" or another code
    std::string name; // with spaces where the file has "_"
    double latitudeDeg = 0.0;
    double westLongitudeDeg = 0.0;
};

// The areas the Set User Location dialog offers, in order: the text shown and
// the code matched against the file.
struct PlaceArea {
    const char* label;
    const char* code;
};
constexpr std::array<PlaceArea, 4> kPlaceAreas{
    {{"All Areas", "ALL"}, {"UK", "UK"}, {"USA / Canada", "USC"}, {"Europe", "Eur"}}};
constexpr std::size_t kMaxPlaces = 200;
// Only this much of each line is read.
constexpr std::size_t kMaxPlaceLineLength = 78;

// One line "AREA NAME LATITUDE LONGITUDE"; nothing for a line that does not hold
// the four fields or whose position is off the Earth.
std::optional<Place> parsePlaceLine(const std::string& line);
// The places of an area ("ALL" for every one), at most 200; bad lines are
// skipped and a missing file gives none.
std::vector<Place> readPlaceList(const QString& path, const std::string& areaCode);

// --- Map clicks ---------------------------------------------------------

struct MapPosition {
    double latitudeDeg = 0.0;
    double westLongitudeDeg = 0.0;
};

// The pixel of the 634 × 360 world map under a point of the window's drawing
// area (scroll position already added), which is as wide and high as given: the
// picture is centred across a wider area and down a higher one, as the orbit
// library draws it. Nothing when the point is off the map.
struct MapPixel {
    int x = 0;
    int y = 0;
};
std::optional<MapPixel> mapPixelAt(int x, int y, int areaWidth, int areaHeight);
// Latitude and west longitude of a map pixel, to 0.1 degree.
MapPosition mapPosition(MapPixel pixel, bool alternateMap);

} // namespace tracking
