#pragma once
// halvex-tool export: any picture file the suite writes, through a palette, to
// a bitmap or PNG. Each picture file type registers a reader, so a new type is
// one more registration in its own command file.

#include "imaging/colour_table.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace tool {

// A picture ready for export: 8-bit rows, bottom row first, and the colours
// it is shown in when no palette is given.
struct ExportPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rowsBottomUp;
    CColourTable colours;
    // What the picture is, for listing it (the station's web site): the name
    // pictures of its kind share (a geostationary picture's name, a polar
    // picture's satellite), its title, when it was taken (seconds since 1970,
    // UTC; 0 when unknown) and whether it is a polar picture.
    QString name;
    QString title;
    long long timeUtc = 0;
    bool polar = false;
};

using ExportReader = std::function<bool(const QString& path, ExportPicture& out, QString* error)>;

struct ExportFileType {
    QString extension; // with its dot, compared without regard to case
    ExportReader read;
};

std::vector<ExportFileType>& exportFileTypes();

// The registered type whose extension path ends in, or null.
const ExportFileType* exportFileTypeOf(const QString& path);

// The picture as the PNG export writes it: indexed, top row first, in its colours.
QImage exportImage(const ExportPicture& picture);

struct ExportTypeRegistration {
    ExportTypeRegistration(const QString& extension, ExportReader read) {
        exportFileTypes().push_back({extension, std::move(read)});
    }
};

} // namespace tool
