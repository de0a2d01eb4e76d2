#include "geo_earth_picture.h"

#include "meteosat_ir_scale.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {

using satviews::GeoFamily;

bool digit19(char c) {
    return c >= '1' && c <= '9';
}

// The channel of a Meteosat picture name, in the order the reception window tests
// them.
SensorChannel meteosatChannel(const std::string& s) {
    const char a = s.empty() ? '\0' : s[0];
    const char b = s.size() > 1 ? s[1] : '\0';
    if ((a == 'C' && digit19(b)) || s.rfind("CTOT", 0) == 0 || s.rfind("C02", 0) == 0 ||
        s.rfind("C03", 0) == 0 || (a == 'L' && b == 'Z'))
        return SensorChannel::Visible;
    if ((a == 'E' && digit19(b)) || s.rfind("ETOT", 0) == 0)
        return SensorChannel::WaterVapour;
    return SensorChannel::Infrared;
}

SensorChannel gmsChannel(char c) {
    if (c == 'I')
        return SensorChannel::Visible;
    if (c >= 'K' && c <= 'N')
        return SensorChannel::WaterVapour;
    return SensorChannel::Infrared;
}

bool isMeteosatSchemeCode(const std::string& code) {
    return code.size() >= 2 && (code[0] == 'C' || code[0] == 'D' || code[0] == 'E') &&
           code[1] >= '0' && code[1] <= '9';
}

std::string trimmed(const std::string& s) {
    const auto end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// A GOES sector name as the New GOES header decoder builds it: satellite part,
// sector, channel part ("GOES8_NHIR"). The old GOES broadcasts have no header;
// their pictures use the same views, the whole disc unless the code names a
// sector.
std::optional<GeoEarthView> goesView(const WefaxPicture& picture) {
    std::string sector = picture.code.substr(0, 2);
    const bool known = sector == "NE" || sector == "NW" || sector == "SE" || sector == "SW" ||
                       sector == "US" || sector == "NH" || sector == "FD";
    if (!known) {
        if (picture.family == WefaxFamily::NewGoes)
            return std::nullopt;
        sector = "FD";
    }
    const char* satellite = picture.goesSatellite == 'I'   ? "GOES8_"
                            : picture.goesSatellite == 'J' ? "GOES9_"
                            : picture.goesSatellite == 'K' ? "GOES10"
                                                           : nullptr;
    if (!satellite)
        return std::nullopt;
    SensorChannel channel = SensorChannel::Infrared;
    const char* suffix = "IR";
    if (picture.goesChannel == 'V') {
        channel = SensorChannel::Visible;
        suffix = "VS";
    } else if (picture.goesChannel == 'W') {
        channel = SensorChannel::WaterVapour;
        suffix = "WV";
    }
    const std::string name = std::string(satellite) + sector + suffix;
    // The views are keyed by the infrared name; the channel part does not move them.
    const auto projection =
        satviews::projectionForPicture(GeoFamily::Goes, std::string(satellite) + sector + "IR");
    if (!projection)
        return std::nullopt;
    return GeoEarthView{*projection, channel, name};
}

} // namespace

std::optional<GeoEarthView> earthViewFor(const WefaxPicture& picture) {
    const std::string code = trimmed(picture.code);
    switch (picture.family) {
    case WefaxFamily::Meteosat: {
        const auto projection = satviews::projectionForPicture(GeoFamily::Meteosat, code);
        if (!projection)
            return std::nullopt;
        return GeoEarthView{*projection, meteosatChannel(code), code};
    }
    case WefaxFamily::NewGoes:
        // A code of the Meteosat scheme makes the picture a Meteosat one.
        if (isMeteosatSchemeCode(code) && !picture.goesMarker) {
            const auto projection = satviews::projectionForPicture(GeoFamily::Meteosat, code);
            if (!projection)
                return std::nullopt;
            return GeoEarthView{*projection, meteosatChannel(code), code};
        }
        return goesView(picture);
    case WefaxFamily::Goes:
        return goesView(picture);
    case WefaxFamily::Gms: {
        // The decoder names a GMS picture by the first letter of its code, except
        // the administrative "MAN" and test "T…" pictures.
        if (code.empty() || code.rfind("MAN", 0) == 0 || (code[0] == 'T' && code.size() > 1))
            return std::nullopt;
        const std::string name(1, code[0]);
        const auto projection = satviews::projectionForPicture(GeoFamily::Gms, name);
        if (!projection)
            return std::nullopt;
        return GeoEarthView{*projection, gmsChannel(code[0]), name};
    }
    }
    return std::nullopt;
}

GeoEarthPicture::GeoEarthPicture(GeoEarthView view, std::shared_ptr<const EarthScene> scene)
    : m_view(std::move(view)), m_scene(std::move(scene)) {}

std::uint8_t GeoEarthPicture::annotation(double row) const {
    // Eight steps from black at the top to white at the bottom.
    const int step = std::clamp(static_cast<int>(row * 8.0 / satviews::kPictureHeight), 0, 7);
    return static_cast<std::uint8_t>(step * 255 / 7);
}

void GeoEarthPicture::renderRow(int y, int rows, std::span<std::uint8_t> out) const {
    if (out.empty() || rows <= 0)
        return;
    const satviews::PictureProjection& projection = m_view.projection;
    // Pixel (column, row) of the 840 x 800 picture is the sample at that point
    // exactly; other sizes sample the same picture at their pixel centres.
    const double row = (y + 0.5) * satviews::kPictureHeight / rows - 0.5;
    const double scale =
        static_cast<double>(satviews::kPictureWidth) / static_cast<double>(out.size());
    const bool wantHumidity = m_view.channel == SensorChannel::WaterVapour;
    for (std::size_t x = 0; x < out.size(); ++x) {
        const double column = (static_cast<double>(x) + 0.5) * scale - 0.5;
        if (!projection.holdsColumn(static_cast<int>(std::lround(column)))) {
            out[x] = annotation(row);
            continue;
        }
        const auto point = projection.fromPicture({column, row});
        if (!point) {
            out[x] = 0;
            continue;
        }
        const SceneSample s = m_scene->at(*point, wantHumidity);
        int grey = 0;
        switch (m_view.channel) {
        case SensorChannel::Visible:
            grey = visibleGrey(s.reflectance);
            break;
        case SensorChannel::Infrared:
            grey = satviews::meteosatIrPixel(s.temperatureK);
            break;
        case SensorChannel::WaterVapour:
            grey = waterVapourGrey(s.humidity);
            break;
        }
        out[x] = static_cast<std::uint8_t>(std::clamp(grey, 0, 255));
    }
}

std::shared_ptr<const PictureSource> makeGeoEarthPicture(const WefaxPicture& picture,
                                                         std::shared_ptr<const EarthScene> scene) {
    auto view = earthViewFor(picture);
    if (!view || !scene)
        return nullptr;
    return std::make_shared<GeoEarthPicture>(std::move(*view), std::move(scene));
}

} // namespace synth
