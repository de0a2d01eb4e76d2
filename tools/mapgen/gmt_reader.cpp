/*
 * Runs the gmt program named at construction through QProcess and turns its output into lines or a
 * land grid. readLines asks the coast module for multi-segment text; parseSegments splits it at
 * '>' headers into pieces carrying a level, and joinPieces stitches pieces of the same level whose
 * ends meet into longer or closed lines. readLandGrid runs grdlandmask into a temporary grid,
 * converts it to raw bytes with grd2xyz and checks the byte count. Every failure stores a message
 * in m_error and returns empty.
 */
#include "gmt_reader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <utility>

namespace mapgen {

namespace {

// Bin corners are written with ten decimals; ends within a micro-degree meet.
std::pair<long long, long long> endKey(const GeoVertex& v) {
    // A longitude of -180 is folded to +180 so ends on the antimeridian meet across it, then both
    // values are rounded to micro-degrees: -180.0 becomes the key 180000000.
    double lon = v.lonEastDeg;
    if (lon <= -180.0 + 1e-9)
        lon += 360.0;
    return {std::llround(v.latDeg * 1e6), std::llround(lon * 1e6)};
}

std::vector<GeoLine> parseSegments(const QByteArray& text) {
    std::vector<GeoLine> pieces;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith('>')) {
            GeoLine piece;
            // The level is the integer after "Level" in the header; a header without it keeps the
            // default level, and text toInt cannot read gives 0.
            const int at = line.indexOf("Level");
            if (at >= 0)
                piece.level = line.mid(at + 5).trimmed().toInt();
            pieces.push_back(piece);
            continue;
        }
        // Coordinates before any header start a piece of their own with the default level.
        if (pieces.empty())
            pieces.emplace_back();
        // simplified collapses runs of whitespace so a single-space split works; the first field
        // is longitude, the second latitude.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        bool okLon = false;
        bool okLat = false;
        const double lon = fields[0].toDouble(&okLon);
        const double lat = fields[1].toDouble(&okLat);
        if (okLon && okLat)
            pieces.back().vertices.push_back({lat, lon});
    }
    // Pieces with fewer than two vertices are dropped, so joinPieces can rely on distinct front
    // and back vertices.
    std::erase_if(pieces, [](const GeoLine& p) { return p.vertices.size() < 2; });
    return pieces;
}

} // namespace

bool GeoLine::closed() const {
    // More than two vertices are needed, so a single segment whose ends coincide does not count as
    // a ring.
    return vertices.size() > 2 && endKey(vertices.front()) == endKey(vertices.back());
}

