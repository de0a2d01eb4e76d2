#pragma once
// The satellite views: which part of which satellite's scan a geostationary
// picture shows, and where a point of the Earth falls in it.
//
// A picture is 840 columns by 800 rows (row 0 at the top). Meteosat and GMS
// pictures hold the Earth in columns 0-799; GOES pictures in columns 40-839 (the
// other 40 columns carry the grey scale and annotation). Inside those columns a
// sector maps scan angles linearly:
//
//     column = column0 - pixelsPerMapUnit * map x
//     row    = row0    - pixelsPerMapUnit * map y
//
// (map units of geo_projection.h: x west, y north, 6400 at the limb). Pixel
// (c, r) is the sample at column c, row r exactly, which is also where the
// boundary lines of the Meteosat views put a map point.
//
// Meteosat's own sectors follow the boundary map's frame: the whole disc (DTOT,
// CTOT, ETOT) at 805/12800 pixels per map unit centred at (400, 401); the nine
// infrared sectors D1-D9 (and the visible and water-vapour C1-C9, E1-E9 of the
// same areas) cut from a 2500-pixel disc at 2415/12800, centred at (1250, 1253),
// whose 800-pixel squares start at 50, 850 and 1650 across and down; the two
// high-resolution visible European sectors C02 and C03 from a 5000-pixel disc at
// 4830/12800 centred at (2500, 2506), starting at (1700, 130) and (2500, 130).
//
// The other names are views of our own choosing, laid out as their broadcasts
// show them: the GOES full disc (FD), northern hemisphere (NH), quadrants (NE, NW,
// SE, SW) and the contiguous United States (US), seen from 75 W by GOES 8 and from
// 135 W by GOES 9 and 10; the GMS quadrants A-D (IR; K-N water vapour) and the
// full disc H (also I and J) from 140 E; the GMS relays in Meteosat's broadcast
// (GMSA-GMSD quadrants, GMSN and GMSS hemispheres); and the Indian Ocean relays
// LR, LY (infrared, northern and southern hemisphere) and LZ (visible, northern
// hemisphere), seen from 63 E.
//
// Thread: the tables are built once on first use (thread-safe static
// initialisation) and read-only afterwards.

#include "geo_projection.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace satviews {

enum class GeoFamily { Meteosat = 0, Goes = 1, Gms = 2 };

constexpr int kPictureWidth = 840;
constexpr int kPictureHeight = 800;
constexpr int kEarthColumns = 800;

struct PicturePoint {
    double column = 0.0;
    double row = 0.0;
};

class PictureProjection {
public:
    PictureProjection(GeoProjection geo, double pixelsPerMapUnit, double column0, double row0,
                      int firstColumn);

    const GeoProjection& geo() const { return m_geo; }
    double pixelsPerMapUnit() const { return m_scale; }
    double column0() const { return m_column0; }
    double row0() const { return m_row0; }
    // Columns firstColumn() .. firstColumn() + 799 hold the Earth view.
    int firstColumn() const { return m_firstColumn; }
    bool holdsColumn(int column) const {
        return column >= m_firstColumn && column < m_firstColumn + kEarthColumns;
    }

    PicturePoint mapToPicture(MapPoint map) const;
    MapPoint pictureToMap(PicturePoint picture) const;

    // Empty when the point is out of sight; the result may lie outside the
    // picture.
    std::optional<PicturePoint> toPicture(LatLon point) const;
    // Empty when the picture point does not look at the Earth.
    std::optional<LatLon> fromPicture(PicturePoint picture) const;

private:
    GeoProjection m_geo;
    double m_scale;
    double m_column0;
    double m_row0;
    int m_firstColumn;
};

// One view that has a land mask: the mask's file name, the family whose pictures
// use it, a picture name that selects it, and its projection.
struct SectorView {
    std::string overlayFile;
    GeoFamily family;
    std::string pictureName;
    std::string description;
    PictureProjection projection;
};

// Every view with a land mask, in a fixed order.
const std::vector<SectorView>& sectorViews();

// The view of a picture from its family and name (as the header decoder gives
// it); empty for names that carry no known view (ASYNC, TEST, CTH, TE/TW
// sectors, an old GOES picture without header).
std::optional<PictureProjection> projectionForPicture(GeoFamily family, std::string_view name);

// The view that a land mask file was made for, matched without regard to case.
std::optional<PictureProjection> projectionForOverlay(std::string_view overlayFile);

} // namespace satviews
