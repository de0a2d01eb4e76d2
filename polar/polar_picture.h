#pragma once
// A polar picture in memory with what is known about it: satellite type, pass
// direction, the time of its first line, the element set used to grid it and
// the grid offsets set by hand. The window-free half of the polar document.
//
// The picture space is 24 blocks of rows (100 rows, Okean 200), each had on
// first use. Rows count from the top of the picture (north); inside a block they
// lie bottom-up like a device-independent bitmap, so picture row r is block
// r / rowsPerBlock at byte offset (rowsPerBlock - 1 - r % rowsPerBlock) * width.
// A descending pass fills rows 0, 1, ...; an ascending pass is held rotated by
// 180 degrees, its k-th line at row height - 1 - k with its pixels reversed, so
// north stays at the top.
//
// Owned by the user-interface thread (or by the one thread of a batch tool).

#include "polar_types.h"

#include "receiver/signal_gaps.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace polar {

// The element set attached to a picture; units as in the element database.
struct PolarElements {
    int epochYear = -1; // two digits
    double epochDay = 0;
    double inclinationDeg = 0;
    double ascendingNodeDeg = 0;
    double eccentricity = 0;
    double argPerigeeDeg = 0;
    double meanAnomalyDeg = 0;
    double meanMotionRevPerDay = 0;
    double decayRevPerDay2 = 0;
};

// The first-line time as the file carries it, in UTC.
struct PolarDate {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

using PolarHistogram = std::array<std::uint32_t, 256>;
// Progress of a long pass: done out of total.
using PolarProgress = std::function<void(int done, int total)>;

class PolarPicture {
public:
    enum HistogramKind { Combined = 0, HalfA = 1, HalfB = 2 };

    explicit PolarPicture(int type = kNoaa);
    PolarPicture(const PolarPicture&) = delete;
    PolarPicture& operator=(const PolarPicture&) = delete;

    // --- geometry and storage ---------------------------------------------------
    int satelliteType() const { return m_geometry.type; }
    // A code outside 3..5 is taken as NOAA. A different geometry releases the
    // blocks and empties the picture.
    void setSatelliteType(int type);
    const PolarGeometry& geometry() const { return m_geometry; }
    int width() const { return m_geometry.lineWidth; }
    int height() const { return m_geometry.height; }
    int rowsPerBlock() const { return m_geometry.rowsPerBlock; }
    int blockBytes() const { return m_geometry.blockBytes(); }
    int lastRowOffset() const { return (m_geometry.rowsPerBlock - 1) * m_geometry.lineWidth; }

    // Block k (clamped to 0..23), zero-filled when first used; null when memory
    // for it could not be had (allocationFailed() then tells).
    std::uint8_t* block(int k);
    // The block if it has been had, else null; never allocates.
    const std::uint8_t* blockIfPresent(int k) const;
    bool allocationFailed() const { return m_allocationFailed; }
    void clearAllocationFailed() { m_allocationFailed = false; }

    // Row r for writing (allocates its block); empty outside the picture or
    // without memory, and a store there is dropped.
    std::span<std::uint8_t> rowForWriting(int r);
    // Row r; empty outside the picture or where no block is.
    std::span<const std::uint8_t> row(int r) const;
    // Stores a line of width bytes as row r, reversed when asked. False when the
    // row could not be written.
    bool storeRow(int r, std::span<const std::uint8_t> line, bool reversed = false);
    // 0 outside the picture.
    int pixel(int x, int r) const;
    // Releases every block: an empty picture.
    void clearPixels();

