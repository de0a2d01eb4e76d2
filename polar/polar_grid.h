#pragma once
// Geographic coordinates on NOAA and Meteor pictures. The picture's own element
// set is propagated to the time of its first line; the sub-satellite point there
// and one second later give a local frame along the ground track. A ground point
// is placed in that frame by its cross-track angle (seen from the centre of the
// Earth) and its along-track angle, corrected for the Earth's turn while the
// satellite flies to it; the cross-track angle becomes the radiometer's scan
// angle and so a column, the along-track angle a line (two lines a second).
//
// Also the 5-degree grid table, the reading of the outline map MAPDATA.MAP, the
// labels and the distance and bearing readout.
//
// Plain arithmetic owned by one thread (the user-interface thread, or the one
// thread of a batch tool).

#include "polar_picture.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace polar {

struct GridVector {
    double x = 0, y = 0, z = 0;
};

// The scan of one satellite type: the scan's half-angle, the centre pixel of a
// scan line and where projection columns sit in the stored picture.
struct ScanGeometry {
    double halfAngleDeg;
    int centre;         // Wh
    int descendingLeft; // picture x of projection x 0, descending
    int ascendingRight; // picture x of projection x 0, ascending (counted down)
    int drawFirstDescending, drawLastDescending;
    int drawFirstAscending, drawLastAscending;
};
// Null for a type that is not gridded (Okean).
const ScanGeometry* scanGeometryOf(int satelliteType);

struct GridFrame {
    double K = 0;          // pixels per radian of scan angle
    double orbitRatio = 1; // satellite distance over the Earth's radius
    double Tn = 0;         // seconds per revolution of the argument of latitude
    double R = 0;          // radians of Earth turn per radian along the track
    GridVector P0;         // sub-satellite point of the first line, km
    GridVector N;          // unit, from P0 towards the Earth's centre
    GridVector Cx;         // unit, across the track
    GridVector A;          // unit, along the track, N x Cx
    int centre = 0;        // Wh of the satellite type
    bool calculated = false;
};

// A projected point: projection column and line.
struct GridPoint {
    int x = 0;
    int line = 0;
};

inline constexpr int kGridRows = 35;    // latitudes -85 .. 85
inline constexpr int kGridColumns = 73; // west longitudes -180 .. 180

struct GridTable {
    std::array<GridPoint, kGridRows * kGridColumns> points{};
    GridPoint at(int row, int column) const { return points[row * kGridColumns + column]; }
};

struct GridCalculation {
    GridFrame frame;
    GridTable table;
    // Empty on success; else why no grid can be had, for the user.
    QString refusal;
    // Days between the element set's epoch and the picture (positive: the set
    // is younger than the picture).
    double epochDistanceDays = 0;
    bool ok() const { return refusal.isEmpty(); }
};

// A set a few days from its pass puts the grid within a few kilometres; the
// error grows along the track with the distance, some kilometres a day for a
// low orbit, so a set weeks or years away still grids, more roughly. This says
// for the status bar how far the set was and what follows from it.
QString epochDistanceText(double epochDistanceDays);

// Why the picture cannot be gridded, or empty when it can (without computing).
QString gridRefusal(const PolarPicture& picture);

// The frame and the 5-degree table from the picture's elements and first-line
// time. progress receives rows done out of 35.
GridCalculation calculateGrid(const PolarPicture& picture, const PolarProgress& progress = {});

// Latitude, west longitude (degrees, geodetic) to projection x and line, with the
// grid offsets added. Empty when the point cannot be placed (never a NaN).
std::optional<GridPoint> projectPoint(const GridFrame& frame, double latitudeDeg,
                                      double westLongitudeDeg, int gridX = 0, int gridY = 0);

struct GroundPoint {
    double latitudeDeg = 0;
    double westLongitudeDeg = 0; // in (-180, 180]
};

// Projection x and line back to the ground; empty for a point whose scan misses
// the Earth's disc.
std::optional<GroundPoint> unprojectPoint(const GridFrame& frame, double x, double line,
                                          int gridX = 0, int gridY = 0);

// The table entry with the grid offsets added.
GridPoint gridLookup(const GridTable& table, int row, int column, int gridX = 0, int gridY = 0);

// Projection to picture coordinates and back. half is 0 or 1040 for the NOAA
// channel half the point is put in (0 for Meteor).
struct PictureXY {
    int x = 0;
    int row = 0;
};
PictureXY toPicture(const ScanGeometry& scan, bool ascending, int half, GridPoint p);
GridPoint fromPicture(const ScanGeometry& scan, bool ascending, int pictureX, int row);
// The columns a grid is drawn in, within one half.
std::pair<int, int> drawRange(const ScanGeometry& scan, bool ascending);

// Great-circle distance (km) and bearing (degrees clockwise from north, 0..360)
// from one point to another.
struct DistanceBearing {
    double distanceKm = 0;
    double bearingDeg = 0;
};
DistanceBearing distanceAndBearing(GroundPoint from, GroundPoint to);

// "52°N", "3°W", "0° ", "180°": absolute value, degree sign and hemisphere.
QString latitudeLabel(int latitudeDeg);
QString longitudeLabel(int westLongitudeDeg);
// "52.2°N  3.1°W" for the position readouts.
QString positionText(GroundPoint p);

// --- outlines --------------------------------------------------------------------

// One line of the outline map as drawn at a detail level: latitude and west
// longitude of each kept point, in order.
struct OutlineLine {
    int type = 0;
    std::vector<GroundPoint> points;
};

// Decodes MAPDATA.MAP: little-endian 16-bit values, a line type, then points of
// latitude and east longitude in minutes of arc and a code (below 10 the point's
// detail level, else the end of the line and the next line's type). Coast lines
// (types 1000-1999 and 5000-5999) are always kept, others only with boundaries;
// a point is kept when its level is at least 4 - detailLevel, and the first and
// last point of a line always. A truncated tail is ignored.
std::vector<OutlineLine> readOutlines(const QByteArray& map, int detailLevel, bool boundaries);

// Drawing lines of the grid and outlines in picture coordinates: each polyline
// is a run of points; consecutive points further apart than 2999 in x or row are
// broken into separate runs.
using PictureRun = std::vector<PictureXY>;

struct OverlayRequest {
    const ScanGeometry* scan = nullptr;
    bool ascending = false;
    int half = 0; // 0 or 1040
    int gridX = 0;
    int gridY = 0;
};

// The 5-degree parallels and meridians from the table.
std::vector<PictureRun> gridRuns(const GridTable& table, const OverlayRequest& request);
// Parallels and meridians every degree, projected point by point.
std::vector<PictureRun> oneDegreeRuns(const GridFrame& frame, const OverlayRequest& request);
// The outlines; segments with neither end on the picture are left out.
std::vector<PictureRun> outlineRuns(const GridFrame& frame, const std::vector<OutlineLine>& lines,
                                    const OverlayRequest& request);

// Where a label goes: the picture point of its line's crossing with the drawing
// range's right edge (parallels) or the picture's bottom (meridians).
struct GridLabel {
    PictureXY at;
    QString text;
    bool parallel = true;
};
std::vector<GridLabel> gridLabels(const GridTable& table, const OverlayRequest& request,
                                  int pictureRows);

} // namespace polar
