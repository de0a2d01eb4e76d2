#pragma once
// The geometry and texts of a tracking window, without drawing them: the map
// projection, lines that wrap round the map's edges, footprint circles, the
// summary table below the map, the window heights and the rise and set beeps.
// The painter (track_renderer) turns these into pixels.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace skorval {

// The picture: a 634 × 484 map image whose rows 0..359 are a plate carrée world
// and whose rows 360..483 hold the summary.
constexpr int kMapWidth = 634;
constexpr int kMapHeight = 484;
constexpr int kWorldHeight = 360;
// Column of longitude 0 on the alternate map, which puts the Pacific in the middle.
constexpr int kAlternateZeroColumn = 47;
// Lines longer than half the map cross its left and right edges.
constexpr int kWrapWidth = 317;
constexpr int kRightEdgeColumn = 633;

struct MapPoint {
    int x = 0;
    int y = 0;
    bool operator==(const MapPoint&) const = default;
};

struct MapSegment {
    MapPoint from;
    MapPoint to;
    bool operator==(const MapSegment&) const = default;
};

// The pixel of a west longitude and a latitude in degrees. Latitudes far off the
// Earth (the "unknown" -1000) land below the picture.
MapPoint mapPoint(double westLongitudeDeg, double latitudeDeg, bool alternate);
// The same in radians, as the footprint computes it.
MapPoint mapPointRad(double westLongitudeRad, double latitudeRad, bool alternate);

// A line from a to b as one segment, or as two that leave the map at one edge and
// come back at the other at the same height.
std::vector<MapSegment> wrappedLine(MapPoint a, MapPoint b);

// The two strokes of the user-location cross, with their end pixels included.
std::array<MapSegment, 2> locationMark(MapPoint at);

// The circle on the Earth from which a body at Earth-fixed (x, y, z) km is above
// the horizon, as 37 map points 10° apart (the first and last coincide). For the
// Sun it is the boundary of day and night.
std::array<MapPoint, 37> footprintPoints(double xKm, double yKm, double zKm, bool alternate);

// Height of the drawn picture for the display flags.
int trackWindowHeight(std::uint32_t displayFlags);

// --- Summary table -------------------------------------------------------

enum class TextStyle {
    Label, // black, normal font
    Value, // black, normal font
    Bold,  // black, bold font
    Name,  // dark red, normal font
};

struct TextBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::string text; // Latin-1; the degree sign is character 176
    TextStyle style = TextStyle::Value;
};

constexpr int kSummaryColumns = 6;
constexpr int kFirstColumnLeft = 40;
constexpr int kColumnWidth = 72;
constexpr int kRowHeight = 15;
constexpr int kNameRow = 360;
constexpr int kFirstValueRow = 375;

// The row labels in the left column.
std::vector<TextBox> summaryLabels(std::uint32_t displayFlags);

// What one column shows of its body at the drawing's time.
struct ColumnValues {
    std::string name;
    double latitudeDeg = 0.0;
    double westLongitudeDeg = 0.0;
    double azimuthDeg = 0.0;
    double elevationDeg = 0.0;
    double maxElevationDeg = 0.0;  // of the current or next pass
    double nextEventDayNumber = 0; // next rise or set
    double dayNumber = 0;          // the drawing's time
};

// The texts of column i (0..5).
std::vector<TextBox> summaryColumn(int column, const ColumnValues& values,
                                   std::uint32_t displayFlags, bool slip);

// The single texts, as the summary shows them.
std::string latitudeText(double latitudeDeg);
std::string longitudeText(double westLongitudeDeg);
std::string angleText(double degrees); // azimuth and elevation
std::string maxElevationText(double degrees);
// The countdown to the next rise or set and its clock time (local time when
// asked, else UTC); both " Unknown " when the event is more than 4 days off,
// already past, or the clock slips.
struct EventTexts {
    std::string countdown;
    std::string clock;
};
EventTexts eventTexts(double nextEventDayNumber, double dayNumber, bool slip, bool localTime);

// The date and time printed on a tracking window, "hh:mm:ss\ndd/mm/yyyy".
std::string printedDateText(std::int64_t time, bool localTime);

// --- Beeps ---------------------------------------------------------------

// Seen and up state of one column of one window. The first drawing only learns;
// afterwards a rise gives two beeps and a set one.
struct BeepState {
    bool seen = false;
    bool visible = false;
};
int beepsFor(BeepState& state, double elevationDeg);

} // namespace skorval
