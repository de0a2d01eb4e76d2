// mapgen: regenerates the product data in data/ from the GSHHG shorelines, lakes
// and borders (read through the gmt command) and from the infrared models of
// satviews. Run by a developer when the data or the models change; the build and
// the programs only ever read the files it wrote. See README.md.

#include "boundary_builder.h"
#include "calibration_products.h"
#include "earth_builder.h"
#include "gmt_reader.h"
#include "land_grid.h"
#include "list_products.h"
#include "mask_builder.h"
#include "outline_builder.h"
#include "palette_builder.h"
#include "preview.h"
#include "sat_view.h"
#include "splash_builder.h"
#include "tracking_map_builder.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {

// Shorelines for the outline map: the intermediate (1 km) data without the
// smallest islands and lakes, which an APT pixel of 4 km could not show.
constexpr char kOutlineResolution = 'i';
// Passed to readLines as minAreaKm2 for the outline shorelines; polygons below 30 km² are left
// out.
constexpr double kOutlineMinAreaKm2 = 30.0;
// For the Meteosat boundary map only features a sector pixel can show.
constexpr double kBoundaryMinAreaKm2 = 1000.0;
// The land grid behind every raster: high-resolution shorelines on whole arc
// minutes.
constexpr char kGridResolution = 'h';
// With 1 minute a cell the land grid holds 21600 by 10800 bytes.
constexpr int kGridMinutes = 1;

// Started at the top of main; every log line shows the seconds since then.
QElapsedTimer g_clock;

void say(const QString& text) {
    // Log goes to stderr, so anything on stdout stays free of it.
    std::fprintf(stderr, "[%6.1f s] %s\n", g_clock.elapsed() / 1000.0, qPrintable(text));
}

// Fails and logs when the file cannot be opened for truncation or the write comes up short; the
// returned flag feeds the running ok in main.
bool writeBytes(const QDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        say(QStringLiteral("cannot write %1").arg(file.fileName()));
        return false;
    }
    say(QStringLiteral("wrote %1 (%2 bytes)").arg(name).arg(bytes.size()));
    return true;
}

// Copies the vector into a QByteArray and writes it through the overload above.
bool writeBytes(const QDir& dir, const QString& name, const std::vector<std::uint8_t>& bytes) {
    return writeBytes(dir, name,
                      QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                 static_cast<qsizetype>(bytes.size())));
}

bool writeText(const QDir& dir, const QString& name, const std::string& text) {
    return writeBytes(dir, name, QByteArray::fromStdString(text));
}

// Does nothing when no preview directory was given on the command line.
void savePreview(const QString& previewDir, const QString& name, const QImage& image) {
    if (previewDir.isEmpty())
        return;
    image.save(QDir(previewDir).filePath(name));
}

} // namespace

