/*
 * Maps a polar picture between its stored rows and columns and the zoomed, scrolled, centred
 * window, with column and row scales kept per satellite type and zoom step as num/den fractions.
 * setSatelliteType, setShownRows and setZoom hold the type, the shown row range and the zoom
 * within range; every conversion reads them through columnScale and rowScale, and column
 * conversions count from sourceFirstColumn, the shown NOAA half above zoom 0. Also builds identity
 * colour tables and resamples rows with four-sample cubic convolution.
 */
#include "polar_view_geometry.h"

#include <algorithm>
#include <cmath>

namespace polar {

namespace {

// Rounds toward negative infinity so points left of or above the picture stay negative:
// floorDiv(-3, 4) is -1, where plain division gives 0.
long long floorDiv(long long a, long long b) {
    long long q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

// geometryOf turns an unknown code into NOAA, so m_type is always 3, 4 or 5.
PolarViewGeometry::PolarViewGeometry(int satelliteType) : m_type(geometryOf(satelliteType).type) {}

void PolarViewGeometry::setSatelliteType(int type) {
    m_type = geometryOf(type).type;
    // Reapplying the shown rows clamps them to the new type's height, for example a range within
    // Okean's 4800 rows cut down to NOAA's 2400; a count of 0 stays 0.
    setShownRows(m_firstRow, m_rowCount);
}

void PolarViewGeometry::setShownRows(int firstRow, int count) {
    const int height = pictureHeight();
    m_firstRow = std::clamp(firstRow, 0, height - 1);
    // Example: height 2400, firstRow 2300, count 500 gives a count of 100; a count of 0 or less
    // means the whole space.
    m_rowCount = count <= 0 ? 0 : std::min(count, height - m_firstRow);
}

void PolarViewGeometry::setZoom(int zoom) {
    m_zoom = std::clamp(zoom, 0, kPolarZoomSteps - 1);
}

// Columns: NOAA shows the whole 2080-pixel line at a quarter, then one 1040-pixel
// half at a half, 1, 2 and 4; Meteor's 2400-pixel lines are squeezed to a
// quarter twice, then a half, 1 and 2; Okean's 1200-pixel lines run from a half.
PolarViewGeometry::Scale PolarViewGeometry::columnScale(int zoom) const {
    static constexpr Scale kNoaaScales[kPolarZoomSteps] = {{1, 4}, {1, 2}, {1, 1}, {2, 1}, {4, 1}};
    static constexpr Scale kMeteorScales[kPolarZoomSteps] = {
        {1, 4}, {1, 4}, {1, 2}, {1, 1}, {2, 1}};
    static constexpr Scale kOkeanScales[kPolarZoomSteps] = {{1, 2}, {1, 2}, {1, 1}, {2, 1}, {4, 1}};
    // The zoom argument can come from callers other than setZoom, so it is clamped again.
    const int z = std::clamp(zoom, 0, kPolarZoomSteps - 1);
    switch (m_type) {
    case kMeteor:
        return kMeteorScales[z];
    case kOkean:
        return kOkeanScales[z];
    default:
        return kNoaaScales[z];
    }
}

// Rows: a quarter, a half, 1, 2 and 4; Okean's 4800 rows start at an eighth.
PolarViewGeometry::Scale PolarViewGeometry::rowScale(int zoom) const {
    static constexpr Scale kRows[kPolarZoomSteps] = {{1, 4}, {1, 2}, {1, 1}, {2, 1}, {4, 1}};
    const int z = std::clamp(zoom, 0, kPolarZoomSteps - 1);
    // Okean's 4800 rows at an eighth give 600, the same as NOAA's 2400 at a quarter.
    if (m_type == kOkean && z == 0)
        return {1, 8};
    return kRows[z];
}

int PolarViewGeometry::zoomedWidth(int zoom) const {
    const Scale s = columnScale(zoom);
    // NOAA at zoom 0 shows 2080 / 4 = 520 columns; at zoom 2 it shows one half, 1040; Meteor at
    // zoom 0 gives 2400 / 4 = 600.
    const int columns = (m_type == kNoaa && zoom > 0) ? kNoaaHalfWidth : pictureWidth();
    return columns * s.num / s.den;
}

int PolarViewGeometry::zoomedHeight(int zoom) const {
    const Scale s = rowScale(zoom);
    // Held to at least 1, so 3 rows at a quarter give 1 rather than 0.
    return std::max(1, shownRowCount() * s.num / s.den);
}

int PolarViewGeometry::zoomColumn(int column) const {
    const Scale s = columnScale(m_zoom);
    // Example: NOAA at zoom 4 puts source column 10 at zoomed x 40.
    return static_cast<int>(floorDiv(static_cast<long long>(column) * s.num, s.den));
}

int PolarViewGeometry::zoomRow(int row) const {
    const Scale s = rowScale(m_zoom);
    return static_cast<int>(floorDiv(static_cast<long long>(row - firstShownRow()) * s.num, s.den));
}

int PolarViewGeometry::columnAt(int zoomedX) const {
    const Scale s = columnScale(m_zoom);
    // The inverse of zoomColumn, rounding down: at a quarter zoomed x 5 is column 20, at 4 it is
    // column 1.
    return static_cast<int>(floorDiv(static_cast<long long>(zoomedX) * s.den, s.num));
}

int PolarViewGeometry::rowAt(int zoomedY) const {
    const Scale s = rowScale(m_zoom);
    return firstShownRow() +
           static_cast<int>(floorDiv(static_cast<long long>(zoomedY) * s.den, s.num));
}

int PolarViewGeometry::heldHeight(int lineCount, int minHeight) const {
    const Scale s = rowScale(m_zoom);
    // Scales the line count held rather than the shown row range, unlike zoomedHeight.
    return std::max(minHeight, static_cast<int>(static_cast<long long>(lineCount) * s.num / s.den));
}

int PolarViewGeometry::leftMargin(int windowWidth) const {
    // Example: a window 800 wide and a picture 520 wide give a margin of 140; a picture wider than
    // the window gives 0.
    return std::max(0, (windowWidth - zoomedWidth()) / 2);
}

int PolarViewGeometry::topMargin(int windowHeight) const {
    return std::max(0, (windowHeight - zoomedHeight()) / 2);
}

PicturePoint PolarViewGeometry::windowToPicture(int wx, int wy, int scrollX, int scrollY,
                                                int windowWidth, int windowHeight) const {
    // The position within the zoomed picture: window point plus scroll, minus the centring margin.
    const int zx = wx + scrollX - leftMargin(windowWidth);
    const int zy = wy + scrollY - topMargin(windowHeight);
    const int column = columnAt(zx);
    // A point left of the picture stays negative even when a half is shown.
    const int x = column < 0 ? column : sourceFirstColumn() + column;
    return {x, rowAt(zy)};
}

bool PolarViewGeometry::contains(PicturePoint p) const {
    // Checks against the shown half and the shown row range, not the whole stored picture.
    return p.x >= sourceFirstColumn() && p.x < sourceFirstColumn() + sourceColumns() && p.y >= 0 &&
           p.y >= firstShownRow() && p.y < firstShownRow() + shownRowCount();
}

BandTables BandTables::identity() {
    BandTables t;
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        t.red[static_cast<std::size_t>(i)] = v;
        t.green[static_cast<std::size_t>(i)] = v;
        t.blue[static_cast<std::size_t>(i)] = v;
    }
    return t;
}

std::array<double, 4> cubicWeights(double t) {
    const double t2 = t * t;
    const double t3 = t2 * t;
    // At t = 0 the weights are 0, 1, 0, 0; at t = 0.5 they are -0.125, 0.625, 0.625, -0.125, which
    // sum to 1.
    return {-t * (1 - t) * (1 - t), 1 - 2 * t2 + t3, t + t2 - t3, -t2 * (1 - t)};
}

std::uint8_t cubicSample(const std::array<int, 4>& samples, double t) {
    const std::array<double, 4> w = cubicWeights(t);
    // Starting at 0.5 and truncating rounds positive sums to nearest; negative sums truncate
    // toward zero and then clamp to 0.
    double sum = 0.5;
    for (std::size_t i = 0; i < 4; ++i)
        sum += w[i] * samples[i];
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::trunc(sum)), 0, 255));
}

void cubicResampleRow(std::span<const std::uint8_t> source, double x0, double step,
                      std::span<std::uint8_t> out) {
    const auto size = static_cast<long long>(source.size());
    for (std::size_t j = 0; j < out.size(); ++j) {
        const double x = x0 + static_cast<double>(j) * step;
        const auto n = static_cast<long long>(std::floor(x));
        // An empty source gives all zeros.
        if (size == 0) {
            out[j] = 0;
            continue;
        }
        // The cubic needs samples n - 1 through n + 2, so only 1 <= n <= size - 3 is interpolated;
        // for a 1040-sample row that is n from 1 to 1037, and other positions take the sample at n
        // clamped into the row.
        if (n <= 0 || n >= size - 2) {
            out[j] = source[static_cast<std::size_t>(std::clamp(n, 0LL, size - 1))];
            continue;
        }
        const auto at = [&](long long i) { return int(source[static_cast<std::size_t>(i)]); };
        out[j] = cubicSample({at(n - 1), at(n), at(n + 1), at(n + 2)}, x - static_cast<double>(n));
    }
}

} // namespace polar
