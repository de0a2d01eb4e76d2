/*
 * Turns positions and element values into map pixels and summary text boxes for the tracking
 * window, without drawing anything. mapPoint and mapPointRad project west longitude and latitude,
 * at two pixels per degree of latitude, onto the normal map or onto the alternate one, whose zero
 * meridian sits elsewhere and whose columns wrap. wrappedLine splits a line that crosses the map's
 * side edge, and footprintPoints traces a horizon circle as 37 map points. summaryLabels and
 * summaryColumn lay out the rows below the map from the same flags through configurableRows, so
 * labels and values line up; trackWindowHeight gives the height those rows need, and beepsFor
 * keeps rise and set state in the caller's BeepState.
 */
#include "track_layout.h"

#include "day_number.h"
#include "include/skorval.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <numbers>

namespace skorval {

namespace {

// The single byte appended after every angle in the value texts.
constexpr char kDegree = static_cast<char>(176);
// The Earth's radius the footprint is drawn with.
constexpr double kFootprintEarthRadiusKm = 6370.0;

// Only the alternate map wraps: a negative column there moves right by the map's width, so
// mapPoint(30, 0, true) gives 47 − 52 = −5 and then 629.
int wrapColumn(int x, bool alternate) {
    if (!alternate)
        return x;
    return x < 0 ? x + kMapWidth : x;
}

// Pixel coordinates of points far off the map (the unknown latitude) stay well
// inside int.
int truncated(double v) {
    // The negated test also sends NaN to the low bound. Inside the range the cast truncates toward
    // zero, so 158.5 becomes 158.
    if (!(v > -1e6))
        return -1000000;
    if (v > 1e6)
        return 1000000;
    return static_cast<int>(v);
}

std::string format(const char* pattern, double value, char a, char b = '\0') {
    char text[64];
    // A b of '\0' selects the one-character form; snprintf cuts any text longer than 63 bytes.
    if (b != '\0')
        std::snprintf(text, sizeof(text), pattern, value, a, b);
    else
        std::snprintf(text, sizeof(text), pattern, value, a);
    return text;
}

std::tm brokenDown(std::int64_t time, bool localTime) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm parts{};
    // parts starts zeroed; localtime_r follows the process's time zone, while gmtime_r gives UTC.
    if (localTime)
        localtime_r(&t, &parts);
    else
        gmtime_r(&t, &parts);
    return parts;
}

std::string clockText(int hour, int minute, int second) {
    char text[32];
    // Hours are not reduced modulo 24, so a countdown shows up to 95 hours within the four-day
    // limit of eventTexts.
    std::snprintf(text, sizeof(text), " %2d:%02d:%02d", hour, minute, second);
    return text;
}

// The rows of the configurable summary below azimuth and elevation, in order.
struct SummaryRows {
    // −1 marks a row the flags leave out; the other fields hold the row's top y.
    int latitude = -1, longitude = -1, rise = -1, pass = -1, max = -1;
};

SummaryRows configurableRows(std::uint32_t flags) {
    SummaryRows rows;
    // Rows start below azimuth and elevation and stack without gaps in a fixed order, so with only
    // SKORVAL_ROW_PASS set the pass row takes the third row, 405.
    int y = kFirstValueRow + 2 * kRowHeight;
    if (flags & SKORVAL_ROW_LAT_LONG) {
        rows.latitude = y;
        rows.longitude = y + kRowHeight;
        y += 2 * kRowHeight;
    }
    if (flags & SKORVAL_ROW_RISE) {
        rows.rise = y;
        y += kRowHeight;
    }
    if (flags & SKORVAL_ROW_PASS) {
        rows.pass = y;
        y += kRowHeight;
    }
    if (flags & SKORVAL_ROW_MAX)
        rows.max = y;
    return rows;
}

TextBox box(int x, int y, std::string text, TextStyle style) {
    return TextBox{x, y, kColumnWidth, kRowHeight, std::move(text), style};
}

} // namespace

