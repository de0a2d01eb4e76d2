#pragma once
// The polar picture drawn with its grid, coastlines and borders, as `halvex-tool
// grid` writes it; the station web site draws its polar pictures the same way.

#include <QImage>
#include <QString>

#include <optional>

namespace tool {

// The picture's held rows in grey, north up, with its latitude/longitude grid
// and, when the station directory holds MAPDATA.MAP, the coastlines and
// borders at detail 0 (low), 1 (medium) or 2 (high). Nothing, with the reason
// in error, when the picture cannot be read or has no grid.
std::optional<QImage> griddedPicture(const QString& noaPath, int detail, QString* error);

} // namespace tool
