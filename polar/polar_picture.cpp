/*
 * Keeps a received polar picture as up to 24 lazily allocated, zero-filled blocks of bottom-up
 * rows, together with its timing, element set and histograms. Every row access goes through block
 * and blockIfPresent, so a row whose block was never written reads as empty and its pixels as 0.
 * Reception calls storeRow for each line, then setLineCount and makeHistogram. makeHistogram and
 * makeAreaHistogram both fill private Counts through count, and the area flag chooses which of the
 * two histogram and pixelCount return. invert swaps and reverses whole blocks rather than single
 * rows.
 */
#include "polar_picture.h"

#include "skorval.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>
#include <new>

namespace polar {

PolarPicture::PolarPicture(int type) : m_geometry(geometryOf(type)) {}

void PolarPicture::setSatelliteType(int type) {
    const PolarGeometry g = geometryOf(type);
    // The blocks are kept only when their layout is unchanged; a type with the same width and rows
    // per block keeps its pixels and line count.
    if (g.lineWidth != m_geometry.lineWidth || g.rowsPerBlock != m_geometry.rowsPerBlock) {
        clearPixels();
        m_lineCount = 0;
    }
    m_geometry = g;
}

std::uint8_t* PolarPicture::block(int k) {
    // An out-of-range k is clamped rather than refused, so it lands on block 0 or 23.
    k = std::clamp(k, 0, kBlocks - 1);
    auto& b = m_blocks[static_cast<std::size_t>(k)];
    if (!b) {
        // The trailing () zero-fills the new block. After a failed allocation the slot stays null,
        // so the next call tries again.
        b.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(blockBytes())]());
        if (!b)
            m_allocationFailed = true;
    }
    return b.get();
}

const std::uint8_t* PolarPicture::blockIfPresent(int k) const {
    if (k < 0 || k >= kBlocks)
        return nullptr;
    return m_blocks[static_cast<std::size_t>(k)].get();
}

std::span<std::uint8_t> PolarPicture::rowForWriting(int r) {
    if (r < 0 || r >= height())
        return {};
    std::uint8_t* b = block(r / rowsPerBlock());
    if (!b)
        return {};
    // Rows lie bottom-up inside a block. With 100 rows per block, row 250 is in block 2 at 250 %
    // 100 = 50, at byte offset (99 - 50) * width = 49 * width.
    const int offset = (rowsPerBlock() - 1 - r % rowsPerBlock()) * width();
    return {b + offset, static_cast<std::size_t>(width())};
}

std::span<const std::uint8_t> PolarPicture::row(int r) const {
    if (r < 0 || r >= height())
        return {};
    const std::uint8_t* b = blockIfPresent(r / rowsPerBlock());
    if (!b)
        return {};
    const int offset = (rowsPerBlock() - 1 - r % rowsPerBlock()) * width();
    return {b + offset, static_cast<std::size_t>(width())};
}

bool PolarPicture::storeRow(int r, std::span<const std::uint8_t> line, bool reversed) {
    const std::span<std::uint8_t> out = rowForWriting(r);
    // A line shorter than width is refused; bytes beyond width are ignored.
    if (out.empty() || line.size() < out.size())
        return false;
    if (reversed)
        std::reverse_copy(line.begin(), line.begin() + static_cast<long>(out.size()), out.begin());
    else
        std::copy(line.begin(), line.begin() + static_cast<long>(out.size()), out.begin());
    return true;
}

int PolarPicture::pixel(int x, int r) const {
    if (x < 0 || x >= width())
        return 0;
    const std::span<const std::uint8_t> line = row(r);
    return line.empty() ? 0 : line[static_cast<std::size_t>(x)];
}

void PolarPicture::clearPixels() {
    for (auto& b : m_blocks)
        b.reset();
}

void PolarPicture::setLineCount(int count) {
    m_lineCount = std::clamp(count, 0, height());
}

void PolarPicture::setFirstLineTime(long long utcSeconds) {
    m_firstLineTime = utcSeconds;
    const QDateTime t = QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC);
    // The date fields are taken in UTC, matching the epoch seconds.
    m_date = {t.date().year(), t.date().month(),  t.date().day(),
              t.time().hour(), t.time().minute(), t.time().second()};
}

void PolarPicture::setDate(const PolarDate& date) {
    m_date = date;
    const QDate d(date.year, date.month, date.day);
    const QTime t(date.hour, date.minute, date.second);
    // An invalid date keeps the fields as given, but the first-line time falls back to 0.
    if (d.isValid() && t.isValid())
        m_firstLineTime = QDateTime(d, t, Qt::UTC).toSecsSinceEpoch();
    else
        m_firstLineTime = 0;
}

void PolarPicture::setElements(const PolarElements& elements) {
    m_elements = elements;
    m_elementsPresent = true;
}

void PolarPicture::clearElements() {
    m_elements = PolarElements{};
    m_elementsPresent = false;
}

bool PolarPicture::attachElements(const QString& satelliteName) {
    const QByteArray name = satelliteName.toLatin1();
    const SatElements e = SkorvalGetSatData(name.constData());
    // A negative epoch year is the database's "not found", the same value an unset PolarElements
    // holds.
    if (e.epochYear < 0)
        return false;
    PolarElements p;
    p.epochYear = e.epochYear;
    p.epochDay = e.epochDay;
    p.inclinationDeg = e.inclinationDeg;
    p.ascendingNodeDeg = e.ascendingNodeDeg;
    p.eccentricity = e.eccentricity;
    p.argPerigeeDeg = e.argPerigeeDeg;
    p.meanAnomalyDeg = e.meanAnomalyDeg;
    p.meanMotionRevPerDay = e.meanMotionRevPerDay;
    p.decayRevPerDay2 = e.decayRevPerDay2;
    setElements(p);
    // The grid offsets belonged to the previous element set, so they restart at 0.
    m_gridX = 0;
    m_gridY = 0;
    return true;
}