    // --- what the picture holds ---------------------------------------------------
    int lineCount() const { return m_lineCount; }
    void setLineCount(int count);
    // Rows received without signal (lost blocks, a silent carrier); a picture
    // with any is incomplete. Known only to the reception that read it.
    const receiver::SignalGaps& signalGaps() const { return m_signalGaps; }
    void markRowWithoutSignal(int row) { m_signalGaps.addRow(row); }
    void clearSignalGaps() { m_signalGaps.clear(); }
    // A pass ends when its signal has been gone for a while: the silence that
    // ended it, reaching to lastRow, is the end of the pass, not a gap in it.
    void endedBySilence(int lastRow) { m_signalGaps.dropStretchAt(lastRow); }
    bool ascending() const { return m_ascending; }
    void setAscending(bool ascending) { m_ascending = ascending; }
    // The row that holds the k-th received line.
    int rowOfLine(int k) const { return m_ascending ? height() - 1 - k : k; }
    // The first of the rows that hold lines (they are contiguous).
    int firstStoredRow() const { return m_ascending ? height() - m_lineCount : 0; }

    // First-line time, seconds since 1970 (UTC); sets the date fields in UTC.
    void setFirstLineTime(long long utcSeconds);
    long long firstLineTime() const { return m_firstLineTime; }
    const PolarDate& date() const { return m_date; }
    // Date fields read from a file; the first-line time follows when they are a
    // valid date.
    void setDate(const PolarDate& date);

    bool elementsPresent() const { return m_elementsPresent; }
    const PolarElements& elements() const { return m_elements; }
    void setElements(const PolarElements& elements);
    void clearElements();
    // Attaches the element set of a satellite from the element database; the
    // grid offsets restart at 0. False (and nothing changes) when the database
    // has no such satellite.
    bool attachElements(const QString& satelliteName);

    int gridX() const { return m_gridX; }
    int gridY() const { return m_gridY; }
    void setGridOffsets(int x, int y) {
        m_gridX = x;
        m_gridY = y;
    }

    const QString& namePrefix() const { return m_namePrefix; }
    void setNamePrefix(const QString& prefix) { m_namePrefix = prefix; }
    // The name prefix, then " HHMM DD-MM-YYYY" of the first-line time, in local
    // time or UTC.
    QString title(bool localTime) const;

    bool oldFormat() const { return m_oldFormat; }
    void setOldFormat(bool old) { m_oldFormat = old; }

    // --- histograms -----------------------------------------------------------------
    // Counts every stored line: the combined histogram and, for NOAA, the two
    // halves. Clears the area flag.
    void makeHistogram();
    // Counts the rectangle between two corners (rows from the top, either
    // order), clamped to the stored lines and the width; equal corners in one
    // direction stand for the full extent. With halfCoordinates on a NOAA
    // picture, columns are taken modulo 1040 and counted in both halves. Sets
    // the area flag.
    void makeAreaHistogram(int x0, int y0, int x1, int y1, bool halfCoordinates = false);
    void setAreaFlag(bool on) { m_areaFlag = on; }
    bool areaFlag() const { return m_areaFlag; }
    // The area's histogram while the area flag is set, else the whole picture's.
    const PolarHistogram& histogram(HistogramKind kind = Combined) const;
    std::uint32_t pixelCount(HistogramKind kind = Combined) const;

    // --- commands -------------------------------------------------------------------
    // Rotates the whole picture space by 180 degrees: blocks i and 23 - i change
    // places, each with its bytes reversed; the ascending flag toggles.
    void invert(const PolarProgress& progress = {});

private:
    struct Counts {
        std::array<PolarHistogram, 3> histograms{};
        std::array<std::uint32_t, 3> totals{};
    };
    void count(Counts& counts, int rowFirst, int rowLast, int colFirst, int colLast,
               bool halfCoordinates) const;

    PolarGeometry m_geometry;
    std::array<std::unique_ptr<std::uint8_t[]>, kBlocks> m_blocks;
    bool m_allocationFailed = false;
    int m_lineCount = 0;
    receiver::SignalGaps m_signalGaps;
    bool m_ascending = false;
    long long m_firstLineTime = 0;
    PolarDate m_date;
    bool m_elementsPresent = false;
    PolarElements m_elements;
    int m_gridX = 0;
    int m_gridY = 0;
    QString m_namePrefix;
    bool m_oldFormat = false;
    Counts m_whole;
    Counts m_area;
    bool m_areaFlag = false;
};

} // namespace polar
