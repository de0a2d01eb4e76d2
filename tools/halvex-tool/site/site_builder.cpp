/*
 * Builds the station's web site in one pass. It reads the station log once and uses it twice: for
 * picture times and incomplete notes, and for the log, receiver health and log sections. It
 * gathers the newest pictures, redrawing only those whose site copies are older than the station
 * file, then adds free disk space, the latest animation and the automatic satellites' passes,
 * element ages and tracking map to one SiteContent. renderSite turns that content into pages, each
 * written in turn. Only after every page is written are the unused animation, tracking map,
 * picture files and day pages removed. A step fails only when a folder or file cannot be made;
 * unreadable pictures and missing satellites are named on standard error and left out.
 */
#include "site_builder.h"

#include "site_pages.h"
#include "station_log.h"

#include "../anim_commands.h"
#include "../export_commands.h"
#include "../grid_commands.h"
#include "../png_file.h"
#include "../skorval_commands.h"

#include "geo/anim_file.h"
#include "geo/anim_ring.h"
#include "platform/file_io.h"
#include "polar/polar_scheduler.h"
#include "polar/track_auto_options.h"
#include "skorval/element_record.h"
#include "skorval/elements_form.h"
#include "skorval/orbit_library.h"
#include "tracking/track_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>
#include <cstdio>
#include <map>

