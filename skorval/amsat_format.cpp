/*
 * Reads and writes the AMSAT keyword layout. parseAmsat splits the text into lines and tests every
 * keyword case-insensitively at every character of every line. A Satellite match hands the set
 * gathered so far to the store callback and starts a fresh one, and any other keyword reads the
 * number after it into the current set through applyKeyword. writeAmsat prints each in-use record
 * back in a layout whose labels contain the same keywords, so its output can be parsed again.
 */
#include "amsat_format.h"

#include "element_record.h"
#include "text_fields.h"

#include <array>
#include <cstdio>

namespace skorval {

namespace {

enum class Keyword {
    Satellite,
    Number,
    EpochTime,
    Inclination,
    Anomaly,
    Motion,
    Eccentricity,
    Perigee,
    Decay,
    Raan,
    Node,
    ElementSet,
};

struct KeywordText {
    std::string_view text;
    Keyword keyword;
};

// Tested in this order at every position of a line, so that the labels of the
// usual files ("Mean Anomaly", "RA of Node", "Catalog Number") all match.
constexpr std::array<KeywordText, 12> kKeywords{{
    {"SATELLITE", Keyword::Satellite},
    {"NUMBER", Keyword::Number},
    {"EPOCH TIME", Keyword::EpochTime},
    {"INCLINATION", Keyword::Inclination},
    {"ANOMALY", Keyword::Anomaly},
    {"MOTION", Keyword::Motion},
    {"ECCENTRICITY", Keyword::Eccentricity},
    {"PERIGEE", Keyword::Perigee},
    {"DECAY", Keyword::Decay},
    {"RAAN", Keyword::Raan},
    {"NODE", Keyword::Node},
    {"ELEMENT SET", Keyword::ElementSet},
}};

// The first non-zero whole number from position p on.
std::optional<std::uint32_t> firstNonZeroWhole(std::string_view line, std::size_t p) {
    // Tries scanUnsigned at each start position in turn, so labels, colons and spaces are stepped
    // over; a zero found on the way is passed over and the scan moves on.
    for (; p < line.size(); ++p) {
        const auto v = scanUnsigned(line.substr(p));
        if (v && *v != 0)
            return v;
    }
    return std::nullopt;
}

// The first number of 0 or more from position p on. Moving on one character at a
// time, a negative number is read again without its sign one place later.
std::optional<double> firstNonNegativeReal(std::string_view line, std::size_t p) {
    for (; p < line.size(); ++p) {
        const auto v = scanReal(line.substr(p));
        if (v && *v >= 0.0)
            return v;
    }
    return std::nullopt;
}

// Keeps the old field when no number was found or it lies outside [0, below); e.g. an inclination
// of 185 leaves inclinationDeg unchanged.
void keepIf(double& field, std::optional<double> value, double below) {
    if (value && *value >= 0.0 && *value < below)
        field = *value;
}

// Whole-number keywords are handled first and return. Satellite does nothing here because
// parseAmsat handles it before calling, and every other keyword reads a real.
void applyKeyword(Keyword keyword, std::string_view line, std::size_t p, WorkingSet& set) {
    switch (keyword) {
    case Keyword::Number:
        if (const auto v = firstNonZeroWhole(line, p))
            set.catalogueNumber = *v;
        return;
    case Keyword::ElementSet:
        if (const auto v = firstNonZeroWhole(line, p))
            set.elementSet = *v;
        return;
    case Keyword::Satellite:
        return;
    default:
        break;
    }
    const auto value = firstNonNegativeReal(line, p);
    switch (keyword) {
    case Keyword::EpochTime:
        // Two-digit years only: a larger value cannot be split into a year.
        keepIf(set.epoch, value, 100000.0);
        break;
    case Keyword::Inclination:
        keepIf(set.inclinationDeg, value, 180.0);
        break;
    case Keyword::Raan:
    case Keyword::Node:
        // Both RAAN and NODE set the ascending node, so a "RA of Node" label matches through NODE.
        keepIf(set.ascendingNodeDeg, value, 360.0);
        break;
    case Keyword::Eccentricity:
        keepIf(set.eccentricity, value, 1.0);
        break;
    case Keyword::Perigee:
        keepIf(set.argPerigeeDeg, value, 360.0);
        break;
    case Keyword::Anomaly:
        keepIf(set.meanAnomalyDeg, value, 360.0);
        break;
    case Keyword::Motion:
        // Motion and decay take any non-negative number found, with no upper limit.
        if (value)
            set.meanMotionRevPerDay = *value;
        break;
    case Keyword::Decay:
        if (value)
            set.decayRevPerDay2 = *value;
        break;
    default:
        break;
    }
}

} // namespace

int parseAmsat(std::string_view text, const StoreWorkingSet& store) {
    int updates = 0;
    WorkingSet set;
    // Before the first "Satellite" line nothing real can match.
    set.catalogueNumber = 65535;
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = text.size();
        const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        // Adding 1 steps past the newline; for a last line without one this exceeds text.size()
        // and ends the loop.
        lineStart = lineEnd + 1;
        // Every keyword is tested at every position, so one line can feed several keywords, and a
        // keyword found twice is applied twice, with the later valid value winning.
        for (std::size_t p = 0; p < line.size(); ++p) {
            for (const KeywordText& k : kKeywords) {
                if (p + k.text.size() > line.size() ||
                    !equalsIgnoreCase(line.substr(p, k.text.size()), k.text))
                    continue;
                if (k.keyword == Keyword::Satellite) {
                    // The first Satellite line also stores the placeholder set holding number
                    // 65535; each later one stores the set gathered since the previous Satellite
                    // line.
                    updates += store(set);
                    set = WorkingSet{};
                } else {
                    applyKeyword(k.keyword, line, p, set);
                }
            }
        }
    }
    // The last set has no Satellite line after it, so it is stored here; store is called even when
    // the text held no keywords at all.
    updates += store(set);
    return updates;
}

