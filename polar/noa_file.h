#pragma once
// Reading and writing .NOA polar picture files.
//
// The file is the 160-byte NoaHeader followed by line-count lines of line-width
// bytes in reception order, each line's pixels in received order: the way a
// descending pass is held in memory. A file is of this form when its length
// mod the line width of the header's type is 160.
//
// Any other file of at least 1200 bytes is of the older form: the same header in
// a first record of 1200 bytes, then lines of 1200 bytes (NOAA, Meteor) or 600
// (Okean), widened on reading. Its ascending flag has the opposite sense.
//
// A header whose type is not 3, 4 or 5 never names the current form; such a file
// is read as the older form, which takes any unknown type as NOAA. Nothing is
// ever stored beyond the picture's 24 blocks whatever the file holds.

#include "noa_header.h"
#include "polar_picture.h"

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

namespace polar {

constexpr std::size_t kOlderRecordBytes = 1200;
constexpr std::size_t kOlderOkeanRecordBytes = 600;
// Files shorter than this hold no lines.
constexpr std::size_t kMinimumPictureFile = 1200;

enum class NoaForm {
    Current,
    Older,
    Empty, // shorter than 1200 bytes: an empty picture of the header's type
};

struct NoaReadResult {
    NoaForm form = NoaForm::Empty;
    NoaHeader header;
    // The header's type was not 3, 4 or 5.
    bool typeOutOfRange = false;
    // Lines the header announces and lines actually stored.
    int announcedLines = 0;
    int linesStored = 0;
};

// Fills picture from the bytes of a file (all of it, or its first bytes when
// fileLength says how long the whole file is). The line count becomes the
// number of complete lines stored; the histograms are recomputed.
NoaReadResult decodeNoa(std::span<const std::uint8_t> bytes, PolarPicture& picture,
                        std::size_t fileLength = 0, const PolarProgress& progress = {});

// The current form.
std::vector<std::uint8_t> encodeNoa(const PolarPicture& picture,
                                    const PolarProgress& progress = {});

// False only when the file cannot be read at all (error says why).
bool readNoaFile(const QString& path, PolarPicture& picture, NoaReadResult* result = nullptr,
                 QString* error = nullptr, const PolarProgress& progress = {});
// Writes the current form; the file is replaced only once written whole.
bool writeNoaFile(const QString& path, const PolarPicture& picture, QString* error = nullptr,
                  const PolarProgress& progress = {});
// Save Elements: overwrites the first 160 bytes of an existing file with the
// picture's header, leaving its lines. False when the file cannot be opened.
bool writeNoaHeaderInto(const QString& path, const PolarPicture& picture);

} // namespace polar
