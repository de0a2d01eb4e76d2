/*
 * Turns scenario text into a Scenario, one line at a time. After any '#' comment is cut off, a
 * line whose first word is an item kind makes a ScenarioItem with that kind's defaults, and its
 * key=value words are then passed to a chain of appliers. Any other line is a programme-wide
 * keyword handled by applySetting. The first bad line stops the whole parse: LineParser records
 * its number and message, and nothing is returned. Alongside sit the text forms of receiver
 * targets and the built-in scenario.
 */
#include "scenario.h"

#include <charconv>
#include <cmath>
#include <map>
#include <sstream>

namespace synth {

namespace {

// Strips only spaces, tabs and carriage returns, so a file with CRLF line ends parses like one
// with plain LF.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Splits on any white space the stream knows, form feeds and vertical tabs included; a line of
// white space alone gives an empty vector.
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// The whole string must be one finite number: trailing text ("1.5s"), an empty string, "inf" and
// "nan" all give nullopt, and from_chars takes no leading '+' or space.
std::optional<double> number(std::string_view s) {
    double v = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Same whole-string rule as number, for int; a value too large for int sets an error code and
// gives nullopt.
std::optional<int> integer(std::string_view s) {
    int v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

// Seconds as "90", "1:30" or "1:00:00" (fractions allowed in the last field).
std::optional<double> duration(std::string_view s) {
    // Each field is multiplied up by 60 before the next is added: "1:30" is 1, then 60, then 90;
    // "1:00:00" is 1, 60, 60, 3600. Later fields are not limited to 59 ("1:90" gives 150), and an
    // empty field ("1:") or a negative one gives nullopt.
    double total = 0.0;
    while (true) {
        const auto colon = s.find(':');
        const auto part = number(s.substr(0, colon));
        if (!part || *part < 0)
            return std::nullopt;
        total += *part;
        if (colon == std::string_view::npos)
            return total;
        total *= 60.0;
        s.remove_prefix(colon + 1);
    }
}

// Exact and case-sensitive, so "Yes" or "ON" is rejected.
std::optional<bool> yesNo(std::string_view s) {
    if (s == "yes" || s == "1" || s == "true" || s == "on")
        return true;
    if (s == "no" || s == "0" || s == "false" || s == "off")
        return false;
    return std::nullopt;
}

// Maps each accepted spelling to one canonical name, so "1", "62", "137.62" all become "137.62";
// "A", "B" and "any" pass through unchanged. Spellings not listed, such as "137.620", give
// nullopt.
std::optional<std::string> polarChannel(std::string_view s) {
    static const std::map<std::string_view, std::string> names = {
        {"1", "137.62"},      {"2", "137.50"},      {"62", "137.62"},     {"50", "137.50"},
        {"30", "137.30"},     {"40", "137.40"},     {"80", "137.80"},     {"85", "137.85"},
        {"137.62", "137.62"}, {"137.50", "137.50"}, {"137.30", "137.30"}, {"137.40", "137.40"},
        {"137.80", "137.80"}, {"137.85", "137.85"}, {"137.5", "137.50"},  {"137.3", "137.30"},
        {"137.4", "137.40"},  {"137.8", "137.80"},  {"A", "A"},           {"B", "B"},
        {"any", "any"}};
    const auto it = names.find(s);
    if (it == names.end())
        return std::nullopt;
    return it->second;
}

// Numeric and named forms are accepted for each input, with "3" standing for polar.
std::optional<Input> inputNamed(std::string_view s) {
    if (s == "1" || s == "geo1")
        return Input::Geo1;
    if (s == "2" || s == "geo2")
        return Input::Geo2;
    if (s == "polar" || s == "3")
        return Input::Polar;
    return std::nullopt;
}

// "chart" gives defaultChart(0) and "chartN" gives chart N ("chart3" gives defaultChart(3)).
// Anything else after "chart" that is not an integer gives null and is never tried as a file.
// "flat:N" gives a uniform picture of level 0 to 255. Every other value is handed to
// loadPgmPicture as a path, and callers treat a null result as an unusable picture.
std::shared_ptr<const PictureSource> pictureNamed(const std::string& s) {
    if (s == "chart")
        return defaultChart(0);
    if (s.rfind("chart", 0) == 0) {
        if (const auto v = integer(std::string_view(s).substr(5)))
            return defaultChart(*v);
        return nullptr;
    }
    if (s.rfind("flat:", 0) == 0) {
        const auto v = integer(std::string_view(s).substr(5));
        if (!v || *v < 0 || *v > 255)
            return nullptr;
        return std::make_shared<FlatPicture>(static_cast<std::uint8_t>(*v));
    }
    return loadPgmPicture(s);
}

// "2024-05-01" and "12:00" (or "2024-05-01T12:00").
bool parseDate(std::string_view s, CivilTime& t) {
    // Only the fixed form YYYY-MM-DD is read, and the day is checked against 1 to 31 alone, so
    // "2024-02-31" passes here. Only year, month and day are written, so date= and time= on one
    // item combine in either order.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-')
        return false;
    const auto y = integer(s.substr(0, 4)), m = integer(s.substr(5, 2)),
               d = integer(s.substr(8, 2));
    if (!y || !m || !d || *m < 1 || *m > 12 || *d < 1 || *d > 31)
        return false;
    t.year = *y;
    t.month = *m;
    t.day = *d;
    return true;
}

// Exactly five characters with the colon third; only hour and minute of t are written.
bool parseClock(std::string_view s, CivilTime& t) {
    if (s.size() != 5 || s[2] != ':')
        return false;
    const auto h = integer(s.substr(0, 2)), m = integer(s.substr(3, 2));
    if (!h || !m || *h > 23 || *m > 59)
        return false;
    t.hour = *h;
    t.minute = *m;
    return true;
}

// Midnight is the default when only a date is given. Example: "2024-05-01T12:00" reads the first
// ten characters as the date, then needs 'T' and reads "12:00" as the clock; any other text after
// the date fails. timegm reads the fields as UTC, not local time.
std::optional<std::time_t> parseStart(std::string_view s) {
    CivilTime t;
    t.hour = 0;
    t.minute = 0;
    if (!parseDate(s.substr(0, 10), t))
        return std::nullopt;
    if (s.size() > 10 && (s[10] != 'T' || !parseClock(s.substr(11), t)))
        return std::nullopt;
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    return timegm(&tm);
}

// Carries the caller's error slot and the current line number, so each failure names its line.
// fail always returns false, so callers can write return p.fail(...); with a null error only that
// false result is left.
struct LineParser {
    ScenarioError* error;
    int lineNo;

    bool fail(const std::string& message) {
        if (error) {
            error->line = lineNo;
            error->message = message;
        }
        return false;
    }
};

// The four kind words that make a WEFAX item; newItem turns each into its family.
bool isWefax(std::string_view kind) {
    return kind == "meteosat" || kind == "goes" || kind == "newgoes" || kind == "gms";
}

// Unknown lets applyKey try the next applier; Failed means the key was recognised but its value
// rejected, with the message already recorded.
enum class KeyResult { Applied, Unknown, Failed };

KeyResult bad(LineParser& p, const std::string& key, const std::string& value) {
    p.fail("bad value for " + key + ": " + value);
    return KeyResult::Failed;
}

// Each branch checks item.kind first, so on items of another kind these keys fall through as
// Unknown. satellite and sensor take a single character; a longer value matches no branch here and
// ends as "unknown setting" rather than a bad value.
KeyResult applyWefaxKey(ScenarioItem& item, const std::string& key, const std::string& value,
                        LineParser& p) {
    if (item.kind == ItemKind::Wefax && key == "code") {
        item.wefax.code = value;
    } else if (item.kind == ItemKind::Wefax && key == "date") {
        if (!parseDate(value, item.wefax.time))
            return bad(p, key, value);
        // Both date= and time= set haveDate, so either one alone marks the item as dated.
        item.haveDate = true;
    } else if (item.kind == ItemKind::Wefax && key == "time") {
        if (!parseClock(value, item.wefax.time))
            return bad(p, key, value);
        item.haveDate = true;
    } else if (item.kind == ItemKind::Wefax && key == "satellite" && value.size() == 1) {
        item.wefax.goesSatellite = value[0];
    } else if (item.kind == ItemKind::Wefax && key == "sensor" && value.size() == 1) {
        item.wefax.goesChannel = value[0];
    } else if (item.kind == ItemKind::Wefax && key == "marker") {
        const auto v = yesNo(value);
        if (!v)
            return bad(p, key, value);
        item.wefax.goesMarker = *v;
    } else if (item.kind == ItemKind::Wefax && key == "spacing") {
        const auto v = number(value);
        // Bit spacing is accepted from 1.3 to 1.5, both ends included.
        if (!v || *v < 1.3 || *v > 1.5)
            return bad(p, key, value);
        item.wefax.goesBitSpacing = *v;
    } else {
        return KeyResult::Unknown;
    }
    return KeyResult::Applied;
}

// The keys of the polar passes (NOAA, Meteor, Okean). clouds is also taken by WEFAX items. sync
// takes different words per kind: "3-5" or "2-21" for Meteor, "whitebar" or "stripes" for Okean.
KeyResult applyPolarKey(ScenarioItem& item, const std::string& key, const std::string& value,
                        LineParser& p) {
    const bool polarPass = item.kind == ItemKind::Noaa || item.kind == ItemKind::Meteor ||
                           item.kind == ItemKind::Okean;
    if (polarPass && key == "direction") {
        if (value != "ascending" && value != "descending")
            return bad(p, key, value);
        // Sets the flag in all three pass descriptions at once, so whichever one the item's kind
        // uses sees it.
        item.apt.ascending = item.meteor.ascending = item.okean.ascending = value == "ascending";
    } else if ((polarPass || item.kind == ItemKind::Wefax) && key == "clouds") {
        const auto v = yesNo(value);
        if (!v)
            return bad(p, key, value);
        item.clouds = *v;
    } else if (polarPass && key == "fade") {
        const auto v = duration(value);
        if (!v)
            return bad(p, key, value);
        item.fadeSeconds = *v;
    } else if (polarPass && key == "los") {
        const auto v = duration(value);
        if (!v)
            return bad(p, key, value);
        item.losSeconds = *v;
    } else if (item.kind == ItemKind::Noaa && (key == "chA" || key == "chB")) {
        const auto v = integer(value);
        if (!v || *v < 1 || *v > 6)
            return bad(p, key, value);
        (key == "chA" ? item.apt.channelA : item.apt.channelB) = *v;
    } else if ((item.kind == ItemKind::Noaa || item.kind == ItemKind::Meteor) &&
               key == "satellite") {
        // The name is 1 to 9 characters, the same limit the passes keyword puts on satellite
        // names.
        if (value.empty() || value.size() > 9)
            return bad(p, key, value);
        item.satellite = value;
    } else if (item.kind == ItemKind::Noaa && key == "first") {
        const auto v = integer(value);
        if (!v || *v < 0)
            return bad(p, key, value);
        item.apt.firstLine = *v;
        // Records that first= was given, even when its value is 0.
        item.haveFirstLine = true;
    } else if (item.kind == ItemKind::Meteor && key == "sync") {
        if (value != "3-5" && value != "2-21")
            return bad(p, key, value);
        item.meteor.sync = value == "3-5" ? MeteorSync::Type35 : MeteorSync::Type221;
    } else if (item.kind == ItemKind::Okean && key == "sync") {
        if (value != "whitebar" && value != "stripes")
            return bad(p, key, value);
        item.okean.sync = value == "whitebar" ? OkeanSync::WhiteBar : OkeanSync::Stripes;
    } else {
        return KeyResult::Unknown;
    }
    return KeyResult::Applied;
}

// level is an integer 0 to 255 for a carrier but a real number in the same range for noise. file
// is stored unchecked; parseScenario only insists that a wav item has one.
KeyResult applyOtherKey(ScenarioItem& item, const std::string& key, const std::string& value,
                        LineParser& p) {
    if (item.kind == ItemKind::Carrier && key == "level") {
        const auto v = integer(value);
        if (!v || *v < 0 || *v > 255)
            return bad(p, key, value);
        item.carrierLevel = static_cast<std::uint8_t>(*v);
    } else if (item.kind == ItemKind::Noise && key == "level") {
        const auto v = number(value);
        if (!v || *v < 0 || *v > 255)
            return bad(p, key, value);
        item.noiseLevel = *v;
    } else if (item.kind == ItemKind::Wav && key == "file") {
        item.wavPath = value;
    } else if (item.kind == ItemKind::Wav && key == "loop") {
        const auto v = yesNo(value);
        if (!v)
            return bad(p, key, value);
        item.loop = *v;
    } else {
        return KeyResult::Unknown;
    }
    return KeyResult::Applied;
}

// Keys every item takes.
KeyResult applyCommonKey(ScenarioItem& item, const std::string& key, const std::string& value,
                         LineParser& p) {
    // at is the item's offset in the programme, given as a duration.
    if (key == "at") {
        const auto v = duration(value);
        if (!v)
            return bad(p, key, value);
        item.atSeconds = *v;
    } else if (key == "input") {
        const auto v = inputNamed(value);
        if (!v)
            return bad(p, key, value);
        // Moving between a geostationary input and the polar one resets channel to that side's
        // default ("1" or "137.62"), because the old name is not valid on the other side; moving
        // from geo1 to geo2 keeps it. So input= must come before channel=, or the channel is
        // checked against the old input and then overwritten.
        const bool wasPolar = item.target.input == Input::Polar;
        item.target.input = *v;
        if ((*v == Input::Polar) != wasPolar)
            item.target.channel = *v == Input::Polar ? "137.62" : "1";
    } else if (key == "channel") {
        // The channel is validated against the item's input as set so far: polar spellings go
        // through polarChannel, and geostationary inputs accept only 1, 2 or any.
        if (item.target.input == Input::Polar) {
            const auto v = polarChannel(value);
            if (!v)
                return bad(p, key, value);
            item.target.channel = *v;
        } else {
            if (value != "1" && value != "2" && value != "any")
                return bad(p, key, value);
            item.target.channel = value;
        }
    } else if (key == "length" && item.kind != ItemKind::Wefax) {
        const auto v = duration(value);
        if (!v || *v <= 0)
            return bad(p, key, value);
        item.lengthSeconds = *v;
    } else if (key == "lines") {
        const auto v = integer(value);
        if (!v || *v < 1 || *v > 100000)
            return bad(p, key, value);
        item.wefax.lines = std::min(*v, kWefaxPictureLines);
        item.apt.lines = item.meteor.lines = item.okean.lines = *v;
        item.lengthSeconds = 0.0;
    } else if ((key == "picture" || key == "pictureA" || key == "pictureB") && value == "earth") {
        if (key != "pictureB")
            item.earthA = true;
        if (key != "pictureA")
            item.earthB = true;
    } else if ((key == "picture" || key == "pictureA" || key == "pictureB") &&
               value.rfind("temp:", 0) == 0) {
        // Choosing temperatures clears the Earth flag of the same side.
        const auto kelvins = parseTemperatureScene(value);
        if (!kelvins) {
            p.fail("cannot use picture " + value + " (temp:K[,K...], 150 to 350 K)");
            return KeyResult::Failed;
        }
        if (key != "pictureB") {
            item.earthA = false;
            item.temperaturesA = *kelvins;
        }
        if (key != "pictureA") {
            item.earthB = false;
            item.temperaturesB = *kelvins;
        }
    } else if (key == "picture" || key == "pictureA" || key == "pictureB") {
        // Side A is the single picture of WEFAX, Meteor and Okean items as well as NOAA's picture
        // A; only NOAA has a side B. A named source clears the Earth flag and temperatures of each
        // side it sets.
        auto source = pictureNamed(value);
        if (!source) {
            p.fail("cannot use picture " + value);
            return KeyResult::Failed;
        }
        if (key != "pictureB") {
            item.earthA = false;
            item.temperaturesA.clear();
            item.wefax.picture = source;
            item.apt.pictureA = source;
            item.meteor.picture = source;
            item.okean.picture = source;
        }
        if (key != "pictureA") {
            item.earthB = false;
            item.temperaturesB.clear();
            item.apt.pictureB = source;
        }
    } else {
        return KeyResult::Unknown;
    }
    return KeyResult::Applied;
}

// The keys every item takes, then those of its kind; a key no kind knows is an
// error, so a misspelt setting never passes unnoticed.
bool applyKey(ScenarioItem& item, const std::string& key, const std::string& value, LineParser& p) {
    // Common keys are tried first; the first applier that answers other than Unknown decides.
    for (auto apply : {applyCommonKey, applyWefaxKey, applyPolarKey, applyOtherKey}) {
        const KeyResult r = apply(item, key, value, p);
        if (r != KeyResult::Unknown)
            return r == KeyResult::Applied;
    }
    return p.fail("unknown setting " + key);
}

// Builds an item with its kind's defaults, or gives nullopt so the line is tried as a programme
// keyword. Polar passes start at 137.62 with 600 s, wav at any polar channel with length 0, and
// silence, noise and carrier on geo1, any channel, for 60 s. WEFAX items keep ScenarioItem's own
// target and length and get a code per family, left alone for Meteosat.
std::optional<ScenarioItem> newItem(const std::string& kind) {
    ScenarioItem item;
    if (isWefax(kind)) {
        item.kind = ItemKind::Wefax;
        item.wefax.family = kind == "meteosat"  ? WefaxFamily::Meteosat
                            : kind == "goes"    ? WefaxFamily::Goes
                            : kind == "newgoes" ? WefaxFamily::NewGoes
                                                : WefaxFamily::Gms;
        if (item.wefax.family == WefaxFamily::NewGoes)
            item.wefax.code = "NH01";
        else if (item.wefax.family == WefaxFamily::Gms)
            item.wefax.code = "A";
        else if (item.wefax.family == WefaxFamily::Goes)
            item.wefax.code = "";
        return item;
    }
    static const std::map<std::string, ItemKind> polar = {{"noaa", ItemKind::Noaa},
                                                          {"meteor", ItemKind::Meteor},
                                                          {"okean", ItemKind::Okean},
                                                          {"wav", ItemKind::Wav}};
    if (const auto it = polar.find(kind); it != polar.end()) {
        item.kind = it->second;
        item.target = {Input::Polar, item.kind == ItemKind::Wav ? "any" : "137.62"};
        item.lengthSeconds = item.kind == ItemKind::Wav ? 0.0 : 600.0;
        return item;
    }
    if (kind == "silence" || kind == "noise" || kind == "carrier") {
        item.kind = kind == "silence" ? ItemKind::Silence
                    : kind == "noise" ? ItemKind::Noise
                                      : ItemKind::Carrier;
        item.target = {Input::Geo1, "any"};
        item.lengthSeconds = 60.0;
        return item;
    }
    return std::nullopt;
}

// w[0] is the keyword. repeat, gps and passes check their own word counts; every other keyword
// takes exactly one value. need counts the keyword too, so need(2) reports "takes 1 value(s)".
bool applySetting(Scenario& s, const std::vector<std::string>& w, LineParser& p) {
    const std::string& key = w[0];
    auto need = [&](std::size_t n) {
        return w.size() == n ? true : p.fail(key + " takes " + std::to_string(n - 1) + " value(s)");
    };
    if (key == "repeat") {
        if (!need(1))
            return false;
        s.repeat = true;
        return true;
    }
    if (key == "gps") {
        // fix keeps its previous value when only latitude and longitude are given.
        if (w.size() != 4 && w.size() != 3)
            return p.fail("gps takes latitude, longitude and optionally fix or nofix");
        const auto lat = number(w[1]), lon = number(w[2]);
        if (!lat || !lon || std::abs(*lat) > 90 || std::abs(*lon) > 180)
            return p.fail("bad gps position");
        s.gps.latitudeDeg = *lat;
        s.gps.longitudeDeg = *lon;
        if (w.size() == 4) {
            if (w[3] != "fix" && w[3] != "nofix")
                return p.fail("gps fix must be fix or nofix");
            s.gps.fix = w[3] == "fix";
        }
        return true;
    }
    // Words without '=' name satellites; the rest are options. Each passes line adds one more
    // plan, e.g. "passes SAT1 hours=12 minel=10" plans one satellite over 12 hours above 10
    // degrees.
    if (key == "passes") {
        PassPlan plan;
        for (std::size_t i = 1; i < w.size(); ++i) {
            const auto eq = w[i].find('=');
            if (eq == std::string::npos) {
                if (w[i].size() > 9)
                    return p.fail("a satellite name has at most 9 characters: " + w[i]);
                plan.satellites.push_back(w[i]);
                continue;
            }
            const std::string k = w[i].substr(0, eq), value = w[i].substr(eq + 1);
            if (k == "hours") {
                const auto n = number(value);
                // 24 * 28 caps the span at 672 hours.
                if (!n || *n <= 0 || *n > 24 * 28)
                    return p.fail("hours must be above 0 and at most 672");
                plan.hours = *n;
            } else if (k == "minel") {
                const auto n = number(value);
                if (!n || *n < 0 || *n > 90)
                    return p.fail("minel must be 0 to 90");
                plan.minElevationDeg = *n;
            } else if (k == "channel") {
                const auto name = polarChannel(value);
                // polarChannel knows "any", but a plan refuses it.
                if (!name || *name == "any")
                    return p.fail("bad channel " + value);
                plan.channel = *name;
            } else if (k == "fade") {
                const auto n = duration(value);
                if (!n)
                    return p.fail("bad fade " + value);
                plan.fadeSeconds = *n;
            } else {
                return p.fail("passes takes hours=, minel=, channel= and fade=, not " + k);
            }
        }
        if (plan.satellites.empty())
            return p.fail("passes names at least one satellite");
        s.passPlans.push_back(std::move(plan));
        return true;
    }
    // Every keyword below takes a single value.
    if (!need(2))
        return false;
    const std::string& v = w[1];
    if (key == "earth") {
        s.earthPath = v;
    } else if (key == "start") {
        const auto t = parseStart(v);
        if (!t)
            return p.fail("start takes YYYY-MM-DD or YYYY-MM-DDTHH:MM");
        // startUtc stays unset unless a start line is given.
        s.startUtc = *t;
    } else if (key == "seed") {
        const auto n = integer(v);
        if (!n || *n < 0)
            return p.fail("bad seed");
        s.seed = static_cast<std::uint64_t>(*n);
    } else if (key == "signal" || key == "level") {
        const auto n = integer(v);
        if (!n || *n < 0 || *n > 99)
            return p.fail(key + " must be 0 to 99");
        (key == "signal" ? s.signalLevel : s.powerOnLevel) = *n;
    } else if (key == "receiver-noise") {
        const auto n = number(v);
        if (!n || *n < 0 || *n > 100)
            return p.fail("bad receiver-noise");
        s.receiverNoise = *n;
    } else {
        // A misspelt item kind also ends here, reported as an unknown keyword.
        return p.fail("unknown keyword " + key);
    }
    return true;
}

} // namespace

// For example {Polar, "137.62"} gives "polar:137.62"; when the channel is a concrete one,
// parseTarget reads the result back.
std::string targetName(const Target& target) {
    const char* input = target.input == Input::Geo1   ? "geo1"
                        : target.input == Input::Geo2 ? "geo2"
                                                      : "polar";
    return std::string(input) + ":" + target.channel;
}

// Without a colon the input's default channel is used: "geo2" gives geo2:1 and "polar" gives
// polar:137.62. Unlike item settings, "any" is refused on both sides, so the target names one
// channel.
std::optional<Target> parseTarget(std::string_view text) {
    const auto colon = text.find(':');
    const auto input = inputNamed(text.substr(0, colon));
    if (!input)
        return std::nullopt;
    Target t{*input, *input == Input::Polar ? "137.62" : "1"};
    if (colon == std::string_view::npos)
        return t;
    const std::string_view channel = text.substr(colon + 1);
    if (*input == Input::Polar) {
        const auto name = polarChannel(channel);
        if (!name || *name == "any")
            return std::nullopt;
        t.channel = *name;
    } else {
        if (channel != "1" && channel != "2")
            return std::nullopt;
        t.channel = std::string(channel);
    }
    return t;
}

// Returns nullopt at the first error, with error filled by LineParser, and none of the partly
// built scenario is kept.
std::optional<Scenario> parseScenario(std::string_view text, ScenarioError* error) {
    Scenario scenario;
    int lineNo = 0;
    while (!text.empty()) {
        const auto nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        // A last line with no newline is still read: npos takes the rest of the text.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        ++lineNo;
        // '#' starts a comment anywhere on a line, so no value can contain it.
        if (const auto hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        line = trim(line);
        if (line.empty())
            continue;
        LineParser p{error, lineNo};
        const auto w = words(line);
        // Other white space (form feeds, vertical tabs) makes a blank line too.
        if (w.empty())
            continue;
        // The item kinds are tried before the keywords, so a word that newItem knows always starts
        // an item.
        auto item = newItem(w[0]);
        if (!item) {
            if (!applySetting(scenario, w, p))
                return std::nullopt;
            continue;
        }
        item->sourceLine = lineNo;
        for (std::size_t i = 1; i < w.size(); ++i) {
            const auto eq = w[i].find('=');
            // eq == 0 rejects an empty key ("=x"); an empty value ("code=") passes on to the
            // appliers.
            if (eq == std::string::npos || eq == 0) {
                p.fail("expected key=value, found " + w[i]);
                return std::nullopt;
            }
            if (!applyKey(*item, w[i].substr(0, eq), w[i].substr(eq + 1), p))
                return std::nullopt;
        }
        // Checked only after all keys are applied, so file= may stand anywhere on the line.
        if (item->kind == ItemKind::Wav && item->wavPath.empty()) {
            p.fail("wav needs file=");
            return std::nullopt;
        }
        // Items are kept in file order; sourceLine lets later messages point back to the line.
        scenario.items.push_back(std::move(*item));
    }
    return scenario;
}

// Parsed like any scenario file, so its comment lines are stripped by parseScenario.
std::string defaultScenarioText() {
    return R"(# rxsim's built-in programme: Meteosat WEFAX on both channels of
# geostationary input 1, a picture every four minutes, and a NOAA pass on the
# polar input (137.62 MHz) now and then. Played in a loop. The pictures show the
# simulated Earth (picture=chart gives the test chart instead).
repeat
seed 1
meteosat input=1 channel=1 code=C03 at=0:05
meteosat input=1 channel=1 code=D2 at=4:05
meteosat input=1 channel=1 code=C02 at=8:05
meteosat input=1 channel=1 code=E3 at=12:05
meteosat input=1 channel=2 code=D1 at=1:05
meteosat input=1 channel=2 code=C09 at=5:05
meteosat input=1 channel=2 code=D4 at=9:05
meteosat input=1 channel=2 code=ADMN at=13:05
noaa channel=137.62 at=1:00 length=10:00 direction=descending chA=2 chB=4 fade=20
silence input=polar channel=137.62 at=11:00 length=5:00
)";
}

} // namespace synth
