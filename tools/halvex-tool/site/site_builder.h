#pragma once
// The station's web site built from the station directory: the latest picture
// of each kind (polar ones drawn with their grid and coastlines), the latest
// animation, the next passes of the automatic satellites with a tracking map,
// the station log and the station's health, and a page per day. Pictures and
// pages are drawn by the same code as `halvex-tool export`, `grid`, `animate`,
// `passes` and `track-png`; every file is written whole beside its place and
// renamed over it, so a web server serving the site never sends half a page or
// half a picture. Needs a QGuiApplication (the tracking map and the grid draw
// text).

#include <QString>

namespace site {

struct BuildOptions {
    QString directory;        // the site
    QString stationDirectory; // the pictures, the log, DEFAULT.TRK
    QString title;            // empty: from the station's name
    int keep = 50;            // pictures on the site
    QString stationName;
    double latitudeDeg = 0;      // north positive
    double westLongitudeDeg = 0; // west positive; the orbit library's observer is set to both
    bool hideLocation = false;
    QString trackFile; // the automatic satellites' tracking document; empty: DEFAULT.TRK
    long long now = 0; // the station clock, seconds since 1970 UTC
    int logDays = 3;
};

struct BuildReport {
    int pictures = 0; // on the site
    int drawn = 0;    // drawn afresh this time
    int removed = 0;  // files of pictures no longer on the site
};

// False, with the reason, when the site's directory cannot be made or a file
// cannot be written; a picture that cannot be read is left out and named on
// standard error.
bool buildSite(const BuildOptions& options, BuildReport* report, QString* error);

} // namespace site
