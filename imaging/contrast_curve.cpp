/*
 * Fits a natural cubic spline through four handles to give a 256-entry transfer table, and places
 * control points by default or by preset shape. It also converts contrast settings to and from a
 * fixed 868-byte layout: the flag, three tables, then four curves of six 32-bit values each. The
 * decoder rejects any other length or a short read. The file functions wrap the encoder and
 * decoder with file input and output.
 */
#include "contrast_curve.h"

#include "platform/byte_io.h"
#include "platform/file_io.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace imaging {

CurveParameters defaultCurve(GreyLimits l) {
    // The control points sit at thirds of lower..upper and at 85 and 170, so all four handles are
    // collinear. For lower 30 and upper 210 they are x1 = (60 + 210) / 3 = 90 and x2 = (30 + 420)
    // / 3 = 150.
    return {l.lower, l.upper, (2 * l.lower + l.upper) / 3, 85, (l.lower + 2 * l.upper) / 3, 170};
}

TransferTable curveTable(const CurveParameters& c) {
    // The handles in the unit square.
    const double x[4] = {c.lower / 256.0, c.x1 / 256.0, c.x2 / 256.0, c.upper / 256.0};
    // The top handle is 255/256 rather than 1, so it scales back to exactly 255.
    const double y[4] = {0.0, c.y1 / 256.0, c.y2 / 256.0, 255.0 / 256.0};
    double h[3];
    // Coincident handles get a tiny positive width instead of zero, which keeps the divisions
    // below finite.
    for (int k = 0; k < 3; ++k)
        h[k] = std::max(x[k + 1] - x[k], 1e-9);
    // Natural spline: second-derivative coefficients c1, c2 from the 2 x 2
    // tridiagonal system, c0 = c3 = 0.
    const double r1 = 3.0 * ((y[2] - y[1]) / h[1] - (y[1] - y[0]) / h[0]);
    const double r2 = 3.0 * ((y[3] - y[2]) / h[2] - (y[2] - y[1]) / h[1]);
    const double a11 = 2.0 * (h[0] + h[1]);
    const double a12 = h[1];
    const double a22 = 2.0 * (h[1] + h[2]);
    const double det = a11 * a22 - a12 * a12;
    double cc[4] = {0, 0, 0, 0};
    // If the determinant is zero, c1 and c2 stay zero, so b becomes the plain slope and d zero:
    // each segment is then a straight line.
    if (det != 0) {
        cc[1] = (r1 * a22 - a12 * r2) / det;
        cc[2] = (a11 * r2 - a12 * r1) / det;
    }
    double b[3];
    double d[3];
    for (int k = 0; k < 3; ++k) {
        // These are the usual spline coefficients: b is the slope at the segment start and d the
        // cubic term, both derived from the second-derivative coefficients.
        b[k] = (y[k + 1] - y[k]) / h[k] - h[k] * (cc[k + 1] + 2.0 * cc[k]) / 3.0;
        d[k] = (cc[k + 1] - cc[k]) / (3.0 * h[k]);
    }
    TransferTable table{};
    for (int j = 0; j < 256; ++j) {
        double value = 0;
        if (j < c.lower) {
            value = 0;
        } else if (j >= c.upper) {
            // 0.999 * 256 = 255.74, which truncates to 255.
            value = 0.999;
        } else {
            // The segment is chosen in pixel units: j below x1 uses segment 0, j below x2 uses
            // segment 1, and anything else uses segment 2.
            const int k = j < c.x1 ? 0 : (j < c.x2 ? 1 : 2);
            const double t = j / 256.0 - x[k];
            value = y[k] + b[k] * t + cc[k] * t * t + d[k] * t * t * t;
        }
        // Spline overshoot is truncated and then clamped, so negative values give 0 and values
        // above 255 give 255.
        const double scaled = std::trunc(value * 256.0);
        table[static_cast<std::size_t>(j)] =
            static_cast<std::uint8_t>(std::clamp(scaled, 0.0, 255.0));
    }
    return table;
}