namespace site {

namespace {

// Thumbnails are at most this many pixels wide; drawPicture keeps a narrower picture at its own
// width.
constexpr int kThumbnailWidth = 360;
// Passes of all automatic satellites are pooled, sorted by rise time and cut to this many.
constexpr int kPassesShown = 12;
// The pass search runs this many hours from the station clock; the same number appears in the note
// shown when nothing is found.
constexpr long long kPassHours = 24;

// A folder under the site root. It is also the prefix of every image and thumbnail path in an
// entry, and the only folder whose PNGs removeStale prunes.
const QString kPictures = QStringLiteral("pictures");
// Fixed name in the site root, removed by buildSite when no animation was written this time.
const QString kAnimation = QStringLiteral("animation.gif");
// Fixed name in the site root, removed by buildSite when no tracking map was written this time.
const QString kTrackMap = QStringLiteral("track.png");

// A log's record of one saved picture: its event time, and the "incomplete: ..." text of the line,
// empty when the line had none.
struct Saved {
    long long time = 0;
    QString incomplete;
};

// A file name on the site for a station file: plain characters only, so that
// links need no escaping, with a digest of the whole name to keep names apart
// that differ only in what was replaced.
QString siteNameOf(const QString& fileName) {
    // completeBaseName drops only the last suffix, so "A.DAT" and "A.NOA" both give "A". The
    // digest below is taken over the full name with its extension, which keeps the two apart.
    QString slug = QFileInfo(fileName).completeBaseName();
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]+"));
    slug.replace(unsafe, QStringLiteral("_"));
    // The first 8 hex characters of the SHA-1, i.e. 32 bits of the UTF-8 file name. Names such as
    // "a b.DAT" and "a_b.DAT" share a slug but get different digests.
    const QByteArray digest =
        QCryptographicHash::hash(fileName.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    // The slug is cut to 60 characters, so a site name is at most 69 characters before its ".png"
    // or "-small.png".
    return slug.left(60) + QLatin1Char('-') + QString::fromLatin1(digest);
}

// "saved: PATH" lines of the log, by the picture's file name: when the station
// saved it and which rows came without signal.
std::map<QString, Saved> savedPictures(const std::vector<station::LogEvent>& log) {
    // The capture is the path up to a .DAT or .NOA suffix in any case, then an optional "(N
    // lines)", then an optional tail captured with its "incomplete:" word. For example, "saved:
    // d/A.DAT (900 lines) incomplete: rows 3 to 5" gives the key "A.DAT" and the text "incomplete:
    // rows 3 to 5".
    static const QRegularExpression saved(
        QStringLiteral("^saved: (.*\\.(?:DAT|NOA))(?: \\(\\d+ lines\\))?(?: (incomplete: .*))?$"),
        QRegularExpression::CaseInsensitiveOption);
    std::map<QString, Saved> out;
    for (const station::LogEvent& e : log) {
        if (e.kind != station::EventKind::Saved)
            continue;
        const QRegularExpressionMatch m = saved.match(e.text);
        if (m.hasMatch())
            out[QFileInfo(m.captured(1)).fileName()] = {e.time, m.captured(2)};
    }
    return out;
}

// The elevation of the pass a polar picture was taken in, from the element
// database's set of its satellite.
std::optional<double> passElevation(const QString& satellite, long long time) {
    // describe passes the time the picture carries, so a picture without its own time (0) gets no
    // elevation, even when the log or file gives it one.
    if (time <= 0)
        return std::nullopt;
    // A negative index means the element database has no satellite of this name.
    const int slot = SkorvalGetSatIndex(satellite.toLatin1().constData());
    if (slot < 0)
        return std::nullopt;
    const auto t = static_cast<std::int32_t>(time);
    // The search runs from 30 minutes before to 10 minutes after the picture, at 0° minimum
    // elevation. The first pass that begins no more than 10 minutes after the picture and has not
    // set before it is taken. For example, a picture at t with a rise at t+300 and a set at t+900
    // matches.
    for (const PassInfo& p : tool::passesBetween(slot, t - 1800, t + 600, 0.0).passes)
        if (p.riseTime - 600 <= t && t <= p.setTime)
            return p.maxElevationDeg;
    return std::nullopt;
}

// The picture as the site shows it, drawn again when the station file is newer
// than the site's copy.
bool drawPicture(const QString& source, const tool::ExportPicture& picture, const QString& full,
                 const QString& thumbnail, QString* error) {
    QImage image;
    // Polar pictures are drawn with their grid. If gridding fails, the reason goes to standard
    // error and the plain export is used below.
    if (picture.polar) {
        QString why;
        if (auto gridded = tool::griddedPicture(source, 0, &why)) {
            image = std::move(*gridded);
        } else {
            std::fprintf(stderr, "halvex-tool site: %s; shown without a grid\n", qPrintable(why));
        }
    }
    // The image is still null for a non-polar picture or when gridding failed.
    if (image.isNull())
        image = tool::exportImage(picture);
    // The image is converted to RGB32 before scaling. scaledToWidth keeps the aspect ratio: a
    // 2080-pixel-wide picture gets a 360-pixel thumbnail, and a 200-pixel one stays at 200.
    const QImage small =
        image.convertToFormat(QImage::Format_RGB32)
            .scaledToWidth(std::min(kThumbnailWidth, image.width()), Qt::SmoothTransformation);
    // The full picture is written first; if that fails, the thumbnail is not attempted and error
    // holds the reason from writePng.
    return tool::writePng(full, image, error) && tool::writePng(thumbnail, small, error);
}

// The frame files of the station's animation sequences: pictures of the
// sequence, not pictures received.
QSet<QString> sequenceFrames(const QString& stationDirectory) {
    // Each readable .ANM file names its frame files. Files that fail to read are skipped. Every
    // slot up to maxImages is listed whether or not its file exists.
    QSet<QString> frames;
    const QDir dir(stationDirectory);
    for (const QString& name :
         dir.entryList({QStringLiteral("*.ANM"), QStringLiteral("*.anm")}, QDir::Files)) {
        anim::AnimSettings settings;
        if (!anim::readAnmFile(dir.filePath(name), settings))
            continue;
        const anim::FrameFiles files(dir, QString::fromStdString(settings.saveName));
        for (unsigned slot = 0; slot < settings.maxImages; ++slot)
            frames << QFileInfo(files.path(int(slot))).fileName();
    }
    return frames;
}

// What the site says of a picture. Its time is the one it carries, else the
// one the station saved it at, else its file's.
PictureEntry describe(const QFileInfo& file, const tool::ExportPicture& picture,
                      const std::map<QString, Saved>& saved) {
    // Looked up by bare file name, matching the keys savedPictures builds.
    const auto log = saved.find(file.fileName());
    PictureEntry e;
    // kind is what latestOfEachKind groups by; without a picture name each file is its own kind.
    e.kind = picture.name.isEmpty() ? file.completeBaseName() : picture.name;
    e.title = picture.title.isEmpty() ? file.completeBaseName() : picture.title;
    e.satellite = picture.polar ? picture.name : QString();
    // The picture's own time wins, then a positive time from the log, then the file's modification
    // time. A picture carrying 0 that the log saved at T gets T.
    e.time = picture.timeUtc > 0                          ? picture.timeUtc
             : log != saved.end() && log->second.time > 0 ? log->second.time
                                                          : file.lastModified().toSecsSinceEpoch();
    if (log != saved.end())
        e.incomplete = log->second.incomplete;
    // Only the time the picture carries is passed, so an entry timed from the log or file shows no
    // elevation.
    if (picture.polar)
        e.maxElevationDeg = passElevation(picture.name, picture.timeUtc);
    return e;
}

// files holds the names of both PNGs of every picture kept, which removeStale leaves in pictures/.
// drawn counts the pictures redrawn this run.
struct Gathered {
    std::vector<PictureEntry> pictures;
    QSet<QString> files; // in pictures/
    int drawn = 0;
};

// The newest pictures of the station directory, by their file time, read and
// drawn for the site.
bool gatherPictures(const BuildOptions& o, const std::map<QString, Saved>& saved, Gathered& out,
                    QString* error) {
    // One "*.ext" pattern per export file type, so only files some reader claims are listed.
    QStringList patterns;
    for (const tool::ExportFileType& t : tool::exportFileTypes())
        patterns << QLatin1Char('*') + t.extension;
    QDir station(o.stationDirectory);
    station.setNameFilters(patterns);
    // QDir::Time lists newest modification first, so the keep limit below takes the newest files.
    const QFileInfoList files = station.entryInfoList(QDir::Files, QDir::Time);
    const QSet<QString> frames = sequenceFrames(o.stationDirectory);
    for (const QFileInfo& file : files) {
        // Only pictures actually kept count toward the limit; skipped frames and unreadable files
        // do not use up a place.
        if (int(out.pictures.size()) >= o.keep)
            break;
        if (frames.contains(file.fileName()))
            continue;
        const tool::ExportFileType* type = tool::exportFileTypeOf(file.fileName());
        tool::ExportPicture picture;
        QString why;
        // An unknown type or a failed read leaves the file out with a line on standard error, and
        // the loop goes on.
        if (!type || !type->read(file.filePath(), picture, &why)) {
            std::fprintf(stderr, "halvex-tool site: %s left out: %s\n", qPrintable(file.fileName()),
                         qPrintable(why));
            continue;
        }
        PictureEntry e = describe(file, picture, saved);
        const QString name = siteNameOf(file.fileName());
        e.image = kPictures + QLatin1Char('/') + name + QStringLiteral(".png");
        e.thumbnail = kPictures + QLatin1Char('/') + name + QStringLiteral("-small.png");
        const QString full = QDir(o.directory).filePath(e.image);
        const QString thumbnail = QDir(o.directory).filePath(e.thumbnail);
        // A picture is redrawn when either site file is missing or the thumbnail is older than the
        // station file. The full picture's own time is not compared.
        const QFileInfo drawn(thumbnail);
        if (!drawn.exists() || !QFileInfo::exists(full) ||
            drawn.lastModified() < file.lastModified()) {
            if (!drawPicture(file.filePath(), picture, full, thumbnail, error))
                return false;
            ++out.drawn;
        }
        // The size is read back from the thumbnail on disk, so cards get their dimensions whether
        // or not this run drew it.
        const QSize size = QImageReader(thumbnail).size();
        e.thumbnailWidth = size.width();
        e.thumbnailHeight = size.height();
        out.files << QFileInfo(full).fileName() << QFileInfo(thumbnail).fileName();
        out.pictures.push_back(std::move(e));
    }
    // Sorted again by entry time, newest first, because that time may come from the picture or the
    // log rather than the file. stable_sort keeps file-time order among equal times.
    // latestOfEachKind relies on this order.
    std::stable_sort(out.pictures.begin(), out.pictures.end(),
                     [](const PictureEntry& a, const PictureEntry& b) { return a.time > b.time; });
    return true;
}

// Keeps the first entry of each kind in the list, which after the newest-first sort is the newest.
// The result stays newest first.
std::vector<PictureEntry> latestOfEachKind(const std::vector<PictureEntry>& pictures) {
    std::vector<PictureEntry> latest;
    QSet<QString> seen;
    for (const PictureEntry& p : pictures) {
        if (!seen.contains(p.kind)) {
            seen.insert(p.kind);
            latest.push_back(p);
        }
    }
    return latest;
}

// The satellites the automatic polar schedule receives, as the receiver finds
// them in the tracking document.
std::optional<polar::AutoOptions> automaticSatellites(const BuildOptions& o, QString* why) {
    // Without --track, DEFAULT.TRK in the station directory is used.
    const QString path = o.trackFile.isEmpty()
                             ? QDir(o.stationDirectory).filePath(QStringLiteral("DEFAULT.TRK"))
                             : o.trackFile;
    QFile file(path);
    // The reason goes to the caller's passesNote, so it is what the passes section shows instead
    // of a table.
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("No automatic satellites: %1 cannot be read.")
                   .arg(QFileInfo(path).fileName());
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    std::string error;
    // The whole file is read into memory and handed over as a byte span, with an empty string as
    // the second argument.
    const auto track =
        tracking::readTrackFile(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                          static_cast<std::size_t>(bytes.size())),
                                std::string(), &error);
    if (!track) {
        *why = QStringLiteral("No automatic satellites: %1: %2")
                   .arg(QFileInfo(path).fileName(), QString::fromStdString(error));
        return std::nullopt;
    }
    return polar::autoOptionsFromTrack(*track);
}

// Slots of enabled places with a non-negative slot, in place order, for the tracking map.
std::vector<int> enabledSlots(const polar::AutoOptions& options) {
    std::vector<int> satellites;
    for (const polar::AutoPlace& p : options.places)
        if (p.enabled && p.slot >= 0)
            satellites.push_back(p.slot);
    return satellites;
}

// Each enabled place with a slot is searched over kPassHours, keeping passes whose highest
// elevation reaches the options' minimum.
void addPasses(const polar::AutoOptions& options, long long now, SiteContent& c) {
    const auto start = static_cast<std::int32_t>(now);
    for (const polar::AutoPlace& place : options.places) {
        if (!place.enabled || place.slot < 0)
            continue;
        const tool::PassList list = tool::passesBetween(
            place.slot, start, start + kPassHours * 3600, options.minMaxElevationDeg);
        for (const PassInfo& p : list.passes)
            c.passes.push_back({place.name, p.riseTime, p.setTime, p.maxElevationDeg,
                                p.riseAzimuthDeg, p.setAzimuthDeg, polar::passDirection(p) == 1});
    }
    // Passes of all satellites are merged by rise time before the cut, so the list is the soonest
    // passes overall, not the first few per satellite.
    std::sort(c.passes.begin(), c.passes.end(),
              [](const PassEntry& a, const PassEntry& b) { return a.rise < b.rise; });
    if (c.passes.size() > kPassesShown)
        c.passes.resize(kPassesShown);
    // This overwrites any earlier note only when the search found nothing; with no passes, the
    // note is what the section shows.
    if (c.passes.empty())
        c.passesNote = QStringLiteral("No pass of the automatic satellites above %1° within %2 "
                                      "hours.")
                           .arg(options.minMaxElevationDeg)
                           .arg(kPassHours);
}

void addElementAges(const polar::AutoOptions& options, long long now, Health& h) {
    // One snapshot of the element database serves every place.
    const skorval::SlotArray records = skorval::OrbitLibrary::instance().database().snapshot();
    for (const polar::AutoPlace& place : options.places) {
        if (!place.enabled)
            continue;
        // Every enabled place gets a row. A slot that fails the range check keeps no age, which
        // the health section shows as "no epoch" with a warning.
        std::optional<double> age;
        if (place.slot > 0 && place.slot < skorval::kSlotCount)
            age = skorval::epochAgeDays(
                skorval::combinedEpoch(records[static_cast<std::size_t>(place.slot)]), now);
        h.elementAges.push_back({place.name, age});
    }
}

// The newest sign that the receiver hears something, and whether it has said
// since that it hears nothing.
void addReceiverHealth(const std::vector<station::LogEvent>& log,
                       const std::vector<PictureEntry>& pictures, Health& h) {
    // The log is walked in order. lastData becomes the latest time of a start, a save or "data
    // again". noDataSince follows the latest NoData and is cleared by any later data event. For
    // example, Saved at 100, NoData at 200, NoData at 300 gives lastData 100 and noDataSince 300;
    // a Saved at 350 would clear it.
    for (const station::LogEvent& e : log) {
        const bool data = e.kind == station::EventKind::Started ||
                          e.kind == station::EventKind::Saved ||
                          e.text == QLatin1String("geostationary: data again");
        // The >= comparison keeps the largest time even if the log is not in time order.
        if (data && (!h.lastData || e.time >= *h.lastData))
            h.lastData = e.time;
        if (e.kind == station::EventKind::NoData)
            h.noDataSince = e.time;
        else if (data)
            h.noDataSince.reset();
    }
    // pictures is sorted newest first, so its front can move lastData later, e.g. when the log is
    // empty but pictures exist.
    if (!pictures.empty() && (!h.lastData || pictures.front().time > *h.lastData))
        h.lastData = pictures.front().time;
}

// The sequence whose settings changed last: the one the station works on.
QString latestSequence(const QString& stationDirectory) {
    // Sorted by modification time, newest first; returns an empty string when the directory has no
    // .ANM files.
    const QFileInfoList anm = QDir(stationDirectory)
                                  .entryInfoList({QStringLiteral("*.ANM"), QStringLiteral("*.anm")},
                                                 QDir::Files, QDir::Time);
    return anm.isEmpty() ? QString() : anm.front().filePath();
}

// The log of the last days. The station directory's place on the disk is
// none of the web's business: the log names files by their names.
void addLog(const BuildOptions& o, const std::vector<station::LogEvent>& log, SiteContent& c) {
    // The absolute station path with a trailing slash is cut out wherever it appears, so "saved:
    // <station>/A.DAT" becomes "saved: A.DAT".
    const QString stationPrefix = QDir(o.stationDirectory).absolutePath() + QLatin1Char('/');
    // Taken by value so the text can be edited without touching the shared log.
    for (station::LogEvent e : log) {
        // Events older than logDays before the station clock are dropped; with 3 days that is
        // 259200 seconds back.
        if (e.time < o.now - o.logDays * 86400LL)
            continue;
        e.text.replace(stationPrefix, QString());
        c.log.push_back(std::move(e));
    }
}

// The sequence whose settings changed last, as `animate` writes it.
void addAnimation(const BuildOptions& o, SiteContent& c) {
    const QString sequence = latestSequence(o.stationDirectory);
    if (sequence.isEmpty())
        return;
    QString why;
    // Written into the site root as animation.gif. A result with zero frames leaves the page
    // without an animation and prints nothing; only a failed write prints the reason.
    const auto written = tool::writeSequenceGif(
        "site", sequence, QDir(o.directory).filePath(kAnimation), QString(), 0, &why);
    if (written && written->frames > 0)
        c.animation = kAnimation;
    else if (!written)
        std::fprintf(stderr, "halvex-tool site: no animation: %s\n", qPrintable(why));
}

// The next passes of the automatic satellites, the age of their element sets
// and where they are now; false only when the map cannot be written.
bool addAutomaticSatellites(const BuildOptions& o, SiteContent& c, QString* error) {
    // A missing or unreadable tracking document is not an error: its reason becomes the passes
    // note and the site is built without these sections.
    const auto automatic = automaticSatellites(o, &c.passesNote);
    if (!automatic)
        return true;
    // Passes and element ages are added even when no place is enabled; only the map needs at least
    // one slot.
    addPasses(*automatic, o.now, c);
    addElementAges(*automatic, o.now, c.health);
    const std::vector<int> satellites = enabledSlots(*automatic);
    if (satellites.empty())
        return true;
    QString why;
    // The station clock is narrowed to 32 bits, as for the pass searches.
    const auto map =
        tool::trackingPicture(satellites, static_cast<std::int32_t>(o.now),
                              tool::kTrackPictureFlags, tool::kTrackPictureMinutes, &why);
    // A missing map is reported but not fatal. trackMap stays empty, so buildSite later removes
    // the previous track.png.
    if (!map) {
        std::fprintf(stderr, "halvex-tool site: no tracking map: %s\n", qPrintable(why));
        return true;
    }
    if (!tool::writePng(QDir(o.directory).filePath(kTrackMap), *map, error))
        return false;
    c.trackMap = kTrackMap;
    return true;
}

// The page bytes go to the platform's atomic writer as a byte span; on failure the writer fills in
// error.
bool writeTextFile(const QString& path, const QByteArray& bytes, QString* error) {
    return platform::writeFileAtomically(
        path,
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                  static_cast<std::size_t>(bytes.size())),
        error);
}

