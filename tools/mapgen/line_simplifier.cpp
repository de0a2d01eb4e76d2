/*
 * Ranks every vertex of a line by the tolerance at which Douglas-Peucker simplification would drop
 * it. Spans are split at their farthest vertex using an explicit stack instead of recursion, and
 * each split vertex is ranked no higher than the split that holds it, so ranks never rise going
 * down the tree.
 */
#include "line_simplifier.h"

#include <algorithm>
#include <utility>

namespace mapgen {

std::vector<double>
significance(std::size_t count,
             const std::function<double(std::size_t, std::size_t, std::size_t)>& distance) {
    std::vector<double> sig(count, 0.0);
    if (count == 0)
        return sig;
    sig.front() = kAlwaysKept;
    sig.back() = kAlwaysKept;
    struct Span {
        std::size_t a;
        std::size_t b;
        double parent;
    };
    // The whole line is the first span; a line of one vertex has front and back as the same entry,
    // which stays kAlwaysKept.
    std::vector<Span> stack{{0, count - 1, kAlwaysKept}};
    while (!stack.empty()) {
        const Span s = stack.back();
        stack.pop_back();
        // A span with no vertex between its ends needs no split.
        if (s.b <= s.a + 1)
            continue;
        std::size_t best = s.a + 1;
        double bestDistance = -1.0;
        for (std::size_t i = s.a + 1; i < s.b; ++i) {
            const double d = distance(i, s.a, s.b);
            // Strict comparison keeps the first of several equally distant vertices.
            if (d > bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        // A vertex never outlives the split that made room for it.
        const double value = std::min(bestDistance, s.parent);
        sig[best] = value;
        stack.push_back({s.a, best, value});
        stack.push_back({best, s.b, value});
    }
    return sig;
}

} // namespace mapgen