std::string writeAmsat(std::span<const SatElements> satellites) {
    std::string out;
    // snprintf returns the length it would have written, and add clamps that to what fits in the
    // buffer, so a truncated line appends only the stored characters.
    char line[400]; // room for any double in %lf
    auto add = [&](int n) {
        if (n > 0)
            out.append(line, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof(line) - 1));
    };
    for (const SatElements& e : satellites) {
        // Slots not in use are skipped, so the output has no empty sets.
        if (!isInUse(e))
            continue;
        add(std::snprintf(line, sizeof(line), "Satellite: %s\n", recordName(e).c_str()));
        add(std::snprintf(line, sizeof(line), "Catalog Number: %u\n", catalogueNumber(e)));
        add(std::snprintf(line, sizeof(line), "Epoch Time: %.8lf\n", combinedEpoch(e)));
        add(std::snprintf(line, sizeof(line), "Element Set: %u\n", e.elementSet));
        add(std::snprintf(line, sizeof(line), "Inclination: %.4lf\n", e.inclinationDeg));
        add(std::snprintf(line, sizeof(line), "RA of Node: %.4lf\n", e.ascendingNodeDeg));
        add(std::snprintf(line, sizeof(line), "Eccentricity: %.7lf\n", e.eccentricity));
        add(std::snprintf(line, sizeof(line), "Arg of Perigee: %.4lf\n", e.argPerigeeDeg));
        add(std::snprintf(line, sizeof(line), "Mean Anomaly: %.4lf\n", e.meanAnomalyDeg));
        add(std::snprintf(line, sizeof(line), "Mean Motion: %.8lf\n", e.meanMotionRevPerDay));
        add(std::snprintf(line, sizeof(line), "Decay Rate: %.8lf\n", e.decayRevPerDay2));
        // Epoch Rev is always written as 1; no parser keyword matches it, so it is ignored when
        // read back.
        add(std::snprintf(line, sizeof(line), "Epoch Rev: %u\n\n", 1u));
    }
    return out;
}

} // namespace skorval
