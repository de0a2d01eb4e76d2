#pragma once
// halvex-tool export: any picture file the suite writes, through a palette, to
// a bitmap or PNG. Each picture file type registers a reader, so a new type is
// one more registration in its own command file.

#include "imaging/colour_table.h"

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
};

using ExportReader = std::function<bool(const QString& path, ExportPicture& out, QString* error)>;

struct ExportFileType {
    QString extension; // with its dot, compared without regard to case
    ExportReader read;
};

std::vector<ExportFileType>& exportFileTypes();

struct ExportTypeRegistration {
    ExportTypeRegistration(const QString& extension, ExportReader read) {
        exportFileTypes().push_back({extension, std::move(read)});
    }
};

} // namespace tool
