/*
 * Implements the location book's current-entry lookup and GPS override, range checks on latitude
 * and west longitude, the reading and area filtering of place-list lines, and map clicks. A map
 * click takes two steps: mapPixelAt turns a point of the drawing area into a pixel of the world
 * part of the picture, and mapPosition turns that pixel into a latitude and west longitude rounded
 * to tenths.
 */
#include "location_book.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tracking {

namespace {

// The picture as the orbit library draws it: 634 × 484, of which the top 360
// rows are the world.
constexpr int kPictureWidth = 634;
constexpr int kPictureHeight = 484;
constexpr int kWorldHeight = 360;

// Rounds half up to one decimal: -12.34 gives floor(-123.4 + 0.5) = -123, so -12.3.
double toTenths(double value) {
    return std::floor(10.0 * value + 0.5) / 10.0;
}

} // namespace

// An out-of-range current index is clamped to 0..6, so it reads the first or the GPS entry rather
// than past the array.
const Location& LocationBook::currentLocation() const {
    return entries[static_cast<std::size_t>(std::clamp(current, 0, kLocationCount - 1))];
}

LocationBook withGpsPosition(LocationBook book, double latitudeDeg, double westLongitudeDeg) {
    book.entries[kGpsLocation] = Location{"GPS", latitudeDeg, westLongitudeDeg};
    book.current = kGpsLocation;
    book.locationSet = true;
    return book;
}

bool latitudeInRange(double latitudeDeg) {
    return latitudeDeg >= -90.0 && latitudeDeg <= 90.0;
}

bool longitudeInRange(double westLongitudeDeg) {
    return westLongitudeDeg >= -180.0 && westLongitudeDeg <= 180.0;
}

std::optional<Place> parsePlaceLine(const std::string& line) {
    char area[80];
    char name[80];
    Place p;
    // Text past 78 characters is dropped before scanning, so a field beyond that point makes the
    // line fail the four-field check.
    const std::string text = line.substr(0, std::min(line.size(), kMaxPlaceLineLength));
    // %79s fits the 80-byte buffers and stops at whitespace, so names in the file carry
    // underscores for spaces; anything after the fourth field is ignored.
    if (std::sscanf(text.c_str(), "%79s %79s %lf %lf", area, name, &p.latitudeDeg,
                    &p.westLongitudeDeg) != 4)
        return std::nullopt;
    if (!latitudeInRange(p.latitudeDeg) || !longitudeInRange(p.westLongitudeDeg))
        return std::nullopt;
    p.area = area;
    p.name = name;
    std::replace(p.name.begin(), p.name.end(), '_', ' ');
    return p;
}

std::vector<Place> readPlaceList(const QString& path, const std::string& areaCode) {
    std::vector<Place> places;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return places;
    // The 200 limit counts only accepted places; lines from other areas and bad lines do not use
    // it up.
    while (!file.atEnd() && places.size() < kMaxPlaces) {
        const QByteArray line = file.readLine();
        const std::optional<Place> p = parsePlaceLine(line.toStdString());
        if (p && (areaCode == "ALL" || p->area == areaCode))
            places.push_back(*p);
    }
    return places;
}

std::optional<MapPixel> mapPixelAt(int x, int y, int areaWidth, int areaHeight) {
    // The same centring as the library's drawing on a screen.
    if (areaWidth > kPictureWidth)
        x -= (areaWidth - kPictureWidth) / 2;
    if (areaHeight > kPictureHeight)
        y -= (areaHeight - kPictureHeight) / 2;
    // Rows 360 to 483 of the picture lie below the world and count as off the map.
    if (x < 0 || x > kPictureWidth - 1 || y < 0 || y > kWorldHeight - 1)
        return std::nullopt;
    return MapPixel{x, y};
}

MapPosition mapPosition(MapPixel pixel, bool alternateMap) {
    // The normal map runs from 180° W at its left edge eastwards; the alternate
    // one is turned so that the Pacific lies in the middle.
    const int column = alternateMap ? pixel.x + 270 : pixel.x;
    // Column 0 gives 180 W and column 317 gives 0. On the alternate map, pixel 633 becomes column
    // 903, which gives 180 - 512.74 = -332.74 and wraps to 27.26.
    double longitude = 180.0 - column * 360.0 / kPictureWidth;
    if (longitude <= -180.0)
        longitude += 360.0;
    // Two rows per degree: row 0 is 90 N and row 359 is 89.5 S.
    const double latitude = 90.0 - pixel.y / 2.0;
    return MapPosition{toTenths(latitude), toTenths(longitude)};
}

} // namespace tracking
