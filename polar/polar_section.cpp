/*
 * Cuts fixed-size sections out of a polar picture and moves them to and from files.
 * sectionFirstColumn and sectionTopRow turn the satellite type, direction and the view's scroll
 * position into the section's left column and top row; cutSection copies rows downward from that
 * row and cutSectionBottomUp copies from the bottom row upward. The file functions accept only
 * exactly kSectionBytes. Parts of a section outside the picture stay zero.
 */
#include "polar_section.h"

#include "platform/file_io.h"

#include <QFile>

#include <algorithm>

namespace polar {

int sectionFirstColumn(int satelliteType, bool ascending, int shownHalf) {
    switch (geometryOf(satelliteType).type) {
    case kMeteor:
        return ascending ? 40 : 280;
    case kOkean:
        return ascending ? 40 : 120;
    default:
        // Other types take whichever half holds the shown column: at or beyond kNoaaHalfWidth the
        // right half, else the left.
        return shownHalf >= kNoaaHalfWidth ? kNoaaHalfWidth : 0;
    }
}

int sectionTopRow(int scrollY, int pictureHeight, int displayHeight) {
    // A zero or negative display height gives row 0.
    if (displayHeight <= 0)
        return 0;
    // Scales the scroll from display to picture rows in 64 bits: scroll 300, picture 2000, display
    // 1000 gives row 600; negative results become 0.
    return std::max(0, static_cast<int>(static_cast<long long>(scrollY) * pictureHeight /
                                        displayHeight));
}

namespace {

void copyRow(const PolarPicture& picture, int row, int firstColumn, std::uint8_t* out) {
    const auto source = picture.row(row);
    // An empty row leaves the section's row at zero.
    if (source.empty())
        return;
    // The start column is clamped into the picture, and the copy stops at the picture's right
    // edge, leaving the rest of the section row zero.
    const int first = std::clamp(firstColumn, 0, picture.width());
    const int count = std::min(kSectionWidth, picture.width() - first);
    std::copy_n(source.begin() + first, count, out);
}

} // namespace

std::vector<std::uint8_t> cutSection(const PolarPicture& picture, int topRow, int firstColumn) {
    // Zero-filled so rows above or below the picture stay zero.
    std::vector<std::uint8_t> out(kSectionBytes, 0);
    for (int k = 0; k < kSectionHeight; ++k) {
        const int row = topRow + k;
        if (row >= 0 && row < picture.height())
            copyRow(picture, row, firstColumn, out.data() + static_cast<std::size_t>(k) * kSectionWidth);
    }
    return out;
}

std::vector<std::uint8_t> cutSectionBottomUp(const PolarPicture& picture, int topRow,
                                             int firstColumn) {
    std::vector<std::uint8_t> out(kSectionBytes, 0);
    // The bottom row of the cut, held within the picture: a window near the
    // picture's end shows its last 800 rows.
    const int bottom = std::min(topRow + kSectionHeight - 1, picture.height() - 1);
    for (int k = 0; k < kSectionHeight; ++k) {
        // Output row 0 holds the bottom picture row, so the section runs from the bottom up; rows
        // above the picture's top stay zero.
        const int row = bottom - k;
        if (row >= 0)
            copyRow(picture, row, firstColumn, out.data() + static_cast<std::size_t>(k) * kSectionWidth);
    }
    return out;
}

bool writeSectionFile(const QString& path, const std::vector<std::uint8_t>& rows, QString* error) {
    // A buffer of any other size is refused before the file is touched.
    if (rows.size() != kSectionBytes) {
        if (error)
            *error = QStringLiteral("a section is %1 bytes").arg(kSectionBytes);
        return false;
    }
    return platform::writeFileAtomically(path, rows, error);
}

std::optional<std::vector<std::uint8_t>> readSectionFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    // A file of any other size is refused; a short read after opening also fails with the file's
    // error text.
    if (file.size() != static_cast<qint64>(kSectionBytes)) {
        if (error)
            *error = QStringLiteral("not a polar section: %1 bytes where a section has %2")
                         .arg(file.size())
                         .arg(kSectionBytes);
        return std::nullopt;
    }
    const QByteArray data = file.read(static_cast<qint64>(kSectionBytes));
    if (data.size() != static_cast<qsizetype>(kSectionBytes)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

} // namespace polar