QString PolarPicture::title(bool localTime) const {
    QDateTime t = QDateTime::fromSecsSinceEpoch(m_firstLineTime, Qt::UTC);
    if (localTime)
        t = t.toLocalTime();
    // The day uses %2d and is padded with a space, while hour, minute and month are zero-padded.
    return m_namePrefix + QString::asprintf(" %02d%02d %2d-%02d-%04d", t.time().hour(),
                                            t.time().minute(), t.date().day(), t.date().month(),
                                            t.date().year());
}

// --- histograms ----------------------------------------------------------------

void PolarPicture::count(Counts& counts, int rowFirst, int rowLast, int colFirst, int colLast,
                         bool halfCoordinates) const {
    // Every call starts from zeroed counts, so earlier results are never added to.
    counts = Counts{};
    const bool noaa = satelliteType() == kNoaa;
    for (int r = rowFirst; r <= rowLast; ++r) {
        const std::span<const std::uint8_t> line = row(r);
        if (line.empty())
            continue; // no block: nothing stored there
        for (int x = colFirst; x <= colLast; ++x) {
            // In half coordinates x is a column of the first half and x + kNoaaHalfWidth is the
            // same column of the second half. Each pixel is counted once in its half and twice in
            // Combined, so the Combined total is twice each half's.
            if (halfCoordinates) {
                const std::uint8_t a = line[static_cast<std::size_t>(x)];
                const std::uint8_t b = line[static_cast<std::size_t>(x + kNoaaHalfWidth)];
                ++counts.histograms[HalfA][a];
                ++counts.histograms[HalfB][b];
                ++counts.histograms[Combined][a];
                ++counts.histograms[Combined][b];
                continue;
            }
            const std::uint8_t v = line[static_cast<std::size_t>(x)];
            ++counts.histograms[Combined][v];
            // Only NOAA lines are split: columns below kNoaaHalfWidth go to HalfA and the rest to
            // HalfB. Other types leave both halves at zero.
            if (noaa)
                ++counts.histograms[x < kNoaaHalfWidth ? HalfA : HalfB][v];
        }
    }
    for (std::size_t k = 0; k < 3; ++k) {
        std::uint32_t total = 0;
        for (std::uint32_t c : counts.histograms[k])
            total += c;
        counts.totals[k] = total;
    }
}

void PolarPicture::makeHistogram() {
    if (m_lineCount == 0)
        m_whole = Counts{};
    else
        count(m_whole, firstStoredRow(), firstStoredRow() + m_lineCount - 1, 0, width() - 1, false);
    m_areaFlag = false;
}

void PolarPicture::makeAreaHistogram(int x0, int y0, int x1, int y1, bool halfCoordinates) {
    // Half coordinates mean nothing for a type other than NOAA and are dropped there.
    halfCoordinates = halfCoordinates && satelliteType() == kNoaa;
    const int columns = halfCoordinates ? kNoaaHalfWidth : width();
    if (halfCoordinates) {
        // Coordinates in either half stand for the same columns of both.
        x0 = ((x0 % columns) + columns) % columns;
        x1 = ((x1 % columns) + columns) % columns;
    }
    int colFirst = std::clamp(std::min(x0, x1), 0, columns - 1);
    int colLast = std::clamp(std::max(x0, x1), 0, columns - 1);
    // A zero-width span means the whole width, not a single column. The same holds for rows below.
    if (x0 == x1) {
        colFirst = 0;
        colLast = columns - 1;
    }
    m_areaFlag = true;
    // The flag is set even when nothing is stored, so the empty area counts are what get read.
    if (m_lineCount == 0) {
        m_area = Counts{};
        return;
    }
    const int first = firstStoredRow();
    const int last = first + m_lineCount - 1;
    int rowFirst = std::clamp(std::min(y0, y1), first, last);
    int rowLast = std::clamp(std::max(y0, y1), first, last);
    if (y0 == y1) {
        rowFirst = first;
        rowLast = last;
    }
    count(m_area, rowFirst, rowLast, colFirst, colLast, halfCoordinates);
}

const PolarHistogram& PolarPicture::histogram(HistogramKind kind) const {
    return (m_areaFlag ? m_area : m_whole).histograms[static_cast<std::size_t>(kind)];
}

std::uint32_t PolarPicture::pixelCount(HistogramKind kind) const {
    return (m_areaFlag ? m_area : m_whole).totals[static_cast<std::size_t>(kind)];
}

// --- invert --------------------------------------------------------------------

void PolarPicture::invert(const PolarProgress& progress) {
    const auto bytes = static_cast<std::size_t>(blockBytes());
    constexpr int kPairs = kBlocks / 2;
    for (int i = 0; i < kPairs; ++i) {
        if (progress)
            progress(i, kPairs);
        auto& a = m_blocks[static_cast<std::size_t>(i)];
        auto& b = m_blocks[static_cast<std::size_t>(kBlocks - 1 - i)];
        // Swapping whole blocks and then reversing each one turns row r into row 24 * rowsPerBlock
        // - 1 - r, with its pixels in reverse order.
        std::swap(a, b);
        // A block that was never had stays absent: it reads as zeros either way.
        if (a)
            std::reverse(a.get(), a.get() + bytes);
        if (b)
            std::reverse(b.get(), b.get() + bytes);
    }
    // The flag follows the rotation, so rowOfLine and firstStoredRow go on matching the stored
    // rows.
    m_ascending = !m_ascending;
}

} // namespace polar
