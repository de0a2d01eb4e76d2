/*
 * Converts tracking documents to and from the bytes of a .trk file and to and from a view's
 * one-line configuration text, and edits the six satellite places. readTrackFile and
 * writeTrackFile walk the same fields in the same order through the platform byte reader and
 * writer. Reading starts from TrackData::defaults, so parts that a short file lacks keep their
 * default values. Names and level names are cut to their field size less one wherever they are
 * read, written or added, so they fit the fixed fields with a terminator.
 */
#include "track_file.h"

#include "platform/byte_io.h"

#include <cmath>
#include <cstdio>

namespace tracking {

namespace {

// Keeps at most maxLength characters, and shorter text is unchanged; for example, "Cape Town and
// more" with 9 gives "Cape Town".
std::string fitted(const std::string& text, std::size_t maxLength) {
    return text.substr(0, std::min(text.size(), maxLength));
}

// An elevation from a file that may be damaged: anything but a number of degrees
// above the horizon falls back to the default.
double elevationOr(double value, double fallback) {
    // NaN and infinities fail isfinite; 91.0 and -90.5 are out of range; in each case the fallback
    // is returned.
    return std::isfinite(value) && value >= -90.0 && value <= 90.0 ? value : fallback;
}

} // namespace

// Priorities run 0 to 5 by place. Everything else keeps the member defaults of TrackData and
// PlaceReception.
TrackData TrackData::defaults(const std::string& noaaLevelName) {
    TrackData d;
    for (int k = 0; k < kPlaceCount; ++k) {
        d.reception[k].priority = k;
        d.reception[k].levelName = fitted(noaaLevelName, kMaxLevelNameLength);
    }
    return d;
}

// Counts every non-empty name, so a gap among the places does not stop the count.
int TrackData::satelliteCount() const {
    int count = 0;
    for (const std::string& n : names)
        count += n.empty() ? 0 : 1;
    return count;
}

int TrackData::firstFreePlace() const {
    for (int k = 0; k < kPlaceCount; ++k) {
        if (names[k].empty())
            return k;
    }
    return -1;
}

int TrackData::lastOccupiedPlace() const {
    for (int k = kPlaceCount - 1; k >= 0; --k) {
        if (!names[k].empty())
            return k;
    }
    return -1;
}

// A place outside 0..5 is ignored. The count taken after the name is written includes it, so the
// first satellite in an empty document gets priority 1, and replacing a taken place does not raise
// the count. This differs from defaults(), which gives place k priority k.
void TrackData::addSatellite(int place, const std::string& name, const std::string& noaaLevelName) {
    if (place < 0 || place >= kPlaceCount)
        return;
    names[place] = fitted(name, kMaxNameLength);
    PlaceReception& r = reception[place];
    r = PlaceReception{};
    r.priority = satelliteCount();
    r.levelName = fitted(noaaLevelName, kMaxLevelNameLength);
}

void TrackData::removeSatellite(int place) {
    // With no satellites, last is -1, so every place is ignored; a place after the last taken one
    // is ignored too.
    const int last = lastOccupiedPlace();
    if (place < 0 || place > last)
        return;
    // Example: A, B, C in places 0 to 2 with priorities 0, 1, 2. Removing place 0 gives B in place
    // 0 and C in place 1, with priorities still 0, 1, 2, and empties place 2. Level names travel
    // with reception.
    for (int k = place; k < last; ++k) {
        names[k] = names[k + 1];
        // The priority belongs to the place, not to the satellite.
        const std::int32_t priority = reception[k].priority;
        reception[k] = reception[k + 1];
        reception[k].priority = priority;
    }
    names[last].clear();
    reception[last].enabled = 0;
    reception[last].channel = 5;
}

// Only the names are cleared; reception values and level names stay as they were.
void TrackData::clearSatellites() {
    for (std::string& n : names)
        n.clear();
}

// Layout of a .trk file, little-endian:
//   for each place 0..5: name (10 bytes), enabled, channel, priority,
//     satellite type, sync mode, sync variant (six i32)          204 bytes
//   ground track, sounds, name labels, footprint (four i32)      220
//   smallest maximum elevation (f64), start/stop elevation (f64),
//     start/stop switch (i32)                                     240
//   extension marker (u32)                                        244
//   six level names of 40 bytes                                   484
//   summary flags (u32)                                           488
std::optional<TrackData> readTrackFile(std::span<const std::uint8_t> bytes,
                                       const std::string& noaaLevelName, std::string* error) {
    // Fewer than kTrackFileBaseSize bytes cannot hold the elevations; the message states the 240
    // bytes separately from the constant.
    if (bytes.size() < kTrackFileBaseSize) {
        if (error)
            *error = "The file holds " + std::to_string(bytes.size()) +
                     " bytes, too few for a tracking window (at least 240).";
        return std::nullopt;
    }
    // Starting from defaults gives each place the NOAA level name when the file has no level
    // names.
    TrackData d = TrackData::defaults(noaaLevelName);
    // The reader sees at most 488 bytes, so anything after the summary flags is never read.
    platform::ByteReader in(bytes.first(std::min(bytes.size(), kTrackFileSize)));
    for (int k = 0; k < kPlaceCount; ++k) {
        d.names[k] = fitted(in.readFixedText(kNameField), kMaxNameLength);
        PlaceReception& r = d.reception[k];
        r.enabled = in.readI32le();
        r.channel = in.readI32le();
        r.priority = in.readI32le();
        r.satelliteType = in.readI32le();
        r.syncMode = in.readI32le();
        r.syncVariant = in.readI32le();
    }
    // Any nonzero value reads as on.
    d.groundTrack = in.readI32le() != 0;
    d.sounds = in.readI32le() != 0;
    d.nameLabels = in.readI32le() != 0;
    d.footprint = in.readI32le() != 0;
    d.minMaxElevationDeg = elevationOr(in.readF64le(), 10.0);
    d.startStopElevationDeg = elevationOr(in.readF64le(), 0.0);
    d.startStopAtElevation = in.readI32le() != 0;
    // A file that ends at 240 bytes gets marker 0, not the TrackData default of 1, and all summary
    // rows.
    d.extensionMarker = 0;
    d.summaryFlags = kDefaultSummaryFlags;
    if (in.remaining() >= 4)
        d.extensionMarker = in.readU32le();
    // The six level names are read all together or not at all: a 484-byte file holds exactly 240
    // bytes after the marker, and then nothing remains for the flags, so they keep their default.
    if (in.remaining() >= kPlaceCount * kLevelNameField) {
        for (int k = 0; k < kPlaceCount; ++k)
            d.reception[k].levelName =
                fitted(in.readFixedText(kLevelNameField), kMaxLevelNameLength);
    }
    if (in.remaining() >= 4)
        d.summaryFlags = in.readU32le() & kSummaryMask;
    return d;
}

// Always writes the full 488 bytes: 6 × (10 + 24) = 204, then 16 bytes of switches reach 220, two
// doubles reach 236, the switch reaches 240, the marker 244, the level names 484 and the flags
// 488.
std::vector<std::uint8_t> writeTrackFile(const TrackData& d) {
    platform::ByteWriter out;
    for (int k = 0; k < kPlaceCount; ++k) {
        out.writeFixedText(fitted(d.names[k], kMaxNameLength), kNameField);
        const PlaceReception& r = d.reception[k];
        out.writeI32le(r.enabled);
        out.writeI32le(r.channel);
        out.writeI32le(r.priority);
        out.writeI32le(r.satelliteType);
        out.writeI32le(r.syncMode);
        out.writeI32le(r.syncVariant);
    }
    out.writeI32le(d.groundTrack ? 1 : 0);
    out.writeI32le(d.sounds ? 1 : 0);
    out.writeI32le(d.nameLabels ? 1 : 0);
    out.writeI32le(d.footprint ? 1 : 0);
    out.writeF64le(d.minMaxElevationDeg);
    out.writeF64le(d.startStopElevationDeg);
    out.writeI32le(d.startStopAtElevation ? 1 : 0);
    // The marker is written as held, so a document read from a 240-byte file is saved with marker
    // 0.
    out.writeU32le(d.extensionMarker);
    for (int k = 0; k < kPlaceCount; ++k)
        out.writeFixedText(fitted(d.reception[k].levelName, kMaxLevelNameLength), kLevelNameField);
    out.writeU32le(d.summaryFlags & kSummaryMask);
    return out.take();
}

// The low bits come from the document's switches and the caller's state, and the high bits are the
// summary rows. For example, ground track and name labels with the default summary give 0x1F05;
// the footprint bit is left out while minimised.
std::uint32_t displayFlags(const TrackData& d, bool alternateMap, bool localTime, bool minimised,
                           bool printing) {
    std::uint32_t flags = d.summaryFlags & kSummaryMask;
    if (d.groundTrack)
        flags |= 0x01;
    if (d.footprint && !minimised)
        flags |= 0x02;
    if (d.nameLabels)
        flags |= 0x04;
    if (d.sounds)
        flags |= 0x08;
    if (alternateMap)
        flags |= 0x10;
    if (printing)
        flags |= 0x20;
    if (localTime)
        flags |= 0x40;
    return flags;
}

std::string formatViewSettings(const ViewSettings& s) {
    char numbers[160];
    // %4.1lf gives one decimal and pads to four characters: 10 gives "10.0" and 0 gives " 0.0". No
    // blank follows, so the first name runs straight on after the second elevation.
    std::snprintf(numbers, sizeof numbers, "%d %d %d %d %d %d %d %d %4.1lf %4.1lf", s.left, s.top,
                  s.right, s.bottom, s.scrollX, s.scrollY, s.designated ? 1 : 0,
                  s.startStopAtElevation ? 1 : 0, s.minMaxElevationDeg, s.startStopElevationDeg);
    std::string line = numbers;
    if (s.satellites) {
        // Empty places are skipped, so gaps close: {"METOP-B", "NOAA 19"} with show state 1 ends
        // "METOP-B+NOAA 19++ 1". With no names, the line still ends "+ 1".
        for (const std::string& name : *s.satellites) {
            if (!name.empty())
                line += fitted(name, kMaxNameLength) + "+";
        }
    }
    line += "+ " + std::to_string(s.showState) + "\n";
    return line;
}

std::optional<ViewSettings> parseViewSettings(const std::string& line) {
    ViewSettings s;
    int designated = 0, startStop = 0, used = 0;
    // %n stores how many characters were consumed; it does not add to the count returned, so fewer
    // than ten numbers means the line is refused.
    if (std::sscanf(line.c_str(), "%d %d %d %d %d %d %d %d %lf %lf%n", &s.left, &s.top, &s.right,
                    &s.bottom, &s.scrollX, &s.scrollY, &designated, &startStop,
                    &s.minMaxElevationDeg, &s.startStopElevationDeg, &used) < 10)
        return std::nullopt;
    s.designated = designated != 0;
    s.startStopAtElevation = startStop != 0;
    // Out-of-range or non-finite elevations fall back as they do when a .trk file is read.
    s.minMaxElevationDeg = elevationOr(s.minMaxElevationDeg, 10.0);
    s.startStopElevationDeg = elevationOr(s.startStopElevationDeg, 0.0);
    // The rest is "NAME+NAME+...+ show": names may hold spaces, so the show state
    // is found after the last "+ " rather than by splitting at blanks.
    std::string rest = line.substr(static_cast<std::size_t>(used));
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r'))
        rest.pop_back();
    // For "METOP-B+NOAA 19++ 1" this finds the second "+" of "++". A line with no "+" at all keeps
    // the default show state and no satellites.
    const std::size_t end = rest.rfind('+');
    if (end == std::string::npos)
        return s;
    // If no number follows, showState stays 1.
    std::sscanf(rest.c_str() + end + 1, "%d", &s.showState);
    const std::string text = rest.substr(0, end);
    // For "+ 1" the text is empty, so satellites stay absent, which matches a formatted line that
    // had no names.
    if (text.empty())
        return s;
    std::array<std::string, kPlaceCount> names;
    std::size_t from = 0;
    // "METOP-B+NOAA 19+" splits into two names, after which from reaches the end and the other
    // places stay empty. Names past the sixth are dropped.
    for (int k = 0; k < kPlaceCount && from < text.size(); ++k) {
        std::size_t plus = text.find('+', from);
        if (plus == std::string::npos)
            plus = text.size();
        names[k] = fitted(text.substr(from, plus - from), kMaxNameLength);
        from = plus + 1;
    }
    s.satellites = names;
    return s;
}

} // namespace tracking
