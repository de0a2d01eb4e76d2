#pragma once
// The pages of the station's web site: what the site shows, and the HTML and
// style sheet that show it. Plain HTML5 and CSS, readable without JavaScript
// and on a phone's narrow screen; every file the pages name is given relative
// to the site's root. Nothing here draws or touches the disk: the site builder
// (site_builder.h) gathers the content and writes the files.

#include "station_log.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace site {

struct PictureEntry {
    QString kind;      // what it is grouped by: a geostationary title or a polar satellite
    QString title;     // the picture's own title
    QString satellite; // the satellite, when known
    long long time = 0;
    std::optional<double> maxElevationDeg; // of the pass the picture came from
    QString incomplete;                    // "incomplete: rows …", empty for a whole picture
    QString image;                         // the full picture
    QString thumbnail;
    int thumbnailWidth = 0;
    int thumbnailHeight = 0;
};

struct PassEntry {
    QString satellite;
    long long rise = 0;
    long long set = 0;
    double maxElevationDeg = 0;
    double riseAzimuthDeg = 0;
    double setAzimuthDeg = 0;
    bool descending = true;
};

struct ElementAge {
    QString satellite;
    std::optional<double> days;
};

struct Health {
    std::optional<long long> lastData;    // the newest sign of a signal
    std::optional<long long> noDataSince; // when the receiver last said it had none, if later
    std::optional<long long> freeBytes;   // on the station directory's disk
    std::vector<ElementAge> elementAges;
};

struct SiteContent {
    QString title;
    QString stationName;
    QString location; // empty when hidden
    long long builtAt = 0;
    int logDays = 3;
    std::vector<PictureEntry> latest;   // the newest of each kind, newest first
    std::vector<PictureEntry> pictures; // all on the site, newest first
    QString animation;                  // the latest animation, empty without one
    QString trackMap;                   // empty without one
    std::vector<PassEntry> passes;
    QString passesNote; // why there are none, when there are none
    std::vector<station::LogEvent> log;
    Health health;
};

struct Page {
    QString path; // relative to the site's root
    QByteArray bytes;
};

// Every page and the style sheet.
std::vector<Page> renderSite(const SiteContent& content);

// Text for HTML: & < > " and ' as character references.
QString htmlEscape(const QString& text);
// "52.2° N, 0.1° E" from north and west positive degrees, rounded to 0.1°.
QString locationText(double latitudeDeg, double westLongitudeDeg);
// The archive page of the day (UTC) a time falls on: "archive/2026-12-14.html".
QString archivePageOf(long long utcSeconds);
// A compass point of an azimuth: N, NNE, NE, ….
QString compassPoint(double azimuthDeg);

} // namespace site
