/*
 * Builds the table of sector views once and finds a picture's projection from its family and name,
 * or from a land-mask file name. buildViews pairs each satellite's GeoProjection with a Layout,
 * which holds a scale and the position of the disc centre, to form a PictureProjection.
 * overlayForPicture turns a picture name into an overlay file name, which projectionForOverlay
 * then looks up in the table. PictureProjection chains the GeoProjection step (latitude/longitude
 * to map units) with the linear step from map units to pixels.
 */
#include "sat_view.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace satviews {

namespace {

// The boundary map's scales: 12800 map units span 805, 2415 or 4830 pixels.
constexpr double kDiscScale = 805.0 / 12800.0;
// Sectors are cut from a 2500-pixel disc; 6400 units to the limb is 1207.5 pixels.
constexpr double kSectorScale = 2415.0 / 12800.0;
constexpr double kEuropeScale = 4830.0 / 12800.0;

// Our own layouts for the other broadcasts, in pixels per map unit.
constexpr double kFullDiscScale = 800.0 / 12800.0;
// 0.09375 pixels per unit puts the limb 600 pixels from the centre, so a hemisphere picture is
// clipped east and west.
constexpr double kHemisphereScale = 1.5 * kFullDiscScale;
// 0.125 pixels per unit puts the limb exactly 800 pixels from the centre, so one quadrant fills
// the picture.
constexpr double kQuadrantScale = 2.0 * kFullDiscScale;

// GOES Earth columns start here; make() adds this offset to column0.
constexpr int kGoesFirstColumn = 40;

const GeoProjection kMeteosat(0.0, ScanKind::SpinStabilised);
const GeoProjection kMeteosatIndianOcean(63.0, ScanKind::SpinStabilised);
const GeoProjection kGoesEast(-75.0, ScanKind::ThreeAxis);
const GeoProjection kGoesWest(-135.0, ScanKind::ThreeAxis);
const GeoProjection kGms(140.0, ScanKind::SpinStabilised);

// column0 and row0 are where map (0, 0), the sub-satellite point, lands, counted from the first
// Earth column.
struct Layout {
    double scale;
    double column0;
    double row0;
};

// A is north-west, B north-east (centre at the bottom-left), C south-west (centre top-right) and D
// south-east (centre top-left); any other letter falls to D.
Layout quadrant(char which) {
    // The north-west quadrant shows the disc from its centre to the north and west
    // limbs, so the centre sits at the bottom-right corner.
    switch (which) {
    case 'A':
        return {kQuadrantScale, 800.0, 800.0};
    case 'B':
        return {kQuadrantScale, 0.0, 800.0};
    case 'C':
        return {kQuadrantScale, 800.0, 0.0};
    default:
        return {kQuadrantScale, 0.0, 0.0};
    }
}

// Limb 400 pixels from a centre at (400, 400), so the disc just fills the 800 by 800 Earth area.
constexpr Layout kFullDisc{kFullDiscScale, 400.0, 400.0};
// Equator at row 640 with the north limb at 640 - 600 = 40; the southern layout puts the equator
// at row 160 and the south limb at 760.
constexpr Layout kNorthernHemisphere{kHemisphereScale, 400.0, 640.0};
constexpr Layout kSouthernHemisphere{kHemisphereScale, 400.0, 160.0};

// The contiguous United States, fitted into the picture with a small margin.
Layout unitedStates(const GeoProjection& geo) {
    // Bounds start inverted so that the first visible point sets them.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    // A 1-degree grid over 125-65 W and 24-50 N (61 by 27 points); points beyond the limb are
    // skipped.
    for (int i = 0; i <= 60; ++i) {
        for (int j = 0; j <= 26; ++j) {
            const auto map = geo.toMap({24.0 + j, -125.0 + i});
            if (!map)
                continue;
            minX = std::min(minX, map->x);
            maxX = std::max(maxX, map->x);
            minY = std::min(minY, map->y);
            maxY = std::max(maxY, map->y);
        }
    }
    // The larger extent fills 760 pixels, a 20-pixel margin on each side. column0 = 400 + scale *
    // midX makes the box's middle land at column 400, since 400 + scale * midX - scale * midX =
    // 400.
    const double scale = 760.0 / std::max(maxX - minX, maxY - minY);
    return {scale, 400.0 + scale * 0.5 * (minX + maxX), 400.0 + scale * 0.5 * (minY + maxY)};
}

// Layout columns count from the first Earth column, so firstColumn is added to column0 as well as
// stored.
PictureProjection make(const GeoProjection& geo, Layout layout, int firstColumn) {
    return PictureProjection(geo, layout.scale, layout.column0 + firstColumn, layout.row0,
                             firstColumn);
}

std::vector<SectorView> buildViews() {
    std::vector<SectorView> views;
    const GeoFamily met = GeoFamily::Meteosat;

    views.push_back({"DTOTX.ORL", met, "DTOT", "Meteosat whole disc",
                     PictureProjection(kMeteosat, kDiscScale, 400.0, 401.0, 0)});
    // Sector k lies in grid column k % 3 and grid row k / 3. Subtracting its origin moves the disc
    // centre (1250, 1253) into the sector's frame. D5 (k = 4, origin 850) gets (400, 403). D1 gets
    // (1200, 1203), which puts the centre beyond the bottom-right corner: the north-west sector.
    for (int k = 0; k < 9; ++k) {
        const double ox = 50.0 + 800.0 * (k % 3);
        const double oy = 50.0 + 800.0 * (k / 3);
        const std::string digit(1, static_cast<char>('1' + k));
        views.push_back({"D" + digit + "X.ORL", met, "D" + digit, "Meteosat sector " + digit,
                         PictureProjection(kMeteosat, kSectorScale, 1250.0 - ox, 1253.0 - oy, 0)});
    }
    // C02 starts at (1700, 130) of the 5000-pixel disc, giving column0 800 and row0 2376; C03
    // starts 800 columns further east at column0 0.
    views.push_back(
        {"C02X.ORL", met, "C02", "Meteosat western Europe, high resolution",
         PictureProjection(kMeteosat, kEuropeScale, 2500.0 - 1700.0, 2506.0 - 130.0, 0)});
    views.push_back(
        {"C03X.ORL", met, "C03", "Meteosat eastern Europe, high resolution",
         PictureProjection(kMeteosat, kEuropeScale, 2500.0 - 2500.0, 2506.0 - 130.0, 0)});
    // LR and LZ share one layout; only their names and files differ.
    views.push_back({"LRX.ORL", met, "LR", "Indian Ocean, northern hemisphere (IR)",
                     make(kMeteosatIndianOcean, kNorthernHemisphere, 0)});
    views.push_back({"LYX.ORL", met, "LY", "Indian Ocean, southern hemisphere (IR)",
                     make(kMeteosatIndianOcean, kSouthernHemisphere, 0)});
    views.push_back({"LZX.ORL", met, "LZ", "Indian Ocean, northern hemisphere (VIS)",
                     make(kMeteosatIndianOcean, kNorthernHemisphere, 0)});
    // Iterating the std::string visits the four letters only, not its terminator.
    for (char q : std::string("ABCD")) {
        views.push_back({std::string("MET_GMS") + q + ".ORL", met, std::string("GMS") + q,
                         std::string("GMS relay, quadrant ") + q, make(kGms, quadrant(q), 0)});
    }
    views.push_back({"MET_GMSN.ORL", met, "GMSN", "GMS relay, northern hemisphere",
                     make(kGms, kNorthernHemisphere, 0)});
    views.push_back({"MET_GMSS.ORL", met, "GMSS", "GMS relay, southern hemisphere",
                     make(kGms, kSouthernHemisphere, 0)});

    for (char q : std::string("ABCD")) {
        views.push_back({std::string("GMS") + q + ".ORL", GeoFamily::Gms, std::string(1, q),
                         std::string("GMS quadrant ") + q, make(kGms, quadrant(q), 0)});
    }
    views.push_back({"GMSH.ORL", GeoFamily::Gms, "H", "GMS whole disc", make(kGms, kFullDisc, 0)});

    // GOES 9 and GOES 10 both use the 135 W projection. Every prefix is six characters long, which
    // overlayForPicture relies on when it reads the sector at offset 6.
    struct GoesSatellite {
        const char* prefix;
        const GeoProjection* geo;
    };
    const std::array<GoesSatellite, 3> goes = {
        {{"GOES8_", &kGoesEast}, {"GOES9_", &kGoesWest}, {"GOES10", &kGoesWest}}};
    for (const auto& sat : goes) {
        const std::string p = sat.prefix;
        const GeoProjection& geo = *sat.geo;
        // Picture names are the prefix, the sector and "IR"; overlay files are the prefix and the
        // sector.
        const auto add = [&](const char* sector, const char* what, Layout layout) {
            views.push_back({p + sector + ".ORL", GeoFamily::Goes, p + sector + "IR",
                             p + " " + what, make(geo, layout, kGoesFirstColumn)});
        };
        add("NE", "north-east quadrant", quadrant('B'));
        add("NW", "north-west quadrant", quadrant('A'));
        add("SE", "south-east quadrant", quadrant('D'));
        add("SW", "south-west quadrant", quadrant('C'));
        // Recomputed for each satellite because the box depends on where the satellite sits.
        add("US", "contiguous United States", unitedStates(geo));
        add("NH", "northern hemisphere", kNorthernHemisphere);
        add("FD", "whole disc", kFullDisc);
    }
    return views;
}

bool sameText(std::string_view a, std::string_view b) {
    // Characters are cast to unsigned char before std::toupper, whose behaviour is undefined for
    // negative values other than EOF.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

bool startsWith(std::string_view s, std::string_view prefix) {
    // substr clamps to the string's length, so a shorter s simply compares unequal.
    return s.substr(0, prefix.size()) == prefix;
}

std::string overlayForPicture(GeoFamily family, std::string_view s) {
    // Returns '\0' past the end, so short names fail the character tests instead of reading out of
    // range.
    const auto at = [&](std::size_t i) { return i < s.size() ? s[i] : '\0'; };
    switch (family) {
    case GeoFamily::Meteosat:
        if (startsWith(s, "DTOT") || startsWith(s, "CTOT") || startsWith(s, "ETOT"))
            return "DTOTX.ORL";
        // The visible and water-vapour sectors C1-C9 and E1-E9 share the infrared D masks. This
        // test must come before the C0 test only for digits 1-9, so "C02" falls through to the
        // next branch.
        if ((at(0) == 'C' || at(0) == 'D' || at(0) == 'E') && at(1) >= '1' && at(1) <= '9')
            return std::string("D") + at(1) + "X.ORL";
        if (startsWith(s, "C0") && (at(2) == '2' || at(2) == '3'))
            return std::string("C0") + at(2) + "X.ORL";
        if (at(0) == 'L' && (at(1) == 'R' || at(1) == 'Y' || at(1) == 'Z'))
            return std::string("L") + at(1) + "X.ORL";
        if (startsWith(s, "GMS") && std::string_view("ABCDNS").find(at(3)) != std::string::npos &&
            at(3) != '\0')
            return std::string("MET_GMS") + at(3) + ".ORL";
        return {};
    case GeoFamily::Goes: {
        if (!(startsWith(s, "GOES8_") || startsWith(s, "GOES9_") || startsWith(s, "GOES10")))
            return {};
        // The name is at least six characters here, so substr(6, 2) cannot throw. The overlay
        // keeps the first eight characters, dropping a suffix such as "IR".
        const std::string_view sector = s.substr(6, 2);
        for (std::string_view known : {"NE", "NW", "SE", "SW", "US", "NH", "FD"}) {
            if (sector == known)
                return std::string(s.substr(0, 8)) + ".ORL";
        }
        return {};
    }
    case GeoFamily::Gms:
        // GMS names are a single letter; longer ones (MANAM, TEST) are not views.
        if (s.size() != 1)
            return {};
        if (at(0) >= 'A' && at(0) <= 'D')
            return std::string("GMS") + at(0) + ".ORL";
        // Water-vapour letters map onto the infrared quadrants: 'K' - 10 is 'A', and 'M' becomes
        // 'C'.
        if (at(0) >= 'K' && at(0) <= 'N')
            return std::string("GMS") + static_cast<char>(at(0) - 10) + ".ORL";
        if (at(0) >= 'H' && at(0) <= 'J')
            return "GMSH.ORL";
        return {};
    }
    return {};
}

} // namespace

PictureProjection::PictureProjection(GeoProjection geo, double pixelsPerMapUnit, double column0,
                                     double row0, int firstColumn)
    : m_geo(geo), m_scale(pixelsPerMapUnit), m_column0(column0), m_row0(row0),
      m_firstColumn(firstColumn) {}

PicturePoint PictureProjection::mapToPicture(MapPoint map) const {
    // column0 already includes firstColumn, so the result is a column of the whole 840-column
    // picture.
    return {m_column0 - m_scale * map.x, m_row0 - m_scale * map.y};
}

MapPoint PictureProjection::pictureToMap(PicturePoint picture) const {
    return {(m_column0 - picture.column) / m_scale, (m_row0 - picture.row) / m_scale};
}

std::optional<PicturePoint> PictureProjection::toPicture(LatLon point) const {
    // Empty only for points beyond the limb; the pixel may still fall outside the picture.
    const auto map = m_geo.toMap(point);
    if (!map)
        return std::nullopt;
    return mapToPicture(*map);
}

std::optional<LatLon> PictureProjection::fromPicture(PicturePoint picture) const {
    return m_geo.fromMap(pictureToMap(picture));
}

const std::vector<SectorView>& sectorViews() {
    // A function-local static, built on first call and shared afterwards.
    static const std::vector<SectorView> views = buildViews();
    return views;
}

std::optional<PictureProjection> projectionForOverlay(std::string_view overlayFile) {
    // The first match in table order wins; the projection is returned by value.
    for (const auto& view : sectorViews()) {
        if (sameText(view.overlayFile, overlayFile))
            return view.projection;
    }
    return std::nullopt;
}

std::optional<PictureProjection> projectionForPicture(GeoFamily family, std::string_view name) {
    // A Meteosat name is four characters padded with spaces; the view is chosen by
    // the code before them.
    const std::size_t end = name.find(' ');
    const std::string overlay = overlayForPicture(family, name.substr(0, end));
    if (overlay.empty())
        return std::nullopt;
    return projectionForOverlay(overlay);
}

} // namespace satviews
