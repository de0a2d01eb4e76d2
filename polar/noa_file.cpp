/*
 * Reads and writes polar pictures in the NOA file layout. decodeNoa parses the header, then uses
 * the file length to decide whether the body is in the current form (the header followed by whole
 * lines of today's width) or in the older fixed-record form. It fills the picture line by line and
 * records the form, the announced line count and the stored line count. encodeNoa always writes
 * the current form, with lines in reception order and each line as a descending pass holds it. The
 * file functions wrap these with Qt file access, and writeNoaHeaderInto overwrites only the header
 * of an existing file.
 */
#include "noa_file.h"

#include "platform/file_io.h"
#include <QFile>

#include <algorithm>

namespace polar {

namespace {

// The older form's first record: the header, then 1040 bytes never used.
constexpr std::size_t kOlderFirstRecord = 1200;

// Resets the picture to the header's type, date and direction with no pixels and no lines.
// Elements and grid offsets are set only when the epoch year is not negative, and in the older
// form the offsets also need the '*' and 'A' tags.
void takeHeader(const NoaHeader& h, PolarPicture& picture, bool older) {
    picture.setSatelliteType(h.satelliteType);
    picture.clearPixels();
    picture.setLineCount(0);
    // The older form stores the direction flag inverted: there 0 means ascending, while in the
    // current form any non-zero value does.
    picture.setAscending(older ? h.ascending == 0 : h.ascending != 0);
    picture.setDate(h.date);
    picture.setGridOffsets(0, 0);
    picture.clearElements();
    if (h.epochYear >= 0) {
        PolarElements e = h.elements;
        e.epochYear = h.epochYear;
        picture.setElements(e);
        if (!older || (h.tag84 == '*' && h.tag88 == 'A'))
            picture.setGridOffsets(h.gridX, h.gridY);
    }
    picture.setOldFormat(older);
}

int readCurrent(std::span<const std::uint8_t> bytes, PolarPicture& picture, int announced,
                const PolarProgress& progress) {
    const auto width = static_cast<std::size_t>(picture.width());
    int k = 0;
    for (; k < picture.height(); ++k) {
        // Line k starts right after the header, at k times the line width.
        const std::size_t at = kNoaHeaderBytes + static_cast<std::size_t>(k) * width;
        if (at + width > bytes.size())
            break; // only complete lines count
        if (progress)
            progress(k, announced);
        picture.storeRow(picture.rowOfLine(k), bytes.subspan(at, width), picture.ascending());
    }
    return k;
}

int readOlder(std::span<const std::uint8_t> bytes, PolarPicture& picture, int announced,
              const PolarProgress& progress) {
    const bool okean = picture.satelliteType() == kOkean;
    const bool noaa = picture.satelliteType() == kNoaa;
    const std::size_t record = okean ? kOlderOkeanRecordBytes : kOlderRecordBytes;
    const int width = picture.width();
    const bool ascending = picture.ascending();
    std::vector<std::uint8_t> line(static_cast<std::size_t>(width));
    int k = 0;
    for (; k < picture.height(); ++k) {
        // The older records begin after the 1200-byte first record.
        const std::size_t at = kOlderFirstRecord + static_cast<std::size_t>(k) * record;
        if (at + record > bytes.size())
            break;
        if (progress)
            progress(k, announced);
        const std::uint8_t* old = bytes.data() + at;
        // Old lines held 1200 samples (Okean 600); widen them to today's width.
        for (int i = 0; i < width; ++i) {
            // Each output pixel reads a scaled old index. For NOAA this is 15*i/26, so pixel 26
            // reads sample 15; the other types use i/2, which doubles each sample. An ascending
            // pass reads the record from its end.
            std::size_t index =
                noaa ? static_cast<std::size_t>(15 * i / 26) : static_cast<std::size_t>(i / 2);
            if (ascending)
                index = record - 1 - index;
            line[static_cast<std::size_t>(i)] = old[index];
        }
        picture.storeRow(picture.rowOfLine(k), line);
    }
    return k;
}

} // namespace

NoaReadResult decodeNoa(std::span<const std::uint8_t> bytes, PolarPicture& picture,
                        std::size_t fileLength, const PolarProgress& progress) {
    // A given length shorter than the bytes is raised to their size, so the form test never sees
    // less than what was read.
    if (fileLength < bytes.size())
        fileLength = bytes.size();
    NoaReadResult result;
    result.header = parseNoaHeader(bytes);
    const NoaHeader& h = result.header;
    result.typeOutOfRange = !isPolarType(h.satelliteType);

    // A file shorter than the minimum keeps only the header and stores no lines.
    if (fileLength < kMinimumPictureFile) {
        takeHeader(h, picture, false);
        result.form = NoaForm::Empty;
    } else {
        const auto width = static_cast<std::size_t>(geometryOf(h.satelliteType).lineWidth);
        // The current form is chosen when the length's remainder by the line width equals the
        // header size, as it does for a header plus any number of whole lines; an out-of-range
        // type always falls to the older form.
        const bool current = !result.typeOutOfRange && fileLength % width == kNoaHeaderBytes;
        takeHeader(h, picture, !current);
        if (current) {
            result.form = NoaForm::Current;
            result.announcedLines = h.lineCount;
            result.linesStored = readCurrent(bytes, picture, h.lineCount, progress);
        } else {
            result.form = NoaForm::Older;
            const std::size_t record =
                picture.satelliteType() == kOkean ? kOlderOkeanRecordBytes : kOlderRecordBytes;
            // The older form announces one line per whole record, minus the first record.
            result.announcedLines = static_cast<int>(fileLength / record) - 1;
            result.linesStored = readOlder(bytes, picture, result.announcedLines, progress);
        }
    }
    // The line count is the number of lines actually stored, which is fewer than announced when
    // the file is cut short.
    picture.setLineCount(result.linesStored);
    picture.makeHistogram();
    return result;
}

std::vector<std::uint8_t> encodeNoa(const PolarPicture& picture, const PolarProgress& progress) {
    const auto header = encodeNoaHeader(headerFromPicture(picture));
    const int lines = picture.lineCount();
    const auto width = static_cast<std::size_t>(picture.width());
    std::vector<std::uint8_t> out;
    out.reserve(kNoaHeaderBytes + static_cast<std::size_t>(lines) * width);
    out.insert(out.end(), header.begin(), header.end());
    std::vector<std::uint8_t> line(width);
    for (int k = 0; k < lines; ++k) {
        if (progress)
            progress(k, lines);
        // Reception order, each line as a descending pass holds it.
        const std::span<const std::uint8_t> row = picture.row(picture.rowOfLine(k));
        // A row with no data is written as zeros, so every line keeps its full width.
        if (row.empty())
            std::fill(line.begin(), line.end(), 0);
        else if (picture.ascending())
            std::reverse_copy(row.begin(), row.end(), line.begin());
        else
            std::copy(row.begin(), row.end(), line.begin());
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

bool readNoaFile(const QString& path, PolarPicture& picture, NoaReadResult* result, QString* error,
                 const PolarProgress& progress) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // A negative size from QFile counts as 0.
    const auto length = static_cast<std::size_t>(std::max<qint64>(0, file.size()));
    // No picture needs more than its header and 4800 lines of 1200 bytes (or
    // 2400 of 2400); whatever a longer file holds beyond that is never read.
    constexpr std::size_t kMostNeeded = kOlderFirstRecord + 2400 * 2400;
    // The full length is still passed to decodeNoa, so the form is chosen from the real file size
    // even when less was read.
    const QByteArray bytes = file.read(static_cast<qint64>(std::min(length, kMostNeeded)));
    const NoaReadResult r =
        decodeNoa(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                            static_cast<std::size_t>(bytes.size())),
                  picture, length, progress);
    if (result)
        *result = r;
    return true;
}

bool writeNoaFile(const QString& path, const PolarPicture& picture, QString* error,
                  const PolarProgress& progress) {
    return platform::writeFileAtomically(path, encodeNoa(picture, progress), error);
}

bool writeNoaHeaderInto(const QString& path, const PolarPicture& picture) {
    QFile file(path);
    // The existing file is opened read-write without truncation, so only the header bytes at its
    // start are replaced and the lines after them stay untouched. The result is true only when
    // every header byte was written.
    if (!file.exists() || !file.open(QIODevice::ReadWrite))
        return false;
    const auto header = encodeNoaHeader(headerFromPicture(picture));
    return file.write(reinterpret_cast<const char*>(header.data()),
                      static_cast<qint64>(header.size())) == static_cast<qint64>(header.size());
}

} // namespace polar