MapPoint mapPoint(double westLongitudeDeg, double latitudeDeg, bool alternate) {
    const int zero = alternate ? kAlternateZeroColumn : kWrapWidth;
    // West longitudes run leftwards from the zero column: mapPoint(90, 45, false) gives x = 317 −
    // truncated(158.5) = 159 and y = 180 − 90 = 90, and the unknown latitude −1000 lands at y =
    // 2180, below the map.
    const int x = zero - truncated(westLongitudeDeg * kWrapWidth / 180.0);
    return {wrapColumn(x, alternate), 180 - truncated(2.0 * latitudeDeg)};
}

MapPoint mapPointRad(double westLongitudeRad, double latitudeRad, bool alternate) {
    constexpr double pi = 3.141592653589793;
    const int zero = alternate ? kAlternateZeroColumn : kWrapWidth;
    // The same projection in radians: π/2 west and π/4 north also give (159, 90).
    const int x = zero - truncated(westLongitudeRad * kWrapWidth / pi);
    return {wrapColumn(x, alternate), 180 - truncated(360.0 * latitudeRad / pi)};
}

std::vector<MapSegment> wrappedLine(MapPoint a, MapPoint b) {
    // A horizontal jump of kWrapWidth columns or more is taken as a crossing of the side edge, not
    // as a line across the map.
    if (std::abs(b.x - a.x) < kWrapWidth)
        return {{a, b}};
    if (a.x > b.x)
        std::swap(a, b);
    // After the swap a is the left end; a right end on or past the right edge column needs only
    // the piece from the left edge at b's height to a.
    if (b.x >= kRightEdgeColumn)
        return {{{0, b.y}, a}};
    // Where the straight line through the edge meets it, with the map closed into
    // a cylinder: the left part spans a.x columns of the a.x + 633 − b.x crossed.
    const int ye = (b.y - a.y) * a.x / (a.x + kRightEdgeColumn - b.x) + a.y;
    // With a = (5, 110) and b = (630, 100), ye = −10 × 5 / 8 + 110, where integer division gives
    // −6, so 104; the pieces are (0, 104) to (5, 110) and (633, 104) to (630, 100).
    return {{{0, ye}, a}, {{kRightEdgeColumn, ye}, b}};
}

// The two diagonals of an X, each running from −5 to +5 pixels on both axes round the point.
std::array<MapSegment, 2> locationMark(MapPoint at) {
    return {MapSegment{{at.x - 5, at.y - 5}, {at.x + 5, at.y + 5}},
            MapSegment{{at.x - 5, at.y + 5}, {at.x + 5, at.y - 5}}};
}

std::array<MapPoint, 37> footprintPoints(double xKm, double yKm, double zKm, bool alternate) {
    constexpr double R = kFootprintEarthRadiusKm;
    const double r2 = xKm * xKm + yKm * yKm + zKm * zKm;
    // The horizon circle lies in the plane through c = s × R²/r², perpendicular
    // to s, with radius R √(1 − R²/r²). Inside the Earth there is no horizon.
    const double m = r2 > R * R ? R * R / r2 : 1.0;
    // At or inside radius R, m is 1, so c is the position itself and the radius is 0: all 37
    // points fall on that one point.
    const double c[3] = {m * xKm, m * yKm, m * zKm};
    const double radius = R * std::sqrt(1.0 - m);
    // u1 is horizontal and perpendicular to c, since its dot product with c is c1·c0 − c0·c1 = 0;
    // it is then scaled to the circle's radius.
    double u1[3] = {c[1], -c[0], 0.0};
    double n1 = std::hypot(u1[0], u1[1]);
    if (n1 < 1e-9) {
        // Straight over a pole: any horizontal direction serves.
        u1[0] = 1.0;
        u1[1] = 0.0;
        n1 = 1.0;
    }
    for (double& v : u1)
        v *= radius / n1;
    // u2 = c × u1 is perpendicular to both and completes the circle's plane; the guard on n2
    // leaves it zero, rather than dividing by zero, when the radius is 0.
    double u2[3] = {c[1] * u1[2] - c[2] * u1[1], c[2] * u1[0] - c[0] * u1[2],
                    c[0] * u1[1] - c[1] * u1[0]};
    const double n2 = std::sqrt(u2[0] * u2[0] + u2[1] * u2[1] + u2[2] * u2[2]);
    for (double& v : u2)
        v = n2 > 0.0 ? v * radius / n2 : 0.0;

    std::array<MapPoint, 37> points{};
    // k runs from 0 to 36 in steps of 10°, so the last point repeats the first and the ring
    // closes.
    for (int k = 0; k <= 36; ++k) {
        const double angle = k * 10.0 * std::numbers::pi / 180.0;
        // The circle's sines and cosines to four places, as the table was kept.
        const double ck = std::round(std::cos(angle) * 10000.0) / 10000.0;
        const double sk = std::round(std::sin(angle) * 10000.0) / 10000.0;
        double p[3];
        for (int i = 0; i < 3; ++i)
            p[i] = u1[i] * ck - u2[i] * sk + c[i];
        // The clamp keeps asin's argument within [−1, 1] against rounding; atan2 of the point's y
        // and x is passed on as the west longitude.
        const double pz = std::clamp(p[2], -R, R);
        points[k] = mapPointRad(std::atan2(p[1], p[0]), std::asin(pz / R), alternate);
    }
    return points;
}