// Files of pictures and days that left the site. Only the site's own folders
// are looked at, and only the kinds of file the site writes there.
int removeStale(const QString& folder, const QStringList& patterns, const QSet<QString>& keep) {
    // Only top-level files matching the patterns are considered, and names are compared exactly. A
    // file that cannot be removed is left and not counted.
    int removed = 0;
    QDir dir(folder);
    for (const QString& name : dir.entryList(patterns, QDir::Files)) {
        if (!keep.contains(name) && dir.remove(name))
            ++removed;
    }
    return removed;
}

} // namespace

// err points at a local string when the caller passes no error, so every step can always write its
// reason.
bool buildSite(const BuildOptions& o, BuildReport* report, QString* error) {
    QString why;
    QString* err = error ? error : &why;
    const QDir root(o.directory);
    // mkpath also succeeds when the folder already exists, so rebuilding an existing site passes
    // here.
    if (!root.mkpath(kPictures) || !root.mkpath(QStringLiteral("archive"))) {
        *err = QStringLiteral("cannot make the site's folders in %1").arg(o.directory);
        return false;
    }
    // The log is read once and shared by the picture times, the log section and the health
    // section.
    const std::vector<station::LogEvent> log = station::readLog(o.stationDirectory, 0);
    Gathered gathered;
    if (!gatherPictures(o, savedPictures(log), gathered, err))
        return false;

    SiteContent c;
    c.stationName = o.stationName;
    // An explicit title wins, then the station name with a suffix, then a generic title.
    c.title = !o.title.isEmpty() ? o.title
              : !o.stationName.isEmpty()
                  ? o.stationName + QStringLiteral(" weather-satellite station")
                  : QStringLiteral("Weather-satellite station");
    // With hideLocation, location stays empty and the banner shows the station name alone.
    if (!o.hideLocation)
        c.location = locationText(o.latitudeDeg, o.westLongitudeDeg);
    c.builtAt = o.now;
    c.logDays = o.logDays;
    c.pictures = gathered.pictures;
    // Taken from the newest-first list, so each kind shows its newest picture.
    c.latest = latestOfEachKind(c.pictures);
    addLog(o, log, c);
    addReceiverHealth(log, c.pictures, c.health);
    // This is the disk holding the station directory, not the site. An invalid result leaves
    // freeBytes unset, and the health section omits the row.
    const QStorageInfo disk(o.stationDirectory);
    if (disk.isValid())
        c.health.freeBytes = disk.bytesAvailable();

    addAnimation(o, c);
    if (!addAutomaticSatellites(o, c, err))
        return false;

    QSet<QString> days;
    // Pages are written in renderSite's order, day pages before the indexes that link to them. The
    // first failed write stops the build with the earlier pages already replaced.
    for (const Page& page : renderSite(c)) {
        if (!writeTextFile(root.filePath(page.path), page.bytes, err))
            return false;
        // The "archive/" prefix is 8 characters, so the remaining name is kept;
        // "archive/index.html" gives "index.html", which is therefore kept as well.
        if (page.path.startsWith(QLatin1String("archive/")))
            days << page.path.mid(8);
    }
    // Only once no page names them any more.
    if (c.animation.isEmpty())
        QFile::remove(root.filePath(kAnimation));
    if (c.trackMap.isEmpty())
        QFile::remove(root.filePath(kTrackMap));
    // PNGs of pictures that fell out of the keep limit, or whose station file is gone, are removed
    // only now, after every page naming them has been replaced.
    int removed = removeStale(root.filePath(kPictures), {QStringLiteral("*.png")}, gathered.files);
    removed +=
        removeStale(root.filePath(QStringLiteral("archive")), {QStringLiteral("*.html")}, days);
    // The report counts pictures on the site, pictures redrawn and files removed from both
    // folders.
    if (report)
        *report = {int(c.pictures.size()), gathered.drawn, removed};
    return true;
}

} // namespace site
