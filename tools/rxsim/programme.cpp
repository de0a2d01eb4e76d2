/*
 * Turns a scenario into a stream of 8-bit demodulated samples for whichever target is tuned. The
 * constructor appends predicted passes, loads recordings and the Earth raster, and lays each item
 * on a sample timeline as a Placed entry, with m_length the end of the furthest one. sample maps
 * an index to a repeat loop and a local offset, then picks the covering item that started last on
 * the tuned target. itemSample then builds that item's LazySignal through signalOf on first use
 * and mixes in fades, squelch and noise. Noise is a pure hash of seed, index, target and stream,
 * so the same index on the same target gives the same sample.
 */
#include "programme.h"

#include "skorval.h"

#include "audio/demodulated_stream.h"
#include "earth_data.h"
#include "geo_earth_picture.h"
#include "polar_earth_picture.h"
#include "sample_stream.h"

#include "apt_ir_model.h"
#include "meteosat_ir_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>

namespace synth {

namespace {

// Scale of the hiss heard when no item is playing. hiss returns a Rayleigh value, so its mean
// level is about 1.25 times this.
constexpr double kBackgroundHiss = 40.0;

// Scrambles a 64-bit value so that neighbouring inputs give unrelated outputs. hiss and gaussian
// build their random draws from it.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// A 32-bit FNV-1a hash of a target's name. sample feeds it into the noise so that two targets draw
// different noise at the same index.
std::uint32_t hashText(const std::string& s) {
    std::uint32_t h = 2166136261u;
    for (char c : s)
        h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// An item whose channel is "any" is heard on every channel of its input. Otherwise the input and
// the channel must both match.
bool heardOn(const Target& item, const Target& tuned) {
    return item.input == tuned.input && (item.channel == "any" || item.channel == tuned.channel);
}

// A positive lengthSeconds wins over the configured count: 12.5 s at 2 lines per second rounds to
// 25 lines. A negative configured count gives 0 lines.
std::uint64_t linesOf(const ScenarioItem& item, int configuredLines, double linesPerSecond) {
    if (item.lengthSeconds > 0.0)
        return static_cast<std::uint64_t>(std::llround(item.lengthSeconds * linesPerSecond));
    return static_cast<std::uint64_t>(std::max(configuredLines, 0));
}

// Breaks UTC seconds into calendar fields down to the minute and drops the seconds, so civil
// followed by utcOf truncates to the minute.
CivilTime civil(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min};
}

// The inverse of civil through timegm, which reads the fields as UTC and not local time.
std::time_t utcOf(const CivilTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    return timegm(&tm);
}

// Only these kinds draw pictures. The constructor loads the Earth raster only when one of them
// asks for it.
bool showsPicture(const ScenarioItem& item) {
    return item.kind == ItemKind::Wefax || item.kind == ItemKind::Noaa ||
           item.kind == ItemKind::Meteor || item.kind == ItemKind::Okean;
}

} // namespace

// A recording of a receiver's audio as the interface would have streamed it.
static std::vector<std::uint8_t> demodulatedRecording(const std::string& path, std::string* why) {
    // Reads the whole demodulated recording into memory. why is written whenever the stream
    // reports an error, so callers must pass a non-null pointer.
    auto reader = audio::openRecording(path, why);
    if (!reader)
        return {};
    audio::DemodulatedStream stream(std::move(reader));
    std::vector<std::uint8_t> samples;
    std::vector<std::uint8_t> block(65536);
    for (;;) {
        const std::size_t n = stream.read(block);
        samples.insert(samples.end(), block.begin(),
                       block.begin() + static_cast<std::ptrdiff_t>(n));
        // A short block marks the end of the stream. A recording that is an exact multiple of the
        // block size needs one more read, which returns 0.
        if (n < block.size())
            break;
    }
    // The samples read before an error are still returned along with its reason.
    if (!stream.error().empty())
        *why = stream.error();
    return samples;
}

// A start time given in the scenario overrides the one passed in.
Programme::Programme(Scenario scenario, std::time_t startUtc, std::string* error)
    : m_scenario(std::move(scenario)), m_startUtc(m_scenario.startUtc.value_or(startUtc)) {
    // Predicted passes go after the scenario's own items, so they are placed after them on each
    // target.
    for (ScenarioItem& pass : predictedPassItems(m_scenario, m_startUtc, error))
        m_scenario.items.push_back(std::move(pass));
    // Sized after the passes are appended, so the list stays indexed like m_scenario.items.
    m_recordings.resize(m_scenario.items.size());
    const bool wantsEarth =
        std::any_of(m_scenario.items.begin(), m_scenario.items.end(), [](const ScenarioItem& item) {
            return showsPicture(item) && (item.earthA || item.earthB);
        });
    // If the raster fails to load, m_earth stays null and every picture method keeps the item's
    // own picture.
    if (wantsEarth) {
        std::string why;
        m_earth = loadEarthRaster(m_scenario.earthPath, &why);
        if (!m_earth && error)
            *error += why + "; the Earth pictures are test charts instead\n";
    }
    // Holds, for each target name, the sample where the last item placed on it ends. An item with
    // a negative atSeconds starts there, so such items queue back to back. For example, two 10 s
    // items on one target start at 0 and at 10 * kSampleRate. An item with atSeconds also moves
    // this mark, even backwards.
    std::map<std::string, std::uint64_t> nextFree;
    for (std::size_t i = 0; i < m_scenario.items.size(); ++i) {
        const ScenarioItem& item = m_scenario.items[i];
        if (item.kind == ItemKind::Wav) {
            std::string why;
            auto samples = demodulatedRecording(item.wavPath, &why);
            if (samples.empty()) {
                if (error)
                    *error += item.wavPath + ": " + (why.empty() ? "no audio" : why) + "\n";
                // A recording with no audio is never placed, so placedItem returns nullptr for it
                // and it is never heard.
                continue;
            }
            m_recordings[i] = std::make_shared<std::vector<std::uint8_t>>(std::move(samples));
        }
        Placed placed;
        placed.item = i;
        const std::string key = targetName(item.target);
        placed.start = item.atSeconds >= 0.0
                           ? static_cast<std::uint64_t>(std::llround(item.atSeconds * kSampleRate))
                           : nextFree[key];
        placed.length = itemLength(item);
        // A looping recording with a length plays for that length and wraps through the modulo in
        // itemSample. Otherwise it plays once at its own size.
        if (item.kind == ItemKind::Wav)
            placed.length = item.loop && item.lengthSeconds > 0.0
                                ? static_cast<std::uint64_t>(item.lengthSeconds * kSampleRate)
                                : m_recordings[i]->size();
        nextFree[key] = placed.start + placed.length;
        // m_length is the end of the furthest item, and it is the period at which a repeating
        // scenario starts again.
        m_length = std::max(m_length, placed.start + placed.length);
        m_placed.push_back(std::move(placed));
    }
}

// Lengths are in samples. Picture passes are whole lines times samples per line, at 2 lines per
// second for NOAA and Meteor and 4 for Okean. The Wav case is replaced by the constructor with the
// recording's real length.
std::uint64_t Programme::itemLength(const ScenarioItem& item) const {
    switch (item.kind) {
    case ItemKind::Wefax:
        return wefaxLayout(item.wefax).totalSamples;
    case ItemKind::Noaa:
        return linesOf(item, item.apt.lines, 2.0) * kAptSamplesPerLine;
    case ItemKind::Meteor:
        return linesOf(item, item.meteor.lines, 2.0) * kMeteorSamplesPerLine;
    case ItemKind::Okean:
        return linesOf(item, item.okean.lines, 4.0) * kOkeanSamplesPerLine;
    case ItemKind::Silence:
    case ItemKind::Noise:
    case ItemKind::Carrier:
    case ItemKind::Wav:
        return static_cast<std::uint64_t>(item.lengthSeconds * kSampleRate);
    }
    return 0;
}

// Returns the first item's target with "any" resolved to a default channel. An empty scenario
// gives a default-constructed Target.
Target Programme::firstTarget() const {
    if (m_scenario.items.empty())
        return {};
    Target t = m_scenario.items.front().target;
    if (t.channel == "any")
        t.channel = t.input == Input::Polar ? "137.62" : "1";
    return t;
}

// A linear search. It returns nullptr for an item that was never placed.
const Programme::Placed* Programme::placedItem(std::size_t item) const {
    for (const Placed& p : m_placed)
        if (p.item == item)
            return &p;
    return nullptr;
}

// Wall-clock start of an item in a given repeat. loop * m_length + start is a sample count, and
// integer division by kSampleRate truncates it to whole seconds.
std::time_t Programme::itemBegins(const Placed& placed, std::uint64_t loop) const {
    return m_startUtc + static_cast<std::time_t>((loop * m_length + placed.start) / kSampleRate);
}

// Builds a new scene on every call from the raster, the time, the seed and the item's clouds.
std::shared_ptr<const EarthScene> Programme::sceneAt(std::time_t utc,
                                                     const ScenarioItem& item) const {
    return std::make_shared<EarthScene>(m_earth, utc, SceneOptions{m_scenario.seed, item.clouds});
}

// Underscores in the scenario's name become spaces for the lookup. A negative epochYear means no
// element set was found: the caller then falls back to a pass laid over the station.
std::optional<OrbitElements> Programme::elementsOf(const std::string& satellite) {
    if (satellite.empty())
        return std::nullopt;
    std::string name = satellite;
    std::replace(name.begin(), name.end(), '_', ' ');
    const SatElements e = SkorvalGetSatData(name.c_str());
    if (e.epochYear < 0) {
        std::fprintf(stderr, "rxsim: no element set for %s; the pass flies over the station\n",
                     name.c_str());
        return std::nullopt;
    }
    OrbitElements o;
    o.epochYear = e.epochYear;
    o.epochDay = e.epochDay;
    o.inclinationDeg = e.inclinationDeg;
    o.ascendingNodeDeg = e.ascendingNodeDeg;
    o.eccentricity = e.eccentricity;
    o.argPerigeeDeg = e.argPerigeeDeg;
    o.meanAnomalyDeg = e.meanAnomalyDeg;
    o.meanMotionRevPerDay = e.meanMotionRevPerDay;
    o.decayRevPerDay2 = e.decayRevPerDay2;
    return o;
}

std::shared_ptr<const PolarTrack> Programme::trackFor(const PolarOrbit& orbit, bool ascending,
                                                      int lines) const {
    // Every pass flies over the station, whose place the GPS receiver reports.
    const satviews::LatLon station{m_scenario.gps.latitudeDeg, m_scenario.gps.longitudeDeg};
    return std::make_shared<PolarTrack>(orbit, station, ascending, lines);
}

// Returns an empty picture for an unplaced index or a non-WEFAX item.
WefaxPicture Programme::wefaxPicture(std::size_t index, std::uint64_t loop) const {
    const Placed* placed = placedItem(index);
    if (!placed || m_scenario.items[index].kind != ItemKind::Wefax)
        return {};
    const ScenarioItem& item = m_scenario.items[index];
    WefaxPicture picture = item.wefax;
    // Without a fixed date, the chart is stamped with the time this repeat's copy begins, so each
    // loop carries its own time.
    if (!item.haveDate)
        picture.time = civil(itemBegins(*placed, loop));
    // Visible, infrared and water vapour pictures of the same time show the same sky.
    if (item.earthA && m_earth) {
        // Replaces the item's picture only when makeGeoEarthPicture yields one.
        if (auto earth = makeGeoEarthPicture(picture, sceneAt(utcOf(picture.time), item)))
            picture.picture = std::move(earth);
    }
    // An infrared scene of known temperatures on the Meteosat scale, which the
    // default two-point calibration reads back.
    if (!item.temperaturesA.empty())
        picture.picture =
            std::make_shared<TemperatureBands>(item.temperaturesA, satviews::meteosatIrPixel);
    return picture;
}

AptPass Programme::aptPass(std::size_t index, std::uint64_t loop) const {
    const Placed* placed = placedItem(index);
    if (!placed || m_scenario.items[index].kind != ItemKind::Noaa)
        return {};
    const ScenarioItem& item = m_scenario.items[index];
    const std::time_t begins = itemBegins(*placed, loop);
    AptPass pass = item.apt;
    // The line count comes from the placed length, which already reflects lengthSeconds or the
    // configured lines.
    pass.lines = static_cast<int>(placed->length / kAptSamplesPerLine);
    // The spacecraft counts lines from the start of the UTC day, so minute
    // markers fall on whole minutes.
    if (!item.haveFirstLine)
        pass.firstLine = static_cast<int>((begins % 86400) * 2);
    if ((item.earthA || item.earthB) && m_earth) {
        const PolarOrbit orbit = noaaOrbit();
        std::shared_ptr<const PolarTrack> track;
        // With an element set the track follows the real orbit, and its direction at mid-pass
        // replaces the item's ascending flag.
        if (const auto elements = elementsOf(item.satellite)) {
            track = std::make_shared<PolarTrack>(orbit, *elements, static_cast<double>(begins),
                                                 pass.lines);
            pass.ascending = track->ascending();
        } else {
            track = trackFor(orbit, pass.ascending, pass.lines);
        }
        // The scene is taken at mid-pass: 1200 lines at 2 lines per second put it 300 s after the
        // start.
        const auto scene =
            sceneAt(begins + static_cast<std::time_t>(pass.lines / orbit.linesPerSecond / 2), item);
        // The same step goes to the telemetry and to both pictures, so calibrating against that
        // telemetry returns the scene's temperatures.
        const int step = satviews::apt::kTypicalPrtStep;
        pass.telemetry.prtStep = step;
        if (item.earthA)
            pass.pictureA = std::make_shared<PolarEarthPicture>(track, scene, pass.ascending,
                                                                pass.channelA, step);
        if (item.earthB)
            pass.pictureB = std::make_shared<PolarEarthPicture>(track, scene, pass.ascending,
                                                                pass.channelB, step);
    }
    // Temperature bands are applied last and replace any Earth picture on the channel they are
    // given for.
    if (!item.temperaturesA.empty() || !item.temperaturesB.empty()) {
        // The telemetry follows the infrared model at a typical black body, so
        // the TEMP/POS tables read the scene back as the temperatures it shows.
        const int step = satviews::apt::kTypicalPrtStep;
        pass.telemetry.prtStep = step;
        auto scene = [step](const std::vector<double>& kelvins, int channel) {
            // Channel 6 (3B) measures as channel 3 does; a visible channel shows
            // the scene as the long-wave window would.
            const int physics = channel == 6 ? 3 : channel;
            return std::make_shared<TemperatureBands>(kelvins, [physics, step](double k) {
                return satviews::apt::sceneGrey(physics, k, step);
            });
        };
        if (!item.temperaturesA.empty())
            pass.pictureA = scene(item.temperaturesA, pass.channelA);
        if (!item.temperaturesB.empty())
            pass.pictureB = scene(item.temperaturesB, pass.channelB);
    }
    return pass;
}

// An element set gives the real scanner's sweep and returns early. Without one, or without the
// raster, the simpler overhead pass of singlePassEarth is tried.
MeteorPass Programme::meteorPass(std::size_t index, std::uint64_t loop) const {
    const Placed* placed = placedItem(index);
    if (!placed || m_scenario.items[index].kind != ItemKind::Meteor)
        return {};
    const ScenarioItem& item = m_scenario.items[index];
    MeteorPass pass = item.meteor;
    pass.lines = static_cast<int>(placed->length / kMeteorSamplesPerLine);
    if (item.earthA && m_earth) {
        if (const auto elements = elementsOf(item.satellite)) {
            // The sweep of the real scanner, laid into the line where the
            // station's grid looks for it.
            PolarOrbit orbit = meteorOrbit();
            // The Meteor scanner's own half angle replaces the orbit's default reach.
            orbit.scanHalfAngleDeg = kMeteorScanHalfAngleDeg;
            const std::time_t begins = itemBegins(*placed, loop);
            const auto track = std::make_shared<PolarTrack>(
                orbit, *elements, static_cast<double>(begins), pass.lines);
            pass.ascending = track->ascending();
            const auto scene = sceneAt(
                begins + static_cast<std::time_t>(pass.lines / orbit.linesPerSecond / 2), item);
            // Channel 0 with step 0 draws visible greys. MeteorScanPicture wraps the picture with
            // the pass direction.
            pass.picture = std::make_shared<MeteorScanPicture>(
                std::make_shared<PolarEarthPicture>(track, scene, pass.ascending, 0, 0),
                pass.ascending);
            return pass;
        }
    }
    if (auto earth =
            singlePassEarth(*placed, loop, item, meteorOrbit(), pass.ascending, pass.lines))
        pass.picture = std::move(earth);
    return pass;
}

// Okean has only the overhead-pass Earth picture and no element-set path.
OkeanPass Programme::okeanPass(std::size_t index, std::uint64_t loop) const {
    const Placed* placed = placedItem(index);
    if (!placed || m_scenario.items[index].kind != ItemKind::Okean)
        return {};
    const ScenarioItem& item = m_scenario.items[index];
    OkeanPass pass = item.okean;
    pass.lines = static_cast<int>(placed->length / kOkeanSamplesPerLine);
    if (auto earth = singlePassEarth(*placed, loop, item, okeanOrbit(), pass.ascending, pass.lines))
        pass.picture = std::move(earth);
    return pass;
}

std::shared_ptr<const PictureSource>
Programme::singlePassEarth(const Placed& placed, std::uint64_t loop, const ScenarioItem& item,
                           const PolarOrbit& orbit, bool ascending, int lines) const {
    // Returns null when the item asks for no Earth picture or the raster is missing, and the
    // caller then keeps the item's own picture.
    if (!item.earthA || !m_earth)
        return nullptr;
    const std::time_t middle =
        itemBegins(placed, loop) + static_cast<std::time_t>(lines / orbit.linesPerSecond / 2);
    return std::make_shared<PolarEarthPicture>(trackFor(orbit, ascending, lines),
                                               sceneAt(middle, item), ascending, 0, 0);
}

// Each Placed entry caches its signal for one repeat. A new loop rebuilds it, because the item's
// start time, and with it dates and line numbers, depend on the loop.
LazySignal& Programme::signalOf(Placed& placed, std::uint64_t loop) {
    if (placed.signal && placed.loop == loop)
        return *placed.signal;
    const ScenarioItem& item = m_scenario.items[placed.item];
    auto blank = [](std::size_t size) {
        return std::make_shared<std::vector<std::uint8_t>>(size, std::uint8_t{0});
    };
    // Picture lines are drawn as they are heard; see lazy_signal.h.
    switch (item.kind) {
    case ItemKind::Wefax: {
        const WefaxPicture picture = wefaxPicture(placed.item, loop);
        // The frame is synthesised once with a black picture. The real picture lines are drawn
        // into its picture area only as they are reached.
        WefaxPicture frame = picture;
        frame.picture = std::make_shared<FlatPicture>(kBlack);
        const WefaxLayout layout = wefaxLayout(picture);
        placed.signal = std::make_shared<LazySignal>(
            std::make_shared<std::vector<std::uint8_t>>(synthesizeWefax(frame)),
            layout.pictureStart, kWefaxLineSamples, layout.pictureLines,
            [picture](int k, std::span<std::uint8_t> line) {
                renderWefaxPictureLine(picture, k, line);
            });
        break;
    }
    case ItemKind::Noaa: {
        // The pass is synthesised into an all-zero buffer line by line, on demand, by renderLine.
        const auto apt = std::make_shared<const AptSynth>(aptPass(placed.item, loop));
        placed.signal =
            std::make_shared<LazySignal>(blank(apt->totalSamples()), 0, kAptSamplesPerLine,
                                         apt->lines(), [apt](int k, std::span<std::uint8_t> line) {
                                             apt->renderLine(k, line.first<kAptSamplesPerLine>());
                                         });
        break;
    }
    case ItemKind::Meteor: {
        const auto meteor = std::make_shared<const MeteorSynth>(meteorPass(placed.item, loop));
        placed.signal = std::make_shared<LazySignal>(
            blank(meteor->totalSamples()), 0, kMeteorSamplesPerLine, meteor->lines(),
            [meteor](int k, std::span<std::uint8_t> line) {
                meteor->renderLine(k, line.first<kMeteorSamplesPerLine>());
            });
        break;
    }
    case ItemKind::Okean: {
        const auto okean = std::make_shared<const OkeanSynth>(okeanPass(placed.item, loop));
        placed.signal = std::make_shared<LazySignal>(
            blank(okean->totalSamples()), 0, kOkeanSamplesPerLine, okean->lines(),
            [okean](int k, std::span<std::uint8_t> line) {
                okean->renderLine(k, line.first<kOkeanSamplesPerLine>());
            });
        break;
    }
    case ItemKind::Wav:
        // The recording's buffer is passed to the signal from m_recordings rather than read again.
        placed.signal = std::make_shared<LazySignal>(m_recordings[placed.item]);
        break;
    case ItemKind::Silence:
    case ItemKind::Noise:
    case ItemKind::Carrier:
        placed.signal = std::make_shared<LazySignal>(blank(0));
        break;
    }
    placed.loop = loop;
    return *placed.signal;
}

// Returns a Rayleigh-distributed draw that depends only on seed, index, target hash and stream, so
// repeated calls agree. Stream 0 is the hiss, and streams 1 and 2 feed gaussian.
double Programme::hiss(std::uint64_t index, std::uint32_t targetHash, std::uint32_t stream) const {
    const std::uint64_t h = mix(mix(m_scenario.seed * 8 + stream) ^ (index * 0x100000001B3ULL) ^
                                (static_cast<std::uint64_t>(targetHash) << 21));
    // Uniform in (0, 1]; the receiver's hiss after the envelope detector is
    // Rayleigh distributed.
    const double u = (static_cast<double>(h >> 11) + 1.0) / 9007199254740992.0;
    return std::sqrt(-2.0 * std::log(u));
}

// A Box–Muller draw. The Rayleigh radius from stream 1 times the cosine of a uniform angle from
// stream 2 gives a standard normal value.
double Programme::gaussian(std::uint64_t index, std::uint32_t targetHash) const {
    const double r = hiss(index, targetHash, 1);
    const std::uint64_t h = mix(mix(m_scenario.seed * 8 + 2) ^ (index * 0x100000001B3ULL) ^
                                (static_cast<std::uint64_t>(targetHash) << 21));
    const double angle = 2.0 * std::numbers::pi * static_cast<double>(h >> 11) / 9007199254740992.0;
    return r * std::cos(angle);
}

std::uint8_t Programme::itemSample(Placed& placed, std::uint64_t offset, std::uint64_t loop,
                                   std::uint64_t index, std::uint32_t targetHash) {
    const ScenarioItem& item = m_scenario.items[placed.item];
    auto clampByte = [](double v) {
        return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    };
    // A closed squelch leaves a faint rustle near black.
    auto squelched = [&] { return std::abs(gaussian(index, targetHash)); };
    // Silence, noise and carrier items never build a signal, so their samples depend only on the
    // noise draws.
    if (item.kind == ItemKind::Silence)
        return clampByte(squelched());
    if (item.kind == ItemKind::Noise)
        return clampByte(item.noiseLevel * hiss(index, targetHash, 0));
    if (item.kind == ItemKind::Carrier)
        return clampByte(item.carrierLevel +
                         (m_scenario.receiverNoise > 0.0
                              ? m_scenario.receiverNoise * gaussian(index, targetHash)
                              : 0.0));
    LazySignal& signal = signalOf(placed, loop);
    // An empty signal plays as background hiss.
    if (signal.empty())
        return clampByte(kBackgroundHiss * hiss(index, targetHash, 0));
    // The modulo wraps a looping recording that is shorter than its placed length.
    const double value = signal.at(static_cast<std::size_t>(offset % signal.size()));
    const double noise = m_scenario.receiverNoise > 0.0
                             ? m_scenario.receiverNoise * gaussian(index, targetHash)
                             : 0.0;
    if (item.kind == ItemKind::Wefax || item.kind == ItemKind::Wav)
        return clampByte(value + noise);
    // A polar pass rises out of the noise and sinks back into it; after a loss of
    // signal the receiver's squelch closes.
    const double t = static_cast<double>(offset) / kSampleRate;
    const double length = static_cast<double>(placed.length) / kSampleRate;
    double a = 1.0;
    // The amplitude ramps up over fadeSeconds at the start and down over the same time at the end.
    // With a 10 s fade, t = 5 s gives a = 0.5.
    if (item.fadeSeconds > 0.0)
        a = std::min({1.0, t / item.fadeSeconds, (length - t) / item.fadeSeconds});
    // After loss of signal, the amplitude ramps down over fadeSeconds and then the squelch takes
    // over. With no fade, the squelch closes at once.
    if (item.losSeconds >= 0.0 && t >= item.losSeconds) {
        if (item.fadeSeconds <= 0.0 || t >= item.losSeconds + item.fadeSeconds)
            return clampByte(squelched());
        a = std::min(a, 1.0 - (t - item.losSeconds) / item.fadeSeconds);
    }
    a = std::clamp(a, 0.0, 1.0);
    // Crossfades from the signal to background hiss as a falls, then adds receiver noise over
    // both.
    return clampByte(a * value + (1.0 - a) * kBackgroundHiss * hiss(index, targetHash, 0) + noise);
}

std::uint8_t Programme::sample(const Target& target, std::uint64_t index) {
    // Without repeat, local equals index, and indices past m_length fall outside every item and
    // play as hiss.
    const bool repeating = m_scenario.repeat && m_length > 0;
    const std::uint64_t loop = repeating ? index / m_length : 0;
    const std::uint64_t local = repeating ? index % m_length : index;
    // The hash of the target's name is recomputed only when the tuned target changes.
    if (!m_haveHash || !(m_hashedTarget == target)) {
        m_hashedTarget = target;
        m_targetHash = hashText(targetName(target));
        m_haveHash = true;
    }
    const std::uint32_t targetHash = m_targetHash;

    // Signals of items that have ended are let go once a second.
    if (index / kSampleRate != m_lastIndex / kSampleRate) {
        for (Placed& p : m_placed)
            if (p.signal && (local < p.start || local >= p.start + p.length))
                p.signal.reset();
    }
    m_lastIndex = index;

    // When items overlap on the tuned target, the one that started last is heard. On equal starts,
    // the later entry in m_placed wins because of the >=.
    Placed* best = nullptr;
    for (Placed& p : m_placed) {
        if (local >= p.start && local < p.start + p.length &&
            heardOn(m_scenario.items[p.item].target, target) && (!best || p.start >= best->start))
            best = &p;
    }
    if (!best) {
        const double v = kBackgroundHiss * hiss(index, targetHash, 0);
        return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    }
    return itemSample(*best, local - best->start, loop, index, targetHash);
}

// Equivalent to calling sample for each index in turn, so it shares its caching and signal
// release.
void Programme::fill(const Target& target, std::uint64_t firstIndex, std::span<std::uint8_t> out) {
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = sample(target, firstIndex + i);
}

} // namespace synth