int trackWindowHeight(std::uint32_t flags) {
    // The fixed summary is 452 high whatever the row flags; the configurable one grows from 407 by
    // 30 for latitude and longitude and by 15 for each other row, so all rows give 407 + 30 + 45 =
    // 482.
    if (!(flags & SKORVAL_CONFIGURABLE_SUMMARY))
        return 452;
    int height = 407;
    if (flags & SKORVAL_ROW_LAT_LONG)
        height += 30;
    for (std::uint32_t row : {SKORVAL_ROW_RISE, SKORVAL_ROW_PASS, SKORVAL_ROW_MAX}) {
        if (flags & row)
            height += 15;
    }
    return height;
}

std::vector<TextBox> summaryLabels(std::uint32_t flags) {
    std::vector<TextBox> labels;
    const auto add = [&labels](int y, const char* text) {
        labels.push_back({0, y, kColumnWidth, kRowHeight, text, TextStyle::Label});
    };
    add(kFirstValueRow, "Az  :");
    add(kFirstValueRow + kRowHeight, "El  :");
    // Without SKORVAL_CONFIGURABLE_SUMMARY the labels take the fixed rows 405, 420 and 435, and
    // the row flags are ignored.
    if (!(flags & SKORVAL_CONFIGURABLE_SUMMARY)) {
        add(405, "Lat :");
        add(420, "Long:");
        add(435, "Rise:");
        return labels;
    }
    const SummaryRows rows = configurableRows(flags);
    if (rows.latitude >= 0) {
        add(rows.latitude, "Lat :");
        add(rows.longitude, "Long:");
    }
    if (rows.rise >= 0)
        add(rows.rise, "Rise:");
    if (rows.pass >= 0)
        add(rows.pass, "Pass:");
    if (rows.max >= 0)
        add(rows.max, "Max :");
    return labels;
}

std::string latitudeText(double latitudeDeg) {
    // A magnitude beyond 90° is the unknown-latitude marker and gives an empty text; otherwise
    // −12.345 prints as "  12.35°S".
    if (std::fabs(latitudeDeg) > 90.0)
        return {};
    return format("%7.2lf%c%c", std::fabs(latitudeDeg), kDegree, latitudeDeg >= 0.0 ? 'N' : 'S');
}

std::string longitudeText(double westLongitudeDeg) {
    // Positive values are west; −100.5 prints as " 100.50°E".
    return format("%7.2lf%c%c", std::fabs(westLongitudeDeg), kDegree,
                  westLongitudeDeg >= 0.0 ? 'W' : 'E');
}

std::string angleText(double degrees) {
    return format("%7.2lf%c", degrees, kDegree);
}

std::string maxElevationText(double degrees) {
    // One decimal in six places: 45.25 prints as "  45.2".
    return format("%6.1lf%c", degrees, kDegree);
}

EventTexts eventTexts(double nextEventDayNumber, double dayNumber, bool slip, bool localTime) {
    const double days = nextEventDayNumber - dayNumber;
    // The negated range test also treats NaN as unknown; events in the past or four or more days
    // ahead, and every event while the clock slips, show " Unknown " in both texts.
    if (slip || !(days >= 0.0 && days < 4.0))
        return {" Unknown ", " Unknown "};
    const std::tm at = brokenDown(calendarTimeFromDayNumber(nextEventDayNumber), localTime);
    // Whole seconds to go, truncated. Day numbers near 2.4 million carry some
    // tens of microseconds of rounding; the allowance keeps an event exactly on a
    // second from showing one second less.
    const auto seconds = static_cast<long>(days * 86400.0 + 1e-3);
    // The countdown splits the whole seconds into hours, minutes and seconds: 3.99 days is 344736
    // s, shown as 95:45:36; the clock text is the event's own time of day.
    return {clockText(static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                      static_cast<int>(seconds % 60)),
            clockText(at.tm_hour, at.tm_min, at.tm_sec)};
}

