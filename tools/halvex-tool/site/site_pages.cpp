/*
 * Renders a SiteContent into static pages: the style sheet, one page per UTC day of pictures, the
 * archive index and index.html. Every text from outside the code passes through htmlEscape. Links
 * take a root prefix: empty for index.html and "../" for pages in archive/. The two index pages
 * reload every 300 seconds; day pages do not. Pages are returned in the order they should be
 * written, each page before those that link to it.
 */
#include "site_pages.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <map>

namespace site {

namespace {

// Written out as style.css. Its class names are the ones the markup below uses: cards, wide,
// scroll, time, name, warn, days, incomplete, and the row classes from kindClass.
const char* const kStyle = R"(*,*::before,*::after{box-sizing:border-box}
body{margin:0;font-family:"Liberation Sans",Arial,Helvetica,sans-serif;line-height:1.4;
color:#1b1f24;background:#f3f5f7}
header{background:#17324d;color:#fff;padding:1rem}
header h1{margin:0;font-size:1.6rem}
header p{margin:.25rem 0 0}
nav{margin-top:.5rem;display:flex;flex-wrap:wrap;gap:.75rem}
nav a{color:#cfe6ff}
main{padding:1rem;max-width:80rem;margin:0 auto}
section{margin-bottom:2rem}
h2{font-size:1.25rem;border-bottom:2px solid #17324d;padding-bottom:.2rem}
.cards{display:grid;grid-template-columns:repeat(auto-fill,minmax(16rem,1fr));gap:1rem}
figure{margin:0;background:#fff;border:1px solid #d0d6dc;border-radius:6px;padding:.5rem}
figure img{display:block;width:100%;height:auto;background:#000}
figcaption{margin-top:.4rem;font-size:.9rem}
.incomplete{color:#9a3b00}
figure.wide{max-width:42rem;margin-top:1rem}
figure.wide img{width:auto;max-width:100%}
.scroll{overflow-x:auto}
table{border-collapse:collapse;background:#fff;font-size:.9rem;width:100%}
th,td{border:1px solid #d0d6dc;padding:.3rem .5rem;text-align:left;vertical-align:top}
th{background:#e6ebf0}
td.time,td.name{white-space:nowrap}
tr.saved td{background:#eef8ee}
tr.nodata td,tr.skipped td{background:#fff4e5}
tr.station td{background:#eef2fb}
dl{display:grid;grid-template-columns:max-content 1fr;gap:.3rem 1rem;background:#fff;
border:1px solid #d0d6dc;padding:.6rem;margin:0}
dt{font-weight:bold}
dd{margin:0}
.warn{color:#9a3b00;font-weight:bold}
ul.days{columns:12rem}
footer{padding:1rem;font-size:.8rem;color:#555;text-align:center}
@media (max-width:40rem){header h1{font-size:1.3rem}main{padding:.5rem}
th,td{padding:.25rem}}
)";

// Always in UTC, with the zone spelled out.
QString timeText(long long utcSeconds) {
    return QDateTime::fromSecsSinceEpoch(utcSeconds, QTimeZone::utc())
               .toString(QStringLiteral("yyyy-MM-dd HH:mm")) +
           QStringLiteral(" UTC");
}

// In tables whose heading says UTC.
QString shortTimeText(long long utcSeconds) {
    return QDateTime::fromSecsSinceEpoch(utcSeconds, QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Pictures are grouped into day pages by this UTC date, so a picture shortly after local midnight
// may land on the previous or next day.
QString dayOf(long long utcSeconds) {
    return QDateTime::fromSecsSinceEpoch(utcSeconds, QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-dd"));
}

// root is inserted unescaped; the callers pass only an empty string or "../".
QString head(const QString& title, const QString& root, bool refresh) {
    QString h = QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n"
                               "<meta charset=\"utf-8\">\n"
                               "<meta name=\"viewport\" content=\"width=device-width, "
                               "initial-scale=1\">\n");
    // The station adds pictures while the page is open: it reloads itself.
    if (refresh)
        h += QStringLiteral("<meta http-equiv=\"refresh\" content=\"300\">\n");
    h += QStringLiteral("<title>%1</title>\n<link rel=\"stylesheet\" href=\"%2style.css\">\n"
                        "</head>\n<body>\n")
             .arg(htmlEscape(title), root);
    return h;
}

// The location is joined to the name with " · " only when both are present; with a hidden
// location, only the name appears.
QString banner(const SiteContent& c, const QString& root) {
    QString station = htmlEscape(c.stationName);
    if (!c.location.isEmpty())
        station += (station.isEmpty() ? QString() : QStringLiteral(" · ")) + htmlEscape(c.location);
    QString h = QStringLiteral("<header>\n<h1>%1</h1>\n").arg(htmlEscape(c.title));
    if (!station.isEmpty())
        h += QStringLiteral("<p>%1</p>\n").arg(station);
    h += QStringLiteral("<p>Updated %1</p>\n").arg(timeText(c.builtAt));
    h += QStringLiteral("<nav><a href=\"%1index.html\">Latest</a> <a href=\"%1index.html#passes\">"
                        "Passes</a> <a href=\"%1index.html#health\">Health</a> "
                        "<a href=\"%1index.html#log\">Log</a> <a href=\"%1archive/index.html\">"
                        "Archive</a></nav>\n</header>\n")
             .arg(root);
    return h;
}

QString tail() {
    return QStringLiteral("<footer>Kelmorth ground station · a static site, rebuilt by the "
                          "station</footer>\n</body>\n</html>\n");
}

QString card(const PictureEntry& p, const QString& root) {
    const QString alt = htmlEscape(p.title);
    QString h = QStringLiteral("<figure>\n<a href=\"%1%2\"><img src=\"%1%3\" width=\"%4\" "
                               "height=\"%5\" alt=\"%6\"></a>\n<figcaption><strong>%7</strong>")
                    .arg(root, htmlEscape(p.image), htmlEscape(p.thumbnail))
                    .arg(p.thumbnailWidth)
                    .arg(p.thumbnailHeight)
                    .arg(alt, htmlEscape(p.kind));
    h += QStringLiteral("<br>%1").arg(timeText(p.time));
    if (!p.satellite.isEmpty() && p.satellite != p.kind)
        h += QStringLiteral("<br>%1").arg(htmlEscape(p.satellite));
    if (p.title != p.kind)
        h += QStringLiteral("<br>%1").arg(alt);
    // Rounded to whole degrees.
    if (p.maxElevationDeg)
        h += QString::asprintf("<br>pass up to %.0f° elevation", *p.maxElevationDeg);
    if (!p.incomplete.isEmpty())
        h += QStringLiteral("<br><span class=\"incomplete\">%1</span>")
                 .arg(htmlEscape(p.incomplete));
    h += QStringLiteral("</figcaption>\n</figure>\n");
    return h;
}

QString cards(const std::vector<PictureEntry>& pictures, const QString& root) {
    QString h = QStringLiteral("<div class=\"cards\">\n");
    for (const PictureEntry& p : pictures)
        h += card(p, root);
    return h + QStringLiteral("</div>\n");
}

QString passesSection(const SiteContent& c) {
    QString h = QStringLiteral("<section id=\"passes\">\n<h2>Next passes</h2>\n");
    if (c.passes.empty()) {
        h += QStringLiteral("<p>%1</p>\n").arg(htmlEscape(c.passesNote));
    } else {
        h += QStringLiteral("<div class=\"scroll\"><table>\n<thead><tr><th>Satellite</th>"
                            "<th>Rises (UTC)</th><th>Sets</th><th>Highest</th>"
                            "<th>Direction</th></tr></thead>\n<tbody>\n");
        // When a pass sets on the day it rises, mid(11) keeps only "HH:mm" of "yyyy-MM-dd HH:mm";
        // across midnight the full date is shown.
        for (const PassEntry& p : c.passes)
            h +=
                QStringLiteral(
                    "<tr><td class=\"name\">%1</td><td class=\"time\">%2</td><td class=\"time\">%3"
                    "</td><td>%4°</td><td>%5, %6 to %7</td></tr>\n")
                    .arg(htmlEscape(p.satellite), shortTimeText(p.rise),
                         dayOf(p.rise) == dayOf(p.set) ? shortTimeText(p.set).mid(11)
                                                       : shortTimeText(p.set),
                         QString::number(p.maxElevationDeg, 'f', 0),
                         p.descending ? QStringLiteral("southbound") : QStringLiteral("northbound"),
                         compassPoint(p.riseAzimuthDeg), compassPoint(p.setAzimuthDeg));
        h += QStringLiteral("</tbody>\n</table></div>\n");
    }
    if (!c.trackMap.isEmpty())
        h += QStringLiteral("<figure class=\"wide\"><img src=\"%1\" alt=\"Tracking map of the "
                            "automatic satellites at %2\"><figcaption>Where they are at %2"
                            "</figcaption></figure>\n")
                 .arg(htmlEscape(c.trackMap), timeText(c.builtAt));
    return h + QStringLiteral("</section>\n");
}

// GiB from 10 GiB upward, otherwise MiB, both truncated: 9.5 GiB shows as 9728 MiB.
QString bytesText(long long bytes) {
    if (bytes >= 10LL * 1024 * 1024 * 1024)
        return QStringLiteral("%1 GiB").arg(bytes / (1024LL * 1024 * 1024));
    return QStringLiteral("%1 MiB").arg(bytes / (1024LL * 1024));
}

QString healthSection(const SiteContent& c) {
    const Health& s = c.health;
    QString h = QStringLiteral("<section id=\"health\">\n<h2>Health</h2>\n<dl>\n");
    h += QStringLiteral("<dt>Last data</dt><dd>%1</dd>\n")
             .arg(s.lastData ? timeText(*s.lastData) : QStringLiteral("none yet"));
    if (s.noDataSince)
        h += QStringLiteral("<dt>Receiver</dt><dd class=\"warn\">no data since %1</dd>\n")
                 .arg(timeText(*s.noDataSince));
    // The row appears whenever a value was measured, 0 included. It is marked with a warning below
    // 500 MiB.
    if (s.freeBytes)
        h += QStringLiteral("<dt>Free disk space</dt><dd%1>%2</dd>\n")
                 .arg(*s.freeBytes < 500LL * 1024 * 1024 ? QStringLiteral(" class=\"warn\"")
                                                         : QString(),
                      bytesText(*s.freeBytes));
    for (const ElementAge& e : s.elementAges) {
        // An element set with no epoch, or one more than 14 days old, is marked with a warning.
        const bool old = !e.days || *e.days > 14.0;
        h += QStringLiteral("<dt>Elements of %1</dt><dd%2>%3</dd>\n")
                 .arg(htmlEscape(e.satellite), old ? QStringLiteral(" class=\"warn\"") : QString(),
                      e.days ? QString::asprintf("%.1f days old", *e.days)
                             : QStringLiteral("no epoch"));
    }
    return h + QStringLiteral("</dl>\n</section>\n");
}

// Maps each kind to the CSS row class; any other kind gets "event", which the style sheet does not
// colour.
QString kindClass(station::EventKind kind) {
    switch (kind) {
    case station::EventKind::Saved:
        return QStringLiteral("saved");
    case station::EventKind::NoData:
        return QStringLiteral("nodata");
    case station::EventKind::Skipped:
        return QStringLiteral("skipped");
    case station::EventKind::Station:
        return QStringLiteral("station");
    default:
        return QStringLiteral("event");
    }
}

QString logSection(const SiteContent& c) {
    QString h =
        QStringLiteral("<section id=\"log\">\n<h2>Station log, last %1 days</h2>\n").arg(c.logDays);
    if (c.log.empty())
        return h + QStringLiteral("<p>Nothing logged.</p>\n</section>\n");
    h +=
        QStringLiteral("<div class=\"scroll\"><table>\n<thead><tr><th>Time (UTC)</th><th>Event</th>"
                       "</tr></thead>\n<tbody>\n");
    // Newest first: the owner looks for what happened last.
    for (auto e = c.log.rbegin(); e != c.log.rend(); ++e)
        h += QStringLiteral("<tr class=\"%1\"><td class=\"time\">%2</td><td>%3</td></tr>\n")
                 .arg(kindClass(e->kind), shortTimeText(e->time), htmlEscape(e->text));
    return h + QStringLiteral("</tbody>\n</table></div>\n</section>\n");
}

// The section ids passes, health and log match the anchors in the banner's nav.
QString indexPage(const SiteContent& c) {
    QString h = head(c.title, QString(), true) + banner(c, QString()) + QStringLiteral("<main>\n");
    h += QStringLiteral("<section id=\"pictures\">\n<h2>Latest pictures</h2>\n");
    h +=
        c.latest.empty() ? QStringLiteral("<p>No pictures yet.</p>\n") : cards(c.latest, QString());
    h += QStringLiteral("</section>\n");
    if (!c.animation.isEmpty())
        h += QStringLiteral("<section id=\"animation\">\n<h2>Latest animation</h2>\n"
                            "<figure class=\"wide\"><img src=\"%1\" alt=\"The latest "
                            "geostationary animation\"></figure>\n</section>\n")
                 .arg(htmlEscape(c.animation));
    h += passesSection(c) + healthSection(c) + logSection(c);
    return h + QStringLiteral("</main>\n") + tail();
}

using Days = std::map<QString, std::vector<PictureEntry>, std::greater<>>;

// The Days map orders its keys with std::greater, and yyyy-MM-dd keys sort as text, so the newest
// day comes first. Each day is listed with its picture count.
QString archiveIndex(const SiteContent& c, const Days& days) {
    QString h = head(c.title + QStringLiteral(": archive"), QStringLiteral("../"), true) +
                banner(c, QStringLiteral("../")) +
                QStringLiteral("<main>\n<section>\n<h2>Archive</h2>\n");
    if (days.empty())
        h += QStringLiteral("<p>No pictures yet.</p>\n");
    else
        h += QStringLiteral("<ul class=\"days\">\n");
    for (const auto& [day, pictures] : days)
        h += QStringLiteral("<li><a href=\"%1.html\">%1</a> (%2)</li>\n")
                 .arg(day)
                 .arg(pictures.size());
    if (!days.empty())
        h += QStringLiteral("</ul>\n");
    return h + QStringLiteral("</section>\n</main>\n") + tail();
}

// Day pages do not refresh, and cards take "../" so their links reach pictures/ from archive/.
QString dayPage(const SiteContent& c, const QString& day,
                const std::vector<PictureEntry>& pictures) {
    return head(c.title + QStringLiteral(": ") + day, QStringLiteral("../"), false) +
           banner(c, QStringLiteral("../")) +
           QStringLiteral("<main>\n<section>\n<h2>Pictures of %1</h2>\n").arg(day) +
           cards(pictures, QStringLiteral("../")) + QStringLiteral("</section>\n</main>\n") +
           tail();
}

} // namespace

// toHtmlEscaped leaves apostrophes alone. Turning them into &#39; lets the result sit inside
// either single- or double-quoted attributes.
QString htmlEscape(const QString& text) {
    QString out = text.toHtmlEscaped();
    out.replace(QLatin1Char('\''), QLatin1String("&#39;"));
    return out;
}

QString locationText(double latitudeDeg, double westLongitudeDeg) {
    // Rounded first, so that 0.04° S is shown as 0.0° N and not as "-0.0".
    const double lat = std::round(latitudeDeg * 10.0) / 10.0;
    // West is positive: 12.34 gives "12.3° W", -5.0 gives "5.0° E", and 0 is shown as E.
    const double west = std::round(westLongitudeDeg * 10.0) / 10.0;
    return QString::asprintf("%.1f° %c, %.1f° %c", std::fabs(lat), lat < 0 ? 'S' : 'N',
                             std::fabs(west), west > 0 ? 'W' : 'E');
}

// renderSite uses this for each day page, with the time of that day's first picture.
QString archivePageOf(long long utcSeconds) {
    return QStringLiteral("archive/%1.html").arg(dayOf(utcSeconds));
}

// Sixteen points of 22.5° each.
QString compassPoint(double azimuthDeg) {
    static const char* const kPoints[] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                          "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};
    if (!std::isfinite(azimuthDeg))
        return QStringLiteral("?");
    // Folding into 0 to 360 handles negative azimuths: -10 becomes 350.
    const double a = std::fmod(std::fmod(azimuthDeg, 360.0) + 360.0, 360.0);
    // Dividing by 22.5 and rounding picks the nearest point. 350° gives 15.56, which rounds to 16,
    // and 16 % 16 is 0, so N; 11.25° gives 0.5, which rounds to 1, so NNE.
    return QLatin1String(kPoints[static_cast<int>(std::lround(a / 22.5)) % 16]);
}

// Pictures are grouped by UTC day in list order, so each day page keeps the newest-first order of
// content.pictures.
std::vector<Page> renderSite(const SiteContent& content) {
    std::vector<Page> pages;
    // The style sheet comes first, since every page links to it.
    pages.push_back({QStringLiteral("style.css"), QByteArray(kStyle)});
    Days days;
    for (const PictureEntry& p : content.pictures)
        days[dayOf(p.time)].push_back(p);
    // Pages before the pages that link to them.
    for (const auto& [day, pictures] : days)
        pages.push_back(
            {archivePageOf(pictures.front().time), dayPage(content, day, pictures).toUtf8()});
    pages.push_back({QStringLiteral("archive/index.html"), archiveIndex(content, days).toUtf8()});
    // The main page goes last; its cards and sections link to files written before it.
    pages.push_back({QStringLiteral("index.html"), indexPage(content).toUtf8()});
    return pages;
}

} // namespace site
