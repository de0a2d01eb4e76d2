// halvex-tool commands on the geolocation of polar pictures: the position of a
// picture pixel, and the picture drawn with its grid, coastlines and borders.

#include "grid_commands.h"
#include "picture_input.h"
#include "tool_command.h"

#include "polar/grid_painter.h"
#include "polar/noa_file.h"
#include "polar/polar_grid.h"

#include "platform/station_dir.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <optional>

namespace {

// Implements the locate and grid commands for NOA polar pictures; both start from loadGridded,
// which reads the picture and computes its grid calculation into a Gridded pair. locate passes a
// picture pixel through the satellite's scan geometry to a grid point, then unprojects it with the
// grid frame to latitude and longitude. griddedPicture paints the stored rows in grey and lets a
// GridOverlay draw the grid over them, adding outlines when the station directory holds
// MAPDATA.MAP. drawGrid parses --detail and saves that image as a PNG. Both commands are declared
// to the tool by static ToolCommandRegistration objects at the end of the file.
struct Gridded {
    polar::PolarPicture picture;
    polar::GridCalculation grid;
};

// Reads the picture and calculates its grid; says why not when it cannot.
bool loadGridded(const QString& path, Gridded& out, QString* error) {
    QString why;
    if (!tool::readNoaPicture(path, out.picture, nullptr, &why)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, why);
        return false;
    }
    // The grid is calculated only after a successful read; a grid that is not ok() carries refusal
    // text, which becomes the error.
    out.grid = polar::calculateGrid(out.picture);
    if (!out.grid.ok()) {
        *error = QStringLiteral("%1: %2").arg(path, out.grid.refusal);
        return false;
    }
    // Beside the results, never in them: how far the set was from the pass.
    std::fprintf(stderr, "%s\n", qPrintable(polar::epochDistanceText(out.grid.epochDistanceDays)));
    return true;
}

int locate(const QStringList& args) {
    constexpr const char* kCommand = "locate";
    // Exactly three arguments are needed: file, X and Y. Anything else returns the status 2 that
    // tool::fail gives.
    if (args.size() != 3)
        return tool::fail(kCommand, QStringLiteral("usage: locate FILE.NOA X Y"));
    bool okX = false, okY = false;
    const int x = args[1].toInt(&okX);
    const int y = args[2].toInt(&okY);
    // toInt rejects anything that is not a whole number, such as "12.5", so bad pixels are refused
    // before the file is read.
    if (!okX || !okY)
        return tool::fail(kCommand, QStringLiteral("X and Y are whole picture pixels"));
    Gridded g;
    QString error;
    if (!loadGridded(args[0], g, &error))
        return tool::fail(kCommand, error);
    const polar::PolarPicture& pic = g.picture;
    // The bounds check comes after loading because width and height come from the picture; a
    // 2048-wide picture accepts x from 0 to 2047.
    if (x < 0 || x >= pic.width() || y < 0 || y >= pic.height())
        return tool::fail(kCommand, QStringLiteral("pixel %1, %2 lies outside the %3 x %4 picture")
                                        .arg(x)
                                        .arg(y)
                                        .arg(pic.width())
                                        .arg(pic.height()));
    const polar::ScanGeometry& scan = *polar::scanGeometryOf(pic.satelliteType());
    // The pixel becomes a grid point through the scan geometry and pass direction, and its x and
    // line are then unprojected with the picture's grid offsets.
    const polar::GridPoint p = polar::fromPicture(scan, pic.ascending(), x, y);
    const auto ground = polar::unprojectPoint(g.grid.frame, p.x, p.line, pic.gridX(), pic.gridY());
    // An empty result means the scan misses the Earth at that pixel. This is printed on stdout and
    // returns 1, not the failure status 2.
    if (!ground) {
        std::printf("pixel %d, %d: no position, the scan there misses the Earth\n", x, y);
        return 1;
    }
    std::printf("latitude        %.4f\n", ground->latitudeDeg);
    // East-positive longitude is the negated west longitude, so 75.5 west prints as -75.5.
    std::printf("longitude       %.4f\n", -ground->westLongitudeDeg);
    std::printf("west longitude  %.4f\n", ground->westLongitudeDeg);
    std::printf("position        %s\n", qPrintable(polar::positionText(*ground)));
    return 0;
}

