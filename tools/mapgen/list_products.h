#pragma once
// The text lists shipped with the programs: the place list LOCLIST.TXT, the
// element-file locations URLLIST.TXT and the picture-name lists METEOSAT.IMG,
// GOES.IMG and GMS.IMG.
//
// Thread: pure functions (the place list reads the time-zone table it is given).

#include <QString>

#include <string>

namespace mapgen {

// Places from the public-domain time-zone table (zone.tab: country, ISO 6709
// position, zone name), with the main towns of the United Kingdom added, at most
// 200. Empty when the table cannot be read.
std::string buildPlaceList(const QString& zoneTablePath);

std::string buildUrlList();

std::string buildMeteosatNames();
std::string buildGoesNames();
std::string buildGmsNames();

} // namespace mapgen