CurveParameters presetCurve(int preset, const CurveParameters& limits) {
    struct Shape {
        int a, y1, b, y2;
    };
    static constexpr Shape kShapes[kCurvePresets] = {
        {85, 85, 170, 170}, {30, 10, 225, 245}, {20, 30, 235, 225},
        {60, 30, 225, 195}, {30, 60, 195, 225},
    };
    // A preset number out of range falls back to the first or the last shape.
    const Shape& s = kShapes[std::clamp(preset, 0, kCurvePresets - 1)];
    CurveParameters c = limits;
    const int span = limits.upper - limits.lower;
    // Integer division truncates. With lower 0 and upper 255, shape a = 85 gives x1 = 255 * 85 /
    // 256 = 84.
    c.x1 = limits.lower + span * s.a / 256;
    c.y1 = s.y1;
    c.x2 = limits.lower + span * s.b / 256;
    c.y2 = s.y2;
    return c;
}

namespace {

// Stored in the order x1, x2, y1, y2, lower, upper.
void writeCurve(platform::ByteWriter& w, const CurveParameters& c) {
    // This order differs from the struct's field order, and readCurve must mirror it.
    for (int v : {c.x1, c.x2, c.y1, c.y2, c.lower, c.upper})
        w.writeI32le(v);
}

CurveParameters readCurve(platform::ByteReader& r) {
    CurveParameters c;
    c.x1 = r.readI32le();
    c.x2 = r.readI32le();
    c.y1 = r.readI32le();
    c.y2 = r.readI32le();
    c.lower = r.readI32le();
    c.upper = r.readI32le();
    return c;
}

} // namespace

// Offset 0 the contrast-set flag (int32); 4, 260, 516 the red, green and blue
// tables; 772, 796, 820, 844 the single-band, red, green and blue curves.
std::vector<std::uint8_t> encodeContrastFile(const ContrastSettings& s) {
    platform::ByteWriter w;
    // 4 + 3 * 256 + 4 * 24 = 868 bytes, matching kContrastFileBytes.
    w.writeI32le(s.contrastSet ? 1 : 0);
    w.writeBytes(s.red);
    w.writeBytes(s.green);
    w.writeBytes(s.blue);
    writeCurve(w, s.single);
    writeCurve(w, s.redCurve);
    writeCurve(w, s.greenCurve);
    writeCurve(w, s.blueCurve);
    return w.take();
}

std::optional<ContrastSettings> decodeContrastFile(const std::vector<std::uint8_t>& bytes) {
    // The length is checked first; r.ok() below still catches any read that runs short.
    if (bytes.size() != kContrastFileBytes)
        return std::nullopt;
    platform::ByteReader r(bytes);
    ContrastSettings s;
    s.contrastSet = r.readI32le() != 0;
    r.readBytes(s.red);
    r.readBytes(s.green);
    r.readBytes(s.blue);
    s.single = readCurve(r);
    s.redCurve = readCurve(r);
    s.greenCurve = readCurve(r);
    s.blueCurve = readCurve(r);
    if (!r.ok())
        return std::nullopt;
    return s;
}

bool writeContrastFile(const QString& path, const ContrastSettings& settings, QString* error) {
    return platform::writeFileAtomically(path, encodeContrastFile(settings), error);
}

std::optional<ContrastSettings> readContrastFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    // Never more than one byte past the size a contrast file has.
    const QByteArray data = file.read(static_cast<qint64>(kContrastFileBytes) + 1);
    const std::vector<std::uint8_t> bytes(data.begin(), data.end());
    auto settings = decodeContrastFile(bytes);
    if (!settings && error)
        *error = QStringLiteral("not a contrast file: %1 bytes where %2 are wanted")
                     .arg(file.size())
                     .arg(kContrastFileBytes);
    return settings;
}

} // namespace imaging