std::string printedDateText(std::int64_t time, bool localTime) {
    const std::tm at = brokenDown(time, localTime);
    char text[64];
    // Time above and day/month/year below, joined by a newline: noon UTC on 1 January 2000 gives
    // "12:00:00\n 1/01/2000".
    std::snprintf(text, sizeof(text), "%02d:%02d:%02d\n%2d/%02d/%04d", at.tm_hour, at.tm_min,
                  at.tm_sec, at.tm_mday, at.tm_mon + 1, at.tm_year + 1900);
    return text;
}

std::vector<TextBox> summaryColumn(int column, const ColumnValues& v, std::uint32_t flags,
                                   bool slip) {
    // Column n starts n column widths right of kFirstColumnLeft, so column 2 starts at 40 + 144 ×
    // 2; the name below is cut or padded to eight characters and set 8 pixels further in.
    const int x = kFirstColumnLeft + kColumnWidth * column;
    // Elevation 0 counts as up. While up, azimuth and elevation are bold; while down, the event
    // rows are bold instead.
    const bool up = v.elevationDeg >= 0.0;
    const TextStyle whenUp = up ? TextStyle::Bold : TextStyle::Value;
    const TextStyle whenDown = up ? TextStyle::Value : TextStyle::Bold;
    const EventTexts events =
        eventTexts(v.nextEventDayNumber, v.dayNumber, slip, (flags & SKORVAL_LOCAL_TIME) != 0);

    std::vector<TextBox> texts;
    std::string name = v.name.substr(0, 8);
    name.resize(8, ' ');
    texts.push_back({x + 8, kNameRow, kColumnWidth - 8, kRowHeight, name, TextStyle::Name});
    texts.push_back(box(x, kFirstValueRow, angleText(v.azimuthDeg), whenUp));
    texts.push_back(box(x, kFirstValueRow + kRowHeight, angleText(v.elevationDeg), whenUp));
    // The fixed summary has only latitude, longitude and the countdown; slip drops the countdown,
    // leaving five boxes.
    if (!(flags & SKORVAL_CONFIGURABLE_SUMMARY)) {
        texts.push_back(box(x, 405, latitudeText(v.latitudeDeg), TextStyle::Value));
        texts.push_back(box(x, 420, longitudeText(v.westLongitudeDeg), TextStyle::Value));
        if (!slip)
            texts.push_back(box(x, 435, events.countdown, whenDown));
        return texts;
    }
    const SummaryRows rows = configurableRows(flags);
    if (rows.latitude >= 0) {
        texts.push_back(box(x, rows.latitude, latitudeText(v.latitudeDeg), TextStyle::Value));
        texts.push_back(
            box(x, rows.longitude, longitudeText(v.westLongitudeDeg), TextStyle::Value));
    }
    // While the clock slips the next events are not kept up, so their rows stay
    // empty.
    if (slip)
        return texts;
    if (rows.rise >= 0)
        texts.push_back(box(x, rows.rise, events.countdown, whenDown));
    if (rows.pass >= 0)
        texts.push_back(box(x, rows.pass, events.clock, whenDown));
    if (rows.max >= 0)
        texts.push_back(box(x, rows.max, maxElevationText(v.maxElevationDeg), whenDown));
    return texts;
}

int beepsFor(BeepState& state, double elevationDeg) {
    const bool up = elevationDeg >= 0.0;
    int beeps = 0;
    // A fresh state only records the first look; after that a change to up returns 2 beeps, a
    // change to down returns 1 and no change returns 0. Elevation 0 counts as up.
    if (state.seen && up != state.visible)
        beeps = up ? 2 : 1;
    state.seen = true;
    state.visible = up;
    return beeps;
}

} // namespace skorval
