#pragma once
// Temperatures of Meteosat infrared pictures.
//
// HALVEX.TRX holds 200 little-endian doubles: entry k is the radiance-like
// calibration value of the whole temperature k - 103 C (-103 C to +96 C),
// increasing with temperature. The pixel value follows that scale linearly
// between the two calibration points the user sets (a cold and a warm pixel
// value with their temperatures); a level is turned into the value on that
// scale and looked up in the table.

#include <QString>

#include <array>
#include <cstdint>
#include <span>

namespace imaging {

struct CalibrationPoints {
    int lowTemp = -100;
    int lowValue = 255;
    int highTemp = 15;
    int highValue = 90;
};

// The value returned for pictures without a calibration.
inline constexpr int kNoTemperature = 1000;

// Owned by each picture document; read-only once loaded.
class MeteosatCalibration {
public:
    static constexpr int kEntries = 200;
    static constexpr int kLowestTemp = -103;

    bool decode(std::span<const std::uint8_t> bytes);
    // Reads HALVEX.TRX from the station directory.
    bool loadDefault();
    bool load(const QString& path);
    bool isLoaded() const { return m_loaded; }

    // Whole degrees C (the largest table temperature whose value lies below the
    // level's), or kNoTemperature when no table was loaded. A picture carrying
    // a land mask keeps only 7 bits of its value, which are doubled first.
    int temperatureC(int level, bool overlay, const CalibrationPoints& points) const;

private:
    std::array<double, kEntries> m_table{};
    bool m_loaded = false;
};

// Degrees C to the display unit, whole degrees toward zero.
int toDisplayUnit(int celsius, bool fahrenheit);

} // namespace imaging