int main(int argc, char** argv) {
    // Chooses the offscreen platform unless the user set one, so QGuiApplication starts without a
    // display.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication app(argc, argv);
    g_clock.start();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Regenerates the product data files."));
    parser.addHelpOption();
    // The default output directory comes from a build-time macro.
    parser.addOption({QStringLiteral("data"), QStringLiteral("Output directory."),
                      QStringLiteral("dir"), QStringLiteral(KELMORTH_SOURCE_DATA_DIR)});
    parser.addOption({QStringLiteral("preview"), QStringLiteral("Write PNG previews here."),
                      QStringLiteral("dir")});
    parser.addOption({QStringLiteral("gmt"), QStringLiteral("The gmt command."),
                      QStringLiteral("command"), QStringLiteral("gmt")});
    parser.addOption({QStringLiteral("zones"), QStringLiteral("Time-zone table with positions."),
                      QStringLiteral("file"), QStringLiteral("/usr/share/zoneinfo/zone.tab")});
    parser.process(app);

    const QDir out(parser.value(QStringLiteral("data")));
    // Creates the output directory, and the preview directory when one was given, before anything
    // is written.
    QDir().mkpath(out.path());
    const QString previews = parser.value(QStringLiteral("preview"));
    if (!previews.isEmpty())
        QDir().mkpath(previews);
    mapgen::GmtReader gmt(parser.value(QStringLiteral("gmt")));

    say(QStringLiteral("reading shorelines and borders"));
    // Three reads: outline shorelines, borders with no area limit, and coarser shorelines for the
    // Meteosat boundary map.
    const auto shorelines =
        gmt.readLines(mapgen::GeoFeature::Shorelines, kOutlineResolution, kOutlineMinAreaKm2);
    const auto borders = gmt.readLines(mapgen::GeoFeature::Borders, kOutlineResolution, 0.0);
    const auto boundaryShores =
        gmt.readLines(mapgen::GeoFeature::Shorelines, kOutlineResolution, kBoundaryMinAreaKm2);
    // Any failed read ends the run with status 1 before a file is written.
    if (!shorelines || !borders || !boundaryShores) {
        say(gmt.lastError());
        return 1;
    }
    say(QStringLiteral("%1 shorelines, %2 borders").arg(shorelines->size()).arg(borders->size()));

    mapgen::OutlineSummary outlineSummary;
    // The outline map is kept in memory; the mask previews and the outline previews use it again.
    const auto outlines = mapgen::buildOutlineMap(*shorelines, *borders, {}, &outlineSummary);
    say(QStringLiteral("MAPDATA.MAP: %1 lines, %2 points (Medium %3, Low %4), finest %5 km")
            .arg(outlineSummary.lines)
            .arg(outlineSummary.points)
            .arg(outlineSummary.mediumPoints)
            .arg(outlineSummary.lowPoints)
            .arg(outlineSummary.finestToleranceKm, 0, 'f', 2));
    // Each later write stands before "&& ok", so it still runs after an earlier failure while ok
    // keeps the failure.
    bool ok = writeBytes(out, QStringLiteral("MAPDATA.MAP"), mapgen::encodeOutlineMap(outlines));

    mapgen::BoundarySummary boundarySummary;
    const auto boundaries = mapgen::buildBoundaryMap(*boundaryShores, *borders, &boundarySummary);
    say(QStringLiteral("METEOSAT.MAP: %1 coast and %2 border segments, tolerance %3 sector pixels")
            .arg(boundarySummary.coastSegments)
            .arg(boundarySummary.borderSegments)
            .arg(boundarySummary.coastToleranceSectorPixels, 0, 'f', 2));
    ok = writeBytes(out, QStringLiteral("METEOSAT.MAP"), mapgen::encodeBoundaryMap(boundaries)) &&
         ok;

    say(QStringLiteral("reading the land grid"));
    // A grid failure ends the run with status 1, after MAPDATA.MAP and METEOSAT.MAP are already
    // written.
    const auto cells = gmt.readLandGrid(kGridResolution, kGridMinutes);
    if (!cells) {
        say(gmt.lastError());
        return 1;
    }
    const mapgen::LandGrid land(*cells, kGridMinutes);

    // One land mask per sector view, written under the view's overlay name, plus a PNG drawn with
    // the outline and boundary maps over it.
    for (const auto& view : satviews::sectorViews()) {
        const auto mask = mapgen::renderMask(view.projection, land);
        ok = writeBytes(out, QString::fromStdString(view.overlayFile), mask.encode()) && ok;
        savePreview(previews, QString::fromStdString(view.overlayFile) + QStringLiteral(".png"),
                    mapgen::maskPreview(mask, view.projection, outlines, boundaries,
                                        view.pictureName.c_str()));
    }

    say(QStringLiteral("building the Earth raster"));
    // The Earth raster is kept for the splash screen built below.
    const auto earth = mapgen::buildEarthRaster(land);
    ok = writeBytes(out, QStringLiteral("EARTH.RAS"), earth.encode()) && ok;

    say(QStringLiteral("building the tracking maps"));
    const auto normal = mapgen::buildTrackingMap(land, *borders);
    // The alternate map is derived from the normal one, so it must be built after it.
    const auto alternate = mapgen::alternateTrackingMap(normal);
    ok = writeBytes(out, QStringLiteral("TRACKMAP.BMP"), mapgen::encodeBmp4(normal)) && ok;
    ok = writeBytes(out, QStringLiteral("TRACKALT.BMP"), mapgen::encodeBmp4(alternate)) && ok;

    for (const auto& named : mapgen::buildPalettes())
        ok = writeBytes(out, QString::fromStdString(named.fileName),
                        mapgen::encodePalette(named.palette)) &&
             ok;

    ok = writeBytes(out, QStringLiteral("HALVEX.TRX"), mapgen::buildCalibrationTable()) && ok;
    // Group 0 and group 1 give TEMP0.NUM, POS0.NUM, TEMP1.NUM and POS1.NUM.
    for (int group : {0, 1}) {
        ok = writeText(out, QStringLiteral("TEMP%1.NUM").arg(group),
                       mapgen::buildTemperatureFile(group)) &&
             ok;
        ok = writeText(out, QStringLiteral("POS%1.NUM").arg(group),
                       mapgen::buildPositionFile(group)) &&
             ok;
    }

    const std::string places = mapgen::buildPlaceList(parser.value(QStringLiteral("zones")));
    // A missing or unreadable table keeps the old LOCLIST.TXT and does not clear ok.
    if (places.empty())
        say(QStringLiteral("no time-zone table; LOCLIST.TXT left as it was"));
    else
        ok = writeText(out, QStringLiteral("LOCLIST.TXT"), places) && ok;
    ok = writeText(out, QStringLiteral("URLLIST.TXT"), mapgen::buildUrlList()) && ok;
    ok = writeText(out, QStringLiteral("METEOSAT.IMG"), mapgen::buildMeteosatNames()) && ok;
    ok = writeText(out, QStringLiteral("GOES.IMG"), mapgen::buildGoesNames()) && ok;
    ok = writeText(out, QStringLiteral("GMS.IMG"), mapgen::buildGmsNames()) && ok;
    // LEVELS.TXT is a fixed text: each picture source's name followed by 36 on the next line.
    ok = writeText(out, QStringLiteral("LEVELS.TXT"),
                   "Meteosat\n36\nGOES\n36\nGMS\n36\nNOAA\n36\nMeteor\n36\nOkean\n36\n") &&
         ok;

    // The splash is drawn from the Earth raster, so it follows buildEarthRaster.
    const QImage splash = mapgen::renderSplash(earth);
    ok = writeBytes(out, QStringLiteral("HALVEX.SPB"), mapgen::encodeSplash(splash)) && ok;

    // Previews are drawn only when a preview directory was given, and they never change ok.
    if (!previews.isEmpty()) {
        const char* levels[] = {"low", "medium", "high"};
        // Detail 0, 1 and 2 are saved as low, medium and high previews over the same box.
        for (int detail = 0; detail < 3; ++detail) {
            savePreview(previews, QStringLiteral("mapdata_europe_%1.png").arg(levels[detail]),
                        mapgen::outlinePreview(outlines, detail, -12.0, 32.0, 34.0, 62.0, 20));
        }
        savePreview(previews, QStringLiteral("mapdata_world_high.png"),
                    mapgen::outlinePreview(outlines, 2, -180.0, 180.0, -90.0, 90.0, 4));
        savePreview(previews, QStringLiteral("trackmap.png"), mapgen::indexedPreview(normal));
        savePreview(previews, QStringLiteral("trackalt.png"), mapgen::indexedPreview(alternate));
        savePreview(previews, QStringLiteral("earth_january.png"), mapgen::earthPreview(earth, 15));
        savePreview(previews, QStringLiteral("earth_july.png"), mapgen::earthPreview(earth, 196));
        savePreview(previews, QStringLiteral("splash.png"), splash);
    }
    say(ok ? QStringLiteral("done") : QStringLiteral("done with errors"));
    // Exit status 1 when any write failed, 0 otherwise.
    return ok ? 0 : 1;
}