int drawGrid(const QStringList& args) {
    constexpr const char* kCommand = "grid";
    QStringList plain;
    int detail = 0;
    // Options and positional arguments may come in any order, and --detail consumes the following
    // argument as its value.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--detail")) {
            if (i + 1 >= args.size())
                return tool::fail(kCommand, QStringLiteral("--detail needs low, medium or high"));
            // The value is case-insensitive, so "HIGH" gives detail 2.
            const QString d = args[++i].toLower();
            if (d == QLatin1String("low"))
                detail = 0;
            else if (d == QLatin1String("medium"))
                detail = 1;
            else if (d == QLatin1String("high"))
                detail = 2;
            else
                return tool::fail(kCommand, QStringLiteral("--detail takes low, medium or high"));
        } else {
            plain << args[i];
        }
    }
    // Once --detail and its value are removed, exactly the input and output paths must remain.
    if (plain.size() != 2)
        return tool::fail(
            kCommand, QStringLiteral("usage: grid FILE.NOA OUT.png [--detail low|medium|high]"));
    QString error;
    const std::optional<QImage> image = tool::griddedPicture(plain[0], detail, &error);
    if (!image)
        return tool::fail(kCommand, error);
    // The output is written as PNG whatever extension its name has.
    if (!image->save(plain[1], "PNG"))
        return tool::fail(kCommand, QStringLiteral("cannot write %1").arg(plain[1]));
    return 0;
}

} // namespace

std::optional<QImage> tool::griddedPicture(const QString& noaPath, int detail, QString* error) {
    Gridded g;
    QString why;
    if (!loadGridded(noaPath, g, &why)) {
        // error may be null, and the reason is then dropped.
        if (error)
            *error = why;
        return std::nullopt;
    }
    const polar::PolarPicture& pic = g.picture;
    // A picture with no lines is refused here rather than producing an empty image.
    if (pic.lineCount() == 0) {
        if (error)
            *error = QStringLiteral("%1: the picture holds no lines").arg(noaPath);
        return std::nullopt;
    }

    // The held rows in grey, north up.
    const int first = pic.firstStoredRow();
    QImage image(pic.width(), pic.lineCount(), QImage::Format_RGB32);
    // Image row r takes stored row first + r, so image row 0 is the first held row.
    for (int r = 0; r < pic.lineCount(); ++r) {
        const auto row = pic.row(first + r);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(r));
        for (int c = 0; c < pic.width(); ++c) {
            // Columns beyond a short row's length are filled with black.
            const int v = c < static_cast<int>(row.size()) ? row[static_cast<std::size_t>(c)] : 0;
            out[c] = qRgb(v, v, v);
        }
    }

    QByteArray map;
    // A missing map is not fatal: a note goes to stderr, and the map stays empty, which turns
    // outlines off below.
    QFile mapFile(platform::StationDir::filePath(QStringLiteral("MAPDATA.MAP")));
    if (mapFile.open(QIODevice::ReadOnly))
        map = mapFile.readAll();
    else
        std::fprintf(stderr, "grid: no MAPDATA.MAP in %s, drawing the grid alone\n",
                     qPrintable(platform::StationDir::path()));

    polar::GridOverlay overlay;
    // The last argument is the last held row; with first 100 and 500 lines it is 599.
    overlay.setGrid(g.grid.frame, g.grid.table, pic.satelliteType(), pic.ascending(), pic.gridX(),
                    pic.gridY(), first + pic.lineCount() - 1);
    overlay.setOutlineMap(&map);
    polar::GridOverlayOptions options;
    options.outlines = !map.isEmpty();
    options.detailLevel = detail;
    std::vector<int> halves{0};
    if (pic.satelliteType() == polar::kNoaa)
        halves.push_back(polar::kNoaaHalfWidth);
    {
        // The painter is scoped so it finishes before the image is returned. The -first
        // translation maps stored-row coordinates onto image rows, so stored row 120 lands on
        // image row 20 when first is 100.
        QPainter painter(&image);
        overlay.paint(painter, QTransform::fromTranslate(0, -first), options, halves);
    }
    return image;
}

namespace {

const tool::ToolCommandRegistration kLocate{{
    "locate",
    "FILE.NOA X Y",
    "latitude and longitude (north and east positive, and west longitude) of a polar picture's "
    "pixel X, Y, from the picture's element set",
    locate,
}};

const tool::ToolCommandRegistration kGrid{{
    "grid",
    "FILE.NOA OUT.png [--detail low|medium|high]",
    "draw a polar picture with its latitude/longitude grid, coastlines and borders",
    drawGrid,
}};

} // namespace
