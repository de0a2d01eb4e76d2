#pragma once
// Contrast curves: four handles - (lower, 0), (x1, y1), (x2, y2), (upper, 255) -
// joined by a natural cubic spline give a 256-entry transfer table that becomes
// a window's grey palette (or one band of the NOAA composite). Also the five
// preset shapes and the .PCF file in which the composite keeps its three bands.

#include "colour_algorithms.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace imaging {

// The six parameters of a contrast curve: the two limits and two control points.
struct CurveParameters {
    int lower = 0;
    int upper = 255;
    int x1 = 85;
    int y1 = 85;
    int x2 = 170;
    int y2 = 170;
    bool operator==(const CurveParameters&) const = default;
};
// A straight ramp from (lo, 0) to (hi, 255).
CurveParameters defaultCurve(GreyLimits limits);

using TransferTable = std::array<std::uint8_t, 256>;
// The table of a curve: 0 below lower, 255 from upper on, the spline between.
TransferTable curveTable(const CurveParameters& curve);

// The preset shapes "CURVE1" to "CURVE5" placed within the curve's own limits.
inline constexpr int kCurvePresets = 5;
CurveParameters presetCurve(int preset, const CurveParameters& limits);

// The contrast file of the NOAA composite: 868 bytes, little-endian, no header.
struct ContrastSettings {
    bool contrastSet = false;
    TransferTable red{};
    TransferTable green{};
    TransferTable blue{};
    CurveParameters single;
    CurveParameters redCurve;
    CurveParameters greenCurve;
    CurveParameters blueCurve;
    bool operator==(const ContrastSettings&) const = default;
};
inline constexpr std::size_t kContrastFileBytes = 868;
std::vector<std::uint8_t> encodeContrastFile(const ContrastSettings& settings);
// None unless the bytes are exactly a contrast file.
std::optional<ContrastSettings> decodeContrastFile(const std::vector<std::uint8_t>& bytes);
bool writeContrastFile(const QString& path, const ContrastSettings& settings,
                       QString* error = nullptr);
// None (error set) when the file does not open or is not 868 bytes long.
std::optional<ContrastSettings> readContrastFile(const QString& path, QString* error = nullptr);

} // namespace imaging
