/*
 * Builds the simulator's Earth raster in two passes whose order matters, because modelTemperature
 * reads the surface types classifySurface writes. classifySurface takes the majority share from
 * the land grid for each 1/20 degree cell, turns land south of 60 S into ice, finds Greenland by
 * flood fill from a seed and ices its land more than 40 km from any other cell. modelTemperature
 * then averages land and ice shares per 1/2 degree cell, measures distance inland with a Dijkstra
 * search, and blends sea, land and ice models into a mean and a seasonal range.
 */
#include "earth_builder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <numbers>
#include <queue>
#include <vector>

namespace mapgen {

namespace {

using satviews::EarthRaster;
using satviews::Surface;

constexpr int kSurfaceColumns = 7200;
constexpr int kSurfaceRows = 3600;
constexpr int kTemperatureColumns = 720;
constexpr int kTemperatureRows = 360;
constexpr double kDegToRad = std::numbers::pi / 180.0;

// Annual mean surface temperature over land by latitude (every 10 degrees from
// the equator), kelvin: warmest under the subtropical deserts.
constexpr std::array<double, 10> kLandMean = {299.0, 299.5, 300.0, 294.0, 286.0,
                                              278.5, 271.0, 262.0, 254.0, 248.0};

// Linear interpolation between the 10-degree entries, e.g. 25 degrees gives x = 2.5 and 300.0 +
// 0.5 * (294.0 - 300.0) = 297.0; the clamp to 8.999 keeps i + 1 within the table, so latitudes
// past 80 read entry 9's side of the last interval.
double landZonalMean(double absLat) {
    const double x = std::clamp(absLat / 10.0, 0.0, 8.999);
    const int i = static_cast<int>(x);
    return kLandMean[i] + (x - i) * (kLandMean[i + 1] - kLandMean[i]);
}

// Distances in km from every cell of a grid (square cells of degPerCell, row 0
// starting at latitude north) to the nearest cell where isSea holds (Dijkstra over
// the eight neighbours, east-west steps shrinking with latitude).
std::vector<double> distanceToSea(int columns, int rows, double degPerCell, double north,
                                  const std::vector<bool>& isSea) {
    // 111.2 km per degree of latitude; the north-south step is the same in every row.
    const double cellKm = 111.2 * degPerCell;
    // 1e9 stays in any cell no sea cell can reach, for example every cell of a grid with no sea at
    // all.
    std::vector<double> dist(isSea.size(), 1e9);
    using Item = std::pair<double, std::size_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    for (std::size_t i = 0; i < isSea.size(); ++i) {
        if (isSea[i]) {
            dist[i] = 0.0;
            queue.push({0.0, i});
        }
    }
    while (!queue.empty()) {
        const auto [d, i] = queue.top();
        queue.pop();
        // A cell may sit in the queue several times; entries older than its best distance are
        // skipped.
        if (d > dist[i])
            continue;
        const int r = static_cast<int>(i / columns);
        const int c = static_cast<int>(i % columns);
        const double lat = north - (r + 0.5) * degPerCell;
        // The east-west step shrinks with the cosine of the cell-centre latitude, floored at 0.05
        // so polar rows still have a positive step.
        const double ew = cellKm * std::max(0.05, std::cos(lat * kDegToRad));
        for (int dr = -1; dr <= 1; ++dr) {
            for (int dc = -1; dc <= 1; ++dc) {
                if (!dr && !dc)
                    continue;
                const int nr = r + dr;
                if (nr < 0 || nr >= rows)
                    continue;
                // Columns wrap round the globe; rows do not wrap across the poles.
                const int nc = (c + dc + columns) % columns;
                const double step = std::hypot(dc * ew, dr * cellKm);
                const std::size_t n = static_cast<std::size_t>(nr) * columns + nc;
                if (d + step < dist[n]) {
                    dist[n] = d + step;
                    queue.push({dist[n], n});
                }
            }
        }
    }
    return dist;
}

// The cells of the land mass that holds a seed point (4-connected).
std::vector<bool> landMass(const EarthRaster& raster, int seedColumn, int seedRow) {
    const int columns = raster.surfaceColumns();
    const int rows = raster.surfaceRows();
    std::vector<bool> inside(static_cast<std::size_t>(columns) * rows, false);
    std::deque<std::pair<int, int>> queue{{seedColumn, seedRow}};
    while (!queue.empty()) {
        auto [c, r] = queue.front();
        queue.pop_front();
        if (r < 0 || r >= rows)
            continue;
        // Columns wrap as in distanceToSea; cells off the top or bottom row are dropped.
        c = (c + columns) % columns;
        const std::size_t i = static_cast<std::size_t>(r) * columns + c;
        // Stops at visited cells and at anything not Land, so the fill is limited to one
        // 4-connected land mass.
        if (inside[i] || raster.surfaceAt(c, r) != Surface::Land)
            continue;
        inside[i] = true;
        queue.push_back({c + 1, r});
        queue.push_back({c - 1, r});
        queue.push_back({c, r + 1});
        queue.push_back({c, r - 1});
    }
    return inside;
}

void classifySurface(EarthRaster& raster, const LandGrid& land) {
    // 0.05 degree cells, row 0 starting at 90 N and column 0 at 180 W.
    const double degPerCell = 360.0 / kSurfaceColumns;
    for (int r = 0; r < kSurfaceRows; ++r) {
        const double north = 90.0 - r * degPerCell;
        for (int c = 0; c < kSurfaceColumns; ++c) {
            const double west = -180.0 + c * degPerCell;
            const auto s = land.shares(north, north - degPerCell, west, west + degPerCell);
            Surface surface = Surface::Sea;
            // Ties go to land; a lake wins only when it strictly exceeds the ocean share, so a
            // lake-ocean tie becomes Sea.
            if (s.land >= s.lake && s.land >= s.ocean)
                surface = Surface::Land;
            else if (s.lake > s.ocean)
                surface = Surface::Lake;
            raster.setSurfaceAt(c, r, surface);
        }
    }
    // Land ice: all of Antarctica, and Greenland more than about 40 km from its
    // coast (its ice-free margin).
    for (int r = 0; r < kSurfaceRows; ++r) {
        const double lat = 90.0 - (r + 0.5) * degPerCell;
        // Uses the cell-centre latitude, so rows whose centre is at or south of 60 S are iced.
        if (lat > -60.0)
            continue;
        for (int c = 0; c < kSurfaceColumns; ++c) {
            if (raster.surfaceAt(c, r) == Surface::Land)
                raster.setSurfaceAt(c, r, Surface::Ice);
        }
    }
    // The seed at 40 W, 72 N is column 140 / 0.05 = 2800 and row 18 / 0.05 = 360.
    const int seedColumn = static_cast<int>((180.0 - 40.0) / degPerCell);
    const int seedRow = static_cast<int>((90.0 - 72.0) / degPerCell);
    const auto greenland = landMass(raster, seedColumn, seedRow);
    // Every cell outside Greenland's land mass counts as sea here, including other land and lakes.
    std::vector<bool> notGreenland(greenland.size());
    for (std::size_t i = 0; i < greenland.size(); ++i)
        notGreenland[i] = !greenland[i];
    // Distances only matter near Greenland; a window keeps the search small.
    const int c0 = static_cast<int>((180.0 - 75.0) / degPerCell);
    const int c1 = static_cast<int>((180.0 - 10.0) / degPerCell);
    const int r1 = static_cast<int>((90.0 - 58.0) / degPerCell);
    const int w = c1 - c0;
    std::vector<bool> windowSea(static_cast<std::size_t>(w) * r1);
    for (int r = 0; r < r1; ++r)
        for (int c = 0; c < w; ++c)
            windowSea[static_cast<std::size_t>(r) * w + c] =
                notGreenland[static_cast<std::size_t>(r) * kSurfaceColumns + c0 + c];
    const auto dist = distanceToSea(w, r1, degPerCell, 90.0, windowSea);
    // Cells outside Greenland are at distance 0, so only Greenland land more than 40 km inland
    // becomes ice.
    for (int r = 0; r < r1; ++r)
        for (int c = 0; c < w; ++c)
            if (dist[static_cast<std::size_t>(r) * w + c] > 40.0)
                raster.setSurfaceAt(c0 + c, r, Surface::Ice);
}

void modelTemperature(EarthRaster& raster) {
    // Share of land and ice in each temperature cell.
    const int per = kSurfaceColumns / kTemperatureColumns;
    std::vector<double> landShare(kTemperatureColumns * kTemperatureRows, 0.0);
    std::vector<double> iceShare(kTemperatureColumns * kTemperatureRows, 0.0);
    for (int r = 0; r < kTemperatureRows; ++r) {
        for (int c = 0; c < kTemperatureColumns; ++c) {
            int landCells = 0;
            int iceCells = 0;
            for (int y = 0; y < per; ++y) {
                for (int x = 0; x < per; ++x) {
                    const Surface s = raster.surfaceAt(c * per + x, r * per + y);
                    // Lakes count towards the land share, not the water share.
                    landCells += (s == Surface::Land || s == Surface::Lake) ? 1 : 0;
                    iceCells += s == Surface::Ice ? 1 : 0;
                }
            }
            const std::size_t i = static_cast<std::size_t>(r) * kTemperatureColumns + c;
            landShare[i] = static_cast<double>(landCells) / (per * per);
            iceShare[i] = static_cast<double>(iceCells) / (per * per);
        }
    }
    std::vector<bool> sea(landShare.size());
    for (std::size_t i = 0; i < sea.size(); ++i)
        sea[i] = landShare[i] + iceShare[i] < 0.5;
    const auto inland =
        distanceToSea(kTemperatureColumns, kTemperatureRows, 180.0 / kTemperatureRows, 90.0, sea);

    for (int r = 0; r < kTemperatureRows; ++r) {
        const double lat = 90.0 - (r + 0.5) * 180.0 / kTemperatureRows;
        const double a = std::abs(lat);
        const double hemisphere = lat >= 0.0 ? 1.0 : -1.0;
        const double s = std::sin(lat * kDegToRad);
        const double c = std::cos(lat * kDegToRad);
        // Sea: warm pool at the equator, near freezing at the poles, with the sea
        // ice of high latitudes much colder and more seasonal.
        double seaMean = 271.2 + 29.5 * c * c;
        // The sea's seasonal range peaks at 45 degrees (5.0 K); beyond 60 degrees the mean falls
        // 0.7 K and the range grows 0.6 K per degree, e.g. at 70 degrees the mean is 271.2 + 29.5
        // * 0.117 - 7.0, about 267.6 K.
        double seaRange = 0.8 + 4.2 * std::pow(std::sin(2.0 * lat * kDegToRad), 2);
        if (a > 60.0) {
            seaMean -= (a - 60.0) * 0.7;
            seaRange += (a - 60.0) * 0.6;
        }
        for (int col = 0; col < kTemperatureColumns; ++col) {
            const std::size_t i = static_cast<std::size_t>(r) * kTemperatureColumns + col;
            const double d = inland[i];
            // continental grows from 0 towards 1 inland on a 400 km scale while maritime decays
            // from 1 on a 300 km scale, so land cells near the sea take nearly the sea's mean.
            const double continental = 1.0 - std::exp(-d / 400.0);
            const double maritime = std::exp(-d / 300.0);
            double landMean = landZonalMean(a) - 8.0 * continental * s * s;
            landMean = maritime * seaMean + (1.0 - maritime) * landMean;
            const double landRange = 1.5 + 28.0 * s * s * (0.2 + 0.8 * continental);
            const double iceMean =
                (lat < 0.0 ? 258.0 : 255.0) - 40.0 * (1.0 - std::exp(-d / 600.0));
            const double iceRange = 12.0;
            // Clamped at zero in case land and ice shares add up to more than one.
            const double water = std::max(0.0, 1.0 - landShare[i] - iceShare[i]);
            const double mean = water * seaMean + landShare[i] * landMean + iceShare[i] * iceMean;
            const double range =
                water * seaRange + landShare[i] * landRange + iceShare[i] * iceRange;
            // The range is stored with the hemisphere's sign, negative south of the equator.
            raster.setTemperatureAt(col, r, mean, hemisphere * range);
        }
    }
}

} // namespace

EarthRaster buildEarthRaster(const LandGrid& land) {
    EarthRaster raster(kSurfaceColumns, kSurfaceRows, kTemperatureColumns, kTemperatureRows);
    classifySurface(raster, land);
    modelTemperature(raster);
    return raster;
}

} // namespace mapgen
