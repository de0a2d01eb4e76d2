#pragma once
// Shorelines, lake shores and national borders from the GSHHG data, read through
// the gmt command. "gmt coast -M" dumps each feature cut into the pieces of its
// storage bins; the pieces of one feature meet end to end, so they are joined
// back into whole lines here (the two sides of the date line count as one).
//
// Thread: used by mapgen's main thread only.

#include <QString>

#include <optional>
#include <vector>

namespace mapgen {

struct GeoVertex {
    double latDeg = 0.0;
    double lonEastDeg = 0.0;
};

// One joined line: a GSHHG level (1 shore of land, 2 lake, 3 island in a lake,
// 4 pond; 1 for borders) and its vertices. A closed line repeats its first vertex
// at the end.
struct GeoLine {
    int level = 1;
    std::vector<GeoVertex> vertices;
    bool closed() const;
};

enum class GeoFeature { Shorelines, Borders };

class GmtReader {
public:
    explicit GmtReader(QString gmtCommand = QStringLiteral("gmt"));

    // resolution: one of c, l, i, h, f. minAreaKm2 leaves out smaller polygons.
    std::optional<std::vector<GeoLine>> readLines(GeoFeature feature, char resolution,
                                                  double minAreaKm2) const;

    // A land grid of whole arc minutes, rows from the north, columns from 180 W,
    // one byte a cell: 0 ocean, 1 land, 2 lake (islands in lakes are land again).
    std::optional<std::vector<std::uint8_t>> readLandGrid(char resolution,
                                                          int minutesPerCell) const;

    QString lastError() const { return m_error; }

private:
    std::optional<QByteArray> run(const QStringList& arguments,
                                  const QString& outputFile = {}) const;

    QString m_gmt;
    mutable QString m_error;
};

// Joins pieces whose ends meet into longer lines.
std::vector<GeoLine> joinPieces(std::vector<GeoLine> pieces);

} // namespace mapgen
