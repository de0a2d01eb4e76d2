#pragma once
// How old the element database is: the age of its newest element set, read
// straight from TRACK.SAT. Element sets age by the day (drag, manoeuvres): a
// database weeks old grids polar pictures kilometres off and predicts passes
// minutes late, so a station should be told before it relies on one.

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

namespace app {

// Older than this and the programs offer to fetch fresh sets.
inline constexpr double kStaleElementDays = 14.0;

// The age in days, at nowUtcSeconds, of the newest set among the used slots of
// a TRACK.SAT image (80-byte records: year at offset 12, two digits, -1 for an
// empty slot; epoch day at 14). Empty when no slot holds a satellite.
std::optional<double> newestElementAgeDays(std::span<const std::uint8_t> trackSat,
                                           std::int64_t nowUtcSeconds);
std::optional<double> newestElementAgeDays(const QString& trackSatPath, std::int64_t nowUtcSeconds);

} // namespace app
