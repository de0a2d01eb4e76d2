#pragma once
// Where a polar picture sits in its window: five zoom steps with their own size
// tables per satellite type, the NOAA channel half shown above zoom 0, and the
// mapping between window and picture points. Also the two-channel colour
// composite and the cubic interpolation used when the picture is enlarged.
//
// Owned by its view on the user-interface thread; plain arithmetic, no window.

#include "polar_types.h"

#include <array>
#include <cstdint>
#include <span>

namespace polar {

inline constexpr int kPolarZoomSteps = 5;

// A window point's picture point; rows count from the top of the picture, columns
// across the whole stored line.
struct PicturePoint {
    int x = 0;
    int y = 0;
    bool operator==(const PicturePoint&) const = default;
};

class PolarViewGeometry {
public:
    explicit PolarViewGeometry(int satelliteType = kNoaa);

    int satelliteType() const { return m_type; }
    void setSatelliteType(int type);
    int pictureWidth() const { return geometryOf(m_type).lineWidth; }
    int pictureHeight() const { return geometryOf(m_type).height; }

    int zoom() const { return m_zoom; }
    // Clamped to 0..4.
    void setZoom(int zoom);

    // NOAA above zoom 0 shows one 1040-column half: 0 (left) or 1040 (right).
    int shownHalf() const { return m_half; }
    void setShownHalf(int firstColumn) {
        m_half = firstColumn >= kNoaaHalfWidth ? kNoaaHalfWidth : 0;
    }
    void swapHalf() { setShownHalf(m_half == 0 ? kNoaaHalfWidth : 0); }
    // Shows one half rather than the whole line.
    bool showsHalf() const { return m_type == kNoaa && m_zoom > 0; }

    // The rows shown: a received picture shows its own lines (an ascending
    // pass's lie at the bottom of the picture space), not the empty rows of the
    // space around them. A count of 0 shows the whole space, as a reception
    // window does while lines keep arriving.
    void setShownRows(int firstRow, int count);
    int firstShownRow() const { return m_rowCount > 0 ? m_firstRow : 0; }
    int shownRowCount() const { return m_rowCount > 0 ? m_rowCount : pictureHeight(); }

    // The scroll area at the current zoom (the rows shown).
    int zoomedWidth() const { return zoomedWidth(m_zoom); }
    int zoomedHeight() const { return zoomedHeight(m_zoom); }
    int zoomedWidth(int zoom) const;
    int zoomedHeight(int zoom) const;

    // The stored columns drawn: the whole line, or the shown half.
    int sourceFirstColumn() const { return showsHalf() ? m_half : 0; }
    int sourceColumns() const { return showsHalf() ? kNoaaHalfWidth : pictureWidth(); }

    // The zoomed position of a source column (counted from sourceFirstColumn) and
    // of a picture row (counted from the top of the picture space, so that the
    // first row shown is at 0); their left or top edge.
    int zoomColumn(int column) const;
    int zoomRow(int row) const;
    // The source column and picture row under a zoomed position (rounding down).
    int columnAt(int zoomedX) const;
    int rowAt(int zoomedY) const;

    // The height the frame wants for the rows held: line count scaled as the rows
    // are, at least minHeight.
    int heldHeight(int lineCount, int minHeight) const;

    // The margins that centre the zoomed picture in a larger window.
    int leftMargin(int windowWidth) const;
    int topMargin(int windowHeight) const;

    // The picture point under a window point with the scroll position; points
    // left of or above the picture give negative coordinates.
    PicturePoint windowToPicture(int wx, int wy, int scrollX, int scrollY, int windowWidth,
                                 int windowHeight) const;
    bool contains(PicturePoint p) const;

private:
    // Scale of columns and rows at a zoom as num/den.
    struct Scale {
        int num;
        int den;
    };
    Scale columnScale(int zoom) const;
    Scale rowScale(int zoom) const;

    int m_type;
    int m_zoom = 0;
    int m_half = kNoaaHalfWidth;
    int m_firstRow = 0;
    int m_rowCount = 0;
};

// The half that holds APT channel A: a descending picture keeps the received
// order (A on the left), an ascending one is turned by 180 degrees (A on the right).
constexpr int channelAHalf(bool ascending) {
    return ascending ? kNoaaHalfWidth : 0;
}

// The composite of the two NOAA channels: red and green from channel A through
// their tables, blue from the other channel through its table. 0xffRRGGBB.
struct BandTables {
    std::array<std::uint8_t, 256> red{};
    std::array<std::uint8_t, 256> green{};
    std::array<std::uint8_t, 256> blue{};
    static BandTables identity();
};
inline std::uint32_t compositeColour(const BandTables& t, std::uint8_t a, std::uint8_t b) {
    return 0xff000000u | (std::uint32_t{t.red[a]} << 16) | (std::uint32_t{t.green[a]} << 8) |
           std::uint32_t{t.blue[b]};
}

// Cubic convolution (a = -1): the weights of samples n-1, n, n+1, n+2 at fraction t.
std::array<double, 4> cubicWeights(double t);
// Four samples combined with the weights of t, rounded and held to 0..255.
std::uint8_t cubicSample(const std::array<int, 4>& samples, double t);
// Resamples source positions across a row: out[j] at position x0 + j * step.
// Outputs whose whole part is 0 or lies within two samples of the row's end are
// not computed and keep the nearest sample instead.
void cubicResampleRow(std::span<const std::uint8_t> source, double x0, double step,
                      std::span<std::uint8_t> out);

} // namespace polar
