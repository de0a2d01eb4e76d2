/*
 * Moves ZenoltSettings to and from the settings store by section and key, and converts the display
 * switches between the settings and a window's TrackData. Reading gives every absent value a
 * default. Positions and Multi Schedule values are text with fixed decimals, and text that is
 * empty or not a number reads as 0. Flags are integers where any nonzero value is on, and an empty
 * block place is stored as "NONE". Reading and writing use the same sections and keys, so values
 * round-trip apart from decimal rounding and name cutting.
 */
#include "zenolt_settings.h"

#include "platform/settings_store.h"

#include <QString>

#include <algorithm>
#include <cctype>

namespace zenolt {

namespace {

const QString kLocation = QStringLiteral("UserLocation");
const QString kTracking = QStringLiteral("TrackingOptions");
const QString kTimeZones = QStringLiteral("TimeZones");
constexpr const char* kNone = "NONE";

// Sections run Block0 to Block4, one per entry of blocks.
QString blockSection(int block) {
    return QStringLiteral("Block%1").arg(block);
}

// Keys are 1-based: place 0 is stored as Satellite1.
QString satelliteKey(int place) {
    return QStringLiteral("Satellite%1").arg(place + 1);
}

// Positions and the Multi Schedule values are kept as text with fixed decimals;
// text that is empty or no number reads as 0.
QString fixed(double v, int decimals) {
    // For example, fixed(51.4779, 2) gives "51.48".
    return QString::number(v, 'f', decimals);
}

double decimal(const platform::SettingsStore& st, const QString& section, const QString& name) {
    bool ok = false;
    // Surrounding spaces are trimmed first, so " 12.5 " reads as 12.5 and "abc" reads as 0.
    const double v = st.readText(section, name).trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

bool flag(const platform::SettingsStore& st, const QString& section, const char* name,
          bool defaultOn) {
    // Any nonzero stored value is on, so 2 reads as true; an absent key takes defaultOn.
    return st.readInt(section, QString::fromLatin1(name), defaultOn ? 1 : 0) != 0;
}

} // namespace

std::string blockPlaceName(const std::string& stored) {
    std::string upper = stored;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    // The compare is case-insensitive, so "none" and "None" both become an empty place.
    if (upper == kNone)
        return {};
    // An empty stored text stays empty; anything else is cut to kMaxNameLength bytes.
    return stored.substr(0, tracking::kMaxNameLength);
}

std::string storedPlaceName(const std::string& name) {
    // The inverse of blockPlaceName for names of allowed length: an empty name becomes "NONE" and
    // reads back as empty.
    return name.empty() ? std::string(kNone) : name.substr(0, tracking::kMaxNameLength);
}

bool saveBlock(ZenoltSettings& s, int block) {
    // Block 0 and any number outside 1 to 4 are refused without touching the settings.
    if (block < kFirstUserBlock || block >= kBlockCount)
        return false;
    for (int k = 0; k < tracking::kPlaceCount; ++k)
        s.blocks[block][k] = blockPlaceName(storedPlaceName(s.blocks[0][k]));
    return true;
}

void applySwitches(const DisplaySwitches& d, tracking::TrackData& data) {
    data.groundTrack = d.groundTrack;
    data.sounds = d.sounds;
    data.nameLabels = d.nameLabels;
    data.footprint = d.footprint;
    // Bits outside kSummaryMask are dropped, here and wherever summary flags are read or written.
    data.summaryFlags = d.summaryFlags & tracking::kSummaryMask;
}

DisplaySwitches switchesOf(const tracking::TrackData& data, bool alternateMap) {
    DisplaySwitches d;
    d.groundTrack = data.groundTrack;
    d.sounds = data.sounds;
    d.nameLabels = data.nameLabels;
    d.footprint = data.footprint;
    // TrackData has no alternate-map field, so the caller supplies it.
    d.alternateMap = alternateMap;
    d.summaryFlags = data.summaryFlags & tracking::kSummaryMask;
    return d;
}

// currentBlock is neither read nor written, so it keeps its default of 0.
ZenoltSettings readZenoltSettings(const platform::SettingsStore& st) {
    ZenoltSettings s;
    tracking::LocationBook& book = s.locations;
    book.locationSet = st.readInt(kLocation, QStringLiteral("LocationSet"), 0) != 0;
    // Stored 1-based. An absent value gives 1 and so entry 0; stored 0 is clamped to 0, and too
    // large a number to the last entry.
    book.current = std::clamp(st.readInt(kLocation, QStringLiteral("LocationNumber"), 1) - 1, 0,
                              tracking::kUserLocationCount - 1);
    for (int i = 0; i < tracking::kUserLocationCount; ++i) {
        tracking::Location& l = book.entries[static_cast<std::size_t>(i)];
        l.name = st.readText(kLocation, QStringLiteral("Name%1").arg(i + 1))
                     .toStdString()
                     .substr(0, tracking::kMaxBookNameLength);
        l.latitudeDeg = decimal(st, kLocation, QStringLiteral("Latitude%1").arg(i + 1));
        l.westLongitudeDeg = decimal(st, kLocation, QStringLiteral("Longitude%1").arg(i + 1));
    }
    // Block 0 is read too, so a new window starts from the names last mirrored into it. A missing
    // key defaults to "NONE", which is an empty place.
    for (int b = 0; b < kBlockCount; ++b) {
        for (int k = 0; k < tracking::kPlaceCount; ++k)
            s.blocks[b][k] = blockPlaceName(
                st.readText(blockSection(b), satelliteKey(k), QString::fromLatin1(kNone))
                    .toStdString());
    }
    s.multiSchElv = decimal(st, kTracking, QStringLiteral("MultiSchElv"));
    s.multiSchLength = decimal(st, kTracking, QStringLiteral("MultiSchLength"));
    s.displayLocalTime = flag(st, kTimeZones, "DisplayLocalTime", false);
    DisplaySwitches& d = s.display;
    d.sounds = flag(st, kTracking, "RiseBeeps", false);
    d.groundTrack = flag(st, kTracking, "GroundTrace", false);
    d.nameLabels = flag(st, kTracking, "NameLabel", true);
    d.footprint = flag(st, kTracking, "Footprint", true);
    d.alternateMap = flag(st, kTracking, "AlternateMap", false);
    // An absent key gives kDefaultSummaryFlags, which is then masked like any stored value.
    d.summaryFlags =
        static_cast<std::uint32_t>(st.readInt(kTracking, QStringLiteral("ExtDispFlags"),
                                              static_cast<int>(tracking::kDefaultSummaryFlags))) &
        tracking::kSummaryMask;
    return s;
}

void writeZenoltSettings(platform::SettingsStore& st, const ZenoltSettings& s) {
    const tracking::LocationBook& book = s.locations;
    // Adds 1 to undo the read's minus 1.
    st.writeInt(kLocation, QStringLiteral("LocationNumber"), book.current + 1);
    for (int i = 0; i < tracking::kUserLocationCount; ++i) {
        const tracking::Location& l = book.entries[static_cast<std::size_t>(i)];
        st.writeText(kLocation, QStringLiteral("Name%1").arg(i + 1),
                     QString::fromStdString(l.name));
        st.writeText(kLocation, QStringLiteral("Latitude%1").arg(i + 1), fixed(l.latitudeDeg, 2));
        st.writeText(kLocation, QStringLiteral("Longitude%1").arg(i + 1),
                     fixed(l.westLongitudeDeg, 2));
    }
    st.writeInt(kLocation, QStringLiteral("LocationSet"), book.locationSet ? 1 : 0);
    for (int b = 0; b < kBlockCount; ++b) {
        for (int k = 0; k < tracking::kPlaceCount; ++k)
            st.writeText(blockSection(b), satelliteKey(k),
                         QString::fromStdString(storedPlaceName(s.blocks[b][k])));
    }
    st.writeText(kTracking, QStringLiteral("MultiSchElv"), fixed(s.multiSchElv, 1));
    // Elevation keeps one decimal and length three, so 10 is written "10.0" and 0.5 "0.500".
    st.writeText(kTracking, QStringLiteral("MultiSchLength"), fixed(s.multiSchLength, 3));
    st.writeInt(kTimeZones, QStringLiteral("DisplayLocalTime"), s.displayLocalTime ? 1 : 0);
    const DisplaySwitches& d = s.display;
    st.writeInt(kTracking, QStringLiteral("RiseBeeps"), d.sounds ? 1 : 0);
    st.writeInt(kTracking, QStringLiteral("GroundTrace"), d.groundTrack ? 1 : 0);
    st.writeInt(kTracking, QStringLiteral("NameLabel"), d.nameLabels ? 1 : 0);
    st.writeInt(kTracking, QStringLiteral("Footprint"), d.footprint ? 1 : 0);
    st.writeInt(kTracking, QStringLiteral("AlternateMap"), d.alternateMap ? 1 : 0);
    // The mask keeps the written value within the bits that reading accepts.
    st.writeInt(kTracking, QStringLiteral("ExtDispFlags"),
                static_cast<int>(d.summaryFlags & tracking::kSummaryMask));
}

} // namespace zenolt
