#pragma once
// Line simplification by significance: for every vertex of a line, the largest
// tolerance at which the Douglas-Peucker simplification still keeps it. Keeping
// the vertices whose significance reaches a tolerance gives exactly the
// simplification at that tolerance, so one pass serves every detail level.
//
// Thread: pure functions.

#include <functional>
#include <limits>
#include <vector>

namespace mapgen {

constexpr double kAlwaysKept = std::numeric_limits<double>::infinity();

// distance(i, a, b): the distance of vertex i from the chord between vertices a
// and b (from vertex a when the chord has no length). Returns one significance a
// vertex; the two ends are always kept.
std::vector<double>
significance(std::size_t count,
             const std::function<double(std::size_t, std::size_t, std::size_t)>& distance);

} // namespace mapgen
