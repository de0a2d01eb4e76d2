/*
 * Loads a table of 200 calibration values. To give a temperature, it maps a pixel level linearly
 * between the two calibration points onto the table's scale, then binary-searches the table for
 * that value.
 */
#include "meteosat_calibration.h"

#include "platform/byte_io.h"
#include "platform/station_dir.h"

#include <QFile>

#include <algorithm>

namespace imaging {

bool MeteosatCalibration::decode(std::span<const std::uint8_t> bytes) {
    platform::ByteReader r(bytes);
    std::array<double, kEntries> table{};
    for (double& v : table)
        v = r.readF64le();
    // Short input leaves the previous table and loaded flag as they were.
    if (!r.ok())
        return false;
    m_table = table;
    m_loaded = true;
    return true;
}

bool MeteosatCalibration::loadDefault() {
    return load(platform::StationDir::filePath(QStringLiteral("HALVEX.TRX")));
}

bool MeteosatCalibration::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.read(kEntries * 8);
    return decode(std::span(reinterpret_cast<const std::uint8_t*>(data.constData()),
                            static_cast<std::size_t>(data.size())));
}

int MeteosatCalibration::temperatureC(int level, bool overlay,
                                      const CalibrationPoints& points) const {
    if (!m_loaded)
        return kNoTemperature;
    if (overlay)
        level = (level % 128) * 2;
    // Calibration temperatures outside the table's range use its end entries.
    auto valueAt = [this](int celsius) {
        return m_table[static_cast<std::size_t>(
            std::clamp(celsius - kLowestTemp, 0, kEntries - 1))];
    };
    const double low = valueAt(points.lowTemp);
    const double high = valueAt(points.highTemp);
    // Two points on one pixel value define no scale; the low point alone counts.
    double x = low;
    if (points.lowValue != points.highValue)
        x = (high - low) * (points.lowValue - level) / (points.lowValue - points.highValue) + low;

    int lo = 0;
    int hi = kEntries;
    int mid = kEntries / 2;
    // lo starts at 0 and mid never reaches 200, so results stay between -103 and +96 and a value
    // below every entry gives -103.
    do {
        if (m_table[static_cast<std::size_t>(mid)] < x)
            lo = mid;
        else
            hi = mid;
        mid = (lo + hi) / 2;
    } while (hi - lo > 1);
    return lo + kLowestTemp;
}

int toDisplayUnit(int celsius, bool fahrenheit) {
    // Integer division truncates toward zero, so -7 C gives -63 / 5 + 32 = 20.
    return fahrenheit ? (celsius * 9) / 5 + 32 : celsius;
}

} // namespace imaging