std::vector<GeoLine> joinPieces(std::vector<GeoLine> pieces) {
    // Index the pieces by their first and last vertices.
    std::multimap<std::pair<long long, long long>, std::size_t> starts;
    std::multimap<std::pair<long long, long long>, std::size_t> ends;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        starts.emplace(endKey(pieces[i].vertices.front()), i);
        ends.emplace(endKey(pieces[i].vertices.back()), i);
    }
    std::vector<bool> used(pieces.size(), false);
    // Finds the first unused piece of the same level with an end at this key and marks it used, so
    // no piece is joined twice.
    const auto take = [&](std::multimap<std::pair<long long, long long>, std::size_t>& index,
                          const GeoVertex& at, int level) -> std::optional<std::size_t> {
        auto [lo, hi] = index.equal_range(endKey(at));
        for (auto it = lo; it != hi; ++it) {
            if (!used[it->second] && pieces[it->second].level == level) {
                used[it->second] = true;
                return it->second;
            }
        }
        return std::nullopt;
    };

    std::vector<GeoLine> lines;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (used[i])
            continue;
        // Marked before joining so the piece cannot be found again and appended to itself.
        used[i] = true;
        GeoLine line = pieces[i];
        // Forward: a piece starting where we end, or (for borders, which have no
        // direction) one ending there, reversed.
        for (;;) {
            // Joining stops once the line closes into a ring.
            if (line.closed())
                break;
            if (auto next = take(starts, line.vertices.back(), line.level)) {
                const auto& v = pieces[*next].vertices;
                // The appended piece's first vertex duplicates the current end, so it is skipped;
                // in the reversed case rbegin() + 1 skips its last.
                line.vertices.insert(line.vertices.end(), v.begin() + 1, v.end());
                continue;
            }
            if (auto next = take(ends, line.vertices.back(), line.level)) {
                const auto& v = pieces[*next].vertices;
                line.vertices.insert(line.vertices.end(), v.rbegin() + 1, v.rend());
                continue;
            }
            break;
        }
        // Backward.
        for (;;) {
            if (line.closed())
                break;
            if (auto prev = take(ends, line.vertices.front(), line.level)) {
                const auto& v = pieces[*prev].vertices;
                // Prepends all but the piece's last vertex, which is the line's current first.
                line.vertices.insert(line.vertices.begin(), v.begin(), v.end() - 1);
                continue;
            }
            if (auto prev = take(starts, line.vertices.front(), line.level)) {
                const auto& v = pieces[*prev].vertices;
                // The piece starts where the line starts, so it is prepended reversed without its
                // original first vertex, the shared point.
                line.vertices.insert(line.vertices.begin(), v.rbegin(), v.rend() - 1);
                continue;
            }
            break;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

GmtReader::GmtReader(QString gmtCommand) : m_gmt(std::move(gmtCommand)) {}

std::optional<QByteArray> GmtReader::run(const QStringList& arguments,
                                         const QString& outputFile) const {
    QProcess process;
    // With an output file, standard output goes straight to it and output stays empty.
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    process.start(m_gmt, arguments);
    if (!process.waitForStarted()) {
        m_error = QStringLiteral("cannot start %1").arg(m_gmt);
        return std::nullopt;
    }
    QByteArray output;
    // Polls every 100 ms, collecting standard output as it arrives, and reads once more after the
    // loop for what remains.
    while (!process.waitForFinished(100)) {
        if (process.state() == QProcess::NotRunning)
            break;
        if (outputFile.isEmpty())
            output += process.readAllStandardOutput();
    }
    if (outputFile.isEmpty())
        output += process.readAllStandardOutput();
    // A crash or non-zero exit code becomes an error naming the full command line and its standard
    // error text.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = QStringLiteral("%1 %2 failed: %3")
                      .arg(m_gmt, arguments.join(' '),
                           QString::fromLocal8Bit(process.readAllStandardError()));
        return std::nullopt;
    }
    return output;
}

std::optional<std::vector<GeoLine>> GmtReader::readLines(GeoFeature feature, char resolution,
                                                         double minAreaKm2) const {
    QStringList args = {QStringLiteral("coast"), QStringLiteral("-Rd"),
                        QStringLiteral("-D%1").arg(resolution), QStringLiteral("-M")};
    // Shorelines add the area threshold in km squared; any other feature asks for borders with -N1
    // instead.
    if (feature == GeoFeature::Shorelines) {
        args << QStringLiteral("-W") << QStringLiteral("-A%1").arg(minAreaKm2);
    } else {
        args << QStringLiteral("-N1");
    }
    const auto text = run(args);
    if (!text)
        return std::nullopt;
    return joinPieces(parseSegments(*text));
}

std::optional<std::vector<std::uint8_t>> GmtReader::readLandGrid(char resolution,
                                                                 int minutesPerCell) const {
    QTemporaryDir dir;
    if (!dir.isValid()) {
        m_error = QStringLiteral("no temporary directory");
        return std::nullopt;
    }
    const QString grid = dir.filePath(QStringLiteral("land.nc"));
    const QString raw = dir.filePath(QStringLiteral("land.raw"));
    // Pixel registration: cell centres at half steps, as the product rasters use.
    if (!run({QStringLiteral("grdlandmask"), QStringLiteral("-Rd"),
              QStringLiteral("-I%1m").arg(minutesPerCell), QStringLiteral("-r"),
              QStringLiteral("-D%1").arg(resolution), QStringLiteral("-N0/1/2/1/2"),
              QStringLiteral("-G%1").arg(grid)}))
        return std::nullopt;
    if (!run({QStringLiteral("grd2xyz"), grid, QStringLiteral("-ZTLc")}, raw))
        return std::nullopt;
    QFile file(raw);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("cannot read %1").arg(raw);
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    // One byte per cell over the whole globe: 3 minutes per cell gives 7200 * 3600 = 25,920,000
    // bytes.
    const qsizetype expected =
        static_cast<qsizetype>(360 * 60 / minutesPerCell) * (180 * 60 / minutesPerCell);
    if (bytes.size() != expected) {
        m_error =
            QStringLiteral("land grid has %1 cells, expected %2").arg(bytes.size()).arg(expected);
        return std::nullopt;
    }
    // The bytes are copied out before the QTemporaryDir goes out of scope and removes the files.
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

} // namespace mapgen
