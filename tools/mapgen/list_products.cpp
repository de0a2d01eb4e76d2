/*
 * Builds the text lists shipped with the programs. The place list reads the time-zone table line
 * by line, turns each zone's position and name into a Place, and sorts it by area. It then writes
 * the fixed United Kingdom towns, every UK, USA, Canada and Europe zone, and one zone for each
 * other country, taken in turn from each area up to 200 places. The other lists are built from
 * fixed names.
 */
#include "list_products.h"

#include <QFile>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

namespace mapgen {

namespace {

// Upper bound on LOCLIST.TXT entries; the UK towns and the primary areas come first, so other
// areas get only what is left.
constexpr std::size_t kMaxPlaces = 200;

struct Place {
    std::string area;
    std::string name;
    double latDeg;
    double lonWestDeg;
};

// Towns of the United Kingdom beside London, which the time-zone table alone
// gives: positions of the town centres to a hundredth of a degree, west positive.
const std::array<Place, 34> kUnitedKingdom = {{
    {"UK", "Aberdeen", 57.15, 2.09},    {"UK", "Belfast", 54.60, 5.93},
    {"UK", "Birmingham", 52.48, 1.90},  {"UK", "Brighton", 50.82, 0.14},
    {"UK", "Bristol", 51.45, 2.59},     {"UK", "Cambridge", 52.21, -0.12},
    {"UK", "Cardiff", 51.48, 3.18},     {"UK", "Carlisle", 54.89, 2.93},
    {"UK", "Dover", 51.13, -1.31},      {"UK", "Dundee", 56.46, 2.97},
    {"UK", "Edinburgh", 55.95, 3.19},   {"UK", "Exeter", 50.72, 3.53},
    {"UK", "Glasgow", 55.86, 4.25},     {"UK", "Hull", 53.74, 0.33},
    {"UK", "Inverness", 57.48, 4.22},   {"UK", "Ipswich", 52.06, -1.16},
    {"UK", "Leeds", 53.80, 1.55},       {"UK", "Leicester", 52.64, 1.13},
    {"UK", "Lerwick", 60.15, 1.15},     {"UK", "Liverpool", 53.41, 2.98},
    {"UK", "Londonderry", 55.00, 7.32}, {"UK", "Manchester", 53.48, 2.24},
    {"UK", "Newcastle", 54.98, 1.61},   {"UK", "Norwich", 52.63, -1.30},
    {"UK", "Nottingham", 52.95, 1.15},  {"UK", "Oxford", 51.75, 1.26},
    {"UK", "Plymouth", 50.38, 4.14},    {"UK", "Portsmouth", 50.80, 1.09},
    {"UK", "Reading", 51.45, 0.97},     {"UK", "Sheffield", 53.38, 1.47},
    {"UK", "Southampton", 50.90, 1.40}, {"UK", "Stornoway", 58.21, 6.39},
    {"UK", "Swansea", 51.62, 3.94},     {"UK", "York", 53.96, 1.08},
}};

// ISO 6709 "+DDMM+DDDMM" or "+DDMMSS+DDDMMSS".
bool parsePosition(const std::string& text, double& lat, double& lonEast) {
    // Searching from index 1 skips the latitude's own sign, so split lands on the longitude's
    // sign.
    std::size_t split = text.find_first_of("+-", 1);
    if (split == std::string::npos)
        return false;
    const auto angle = [](const std::string& part, int degreeDigits, double& out) {
        // Needs the sign, the degree digits and two minute digits; "+5130" passes, "+513" does
        // not.
        if (part.size() < 1 + static_cast<std::size_t>(degreeDigits) + 2)
            return false;
        const double sign = part[0] == '-' ? -1.0 : 1.0;
        const std::string digits = part.substr(1);
        const double deg = std::stod(digits.substr(0, degreeDigits));
        const double min = std::stod(digits.substr(degreeDigits, 2));
        const double sec = digits.size() >= static_cast<std::size_t>(degreeDigits) + 4
                               ? std::stod(digits.substr(degreeDigits + 2, 2))
                               : 0.0;
        // "+5130-00007" gives latitude 51 + 30/60 = 51.5 and longitude -(0 + 7/60), about -0.117.
        out = sign * (deg + min / 60.0 + sec / 3600.0);
        return true;
    };
    return angle(text.substr(0, split), 2, lat) && angle(text.substr(split), 3, lonEast);
}

// Country codes take precedence over the zone name, so Europe/London falls in UK; a zone whose
// prefix matches no case falls into "Atl".
std::string areaFor(const std::string& country, const std::string& zone) {
    if (country == "GB" || country == "GG" || country == "JE" || country == "IM")
        return "UK";
    if (country == "US" || country == "CA")
        return "USC";
    const std::string continent = zone.substr(0, zone.find('/'));
    if (continent == "Europe" || zone == "Atlantic/Reykjavik" || zone == "Atlantic/Faroe" ||
        zone == "Atlantic/Canary" || zone == "Atlantic/Madeira" || zone == "Atlantic/Azores")
        return "Eur";
    if (continent == "Africa")
        return "Afr";
    if (continent == "Asia")
        return "Asia";
    if (continent == "America")
        return "Am";
    if (continent == "Australia" || continent == "Pacific")
        return "Pac";
    if (continent == "Indian")
        return "Ind";
    if (continent == "Antarctica")
        return "Ant";
    return "Atl";
}

std::string formatPlace(const Place& p) {
    // snprintf cuts a line that does not fit in 96 bytes rather than overrunning the buffer.
    char line[96];
    std::snprintf(line, sizeof line, "%s %s %.2f %.2f\n", p.area.c_str(), p.name.c_str(), p.latDeg,
                  p.lonWestDeg);
    return line;
}

} // namespace

std::string buildPlaceList(const QString& zoneTablePath) {
    QFile file(zoneTablePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    std::vector<Place> primary; // UK, USA and Canada, Europe
    std::map<std::string, std::vector<Place>> others;
    std::set<std::string> countriesSeen;
    while (!file.atEnd()) {
        const std::string line = file.readLine().toStdString();
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::size_t start = 0;
        // At most three tab-separated fields are taken, so a fourth comment column is never read
        // into the zone name.
        while (fields.size() < 3) {
            const std::size_t tab = line.find('\t', start);
            fields.push_back(
                line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        if (fields.size() < 3)
            continue;
        std::string zone = fields[2];
        // The line ending remains when the zone is the last field on the line.
        while (!zone.empty() && (zone.back() == '\n' || zone.back() == '\r'))
            zone.pop_back();
        double lat = 0.0;
        double lonEast = 0.0;
        if (!parsePosition(fields[1], lat, lonEast))
            continue;
        // Longitude is negated to the west-positive convention of the UK table; rfind gives npos
        // for a name without '/', and npos + 1 wraps to 0, keeping the whole name.
        Place p{areaFor(fields[0], zone), zone.substr(zone.rfind('/') + 1), lat, -lonEast};
        // Primary areas keep every zone, so a country with several zones appears several times.
        if (p.area == "UK" || p.area == "USC" || p.area == "Eur") {
            primary.push_back(p);
        } else if (countriesSeen.insert(fields[0]).second) {
            // Elsewhere one place a country: the table lists a country's main zone
            // first.
            others[p.area].push_back(p);
        }
    }
    // The fixed UK towns come first, ahead of the UK zones of the table.
    std::vector<Place> places(kUnitedKingdom.begin(), kUnitedKingdom.end());
    places.insert(places.end(), primary.begin(), primary.end());
    // Fill the rest of the list taking the other areas in turn.
    std::map<std::string, std::size_t> next;
    bool added = true;
    // Round-robin over areas in key order, one place from each per pass, until 200 places or until
    // every area is used up.
    while (places.size() < kMaxPlaces && added) {
        added = false;
        for (auto& [area, list] : others) {
            std::size_t& i = next[area];
            if (i < list.size() && places.size() < kMaxPlaces) {
                places.push_back(list[i++]);
                added = true;
            }
        }
    }
    // Reached when the UK towns and the primary zones alone exceed 200; the list is cut at 200.
    if (places.size() > kMaxPlaces)
        places.resize(kMaxPlaces);
    std::string text;
    for (const auto& p : places)
        text += formatPlace(p);
    return text;
}

std::string buildUrlList() {
    // Directories of element files; the programs append "elements", "twoline" or
    // "track.sat", or the user types the file's name.
    return "https://celestrak.org/NORAD/elements/\n"
           "https://celestrak.org/NORAD/elements/supplemental/\n"
           "http://celestrak.org/NORAD/elements/\n"
           "https://www.amsat.org/tle/current/\n";
}

std::string buildMeteosatNames() {
    std::string text;
    // Three whole-disc names, then D1 to D9, C1 to C9 and E1 to E9, then twelve further names, one
    // a line.
    for (const char* name : {"DTOT", "CTOT", "ETOT"})
        text += std::string(name) + "\n";
    for (char family : std::string("DCE")) {
        for (char sector = '1'; sector <= '9'; ++sector)
            text += std::string(1, family) + sector + "\n";
    }
    for (const char* name :
         {"C02", "C03", "LR", "LY", "LZ", "GMSN", "GMSS", "GMSA", "GMSB", "GMSC", "GMSD", "CTH"})
        text += std::string(name) + "\n";
    return text;
}

std::string buildGoesNames() {
    std::string text;
    // 3 satellites by 7 sectors by 3 channels give 63 names such as GOES8_FDIR, followed by "GOES"
    // alone.
    for (const char* satellite : {"GOES8_", "GOES10", "GOES9_"}) {
        for (const char* sector : {"FD", "NH", "US", "NE", "NW", "SE", "SW"}) {
            for (const char* channel : {"IR", "VS", "WV"})
                text += std::string(satellite) + sector + channel + "\n";
        }
    }
    text += "GOES\n";
    return text;
}

std::string buildGmsNames() {
    std::string text;
    // One line for each of the eleven letters.
    for (char name : std::string("ABCDHIJKLMN"))
        text += std::string(1, name) + "\n";
    return text;
}

} // namespace mapgen
