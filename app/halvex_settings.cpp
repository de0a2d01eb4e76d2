/*
 * Maps every HalvexSettings field to and from a platform::SettingsStore, one named section at a
 * time, using the same keys on both paths. readHalvexSettings starts from a default-constructed
 * HalvexSettings and fills each field from the store with a fallback. On the way in it turns
 * stored text into satellite types, COM port indexes and decimals, and shifts one-based stored
 * indexes down to zero-based. writeHalvexSettings mirrors it in the same section order, using the
 * matching conversions back to text and one-based numbers. The SDR choices go through a pair of
 * local helpers that build their keys from the input's name.
 */
#include "halvex_settings.h"

#include "platform/serial_port.h"
#include "platform/settings_store.h"

#include <algorithm>

namespace app {

namespace {

// One constant per section name keeps the reader and the writer on the same spelling; a section
// renamed in only one place would silently read defaults.
const QString kReceive = QStringLiteral("ReceiveOptions");
const QString kTempSlice = QStringLiteral("TempSlice");
const QString kGrid = QStringLiteral("GridOptions");
const QString kLocation = QStringLiteral("UserLocation");
const QString kTempCal = QStringLiteral("MeteosatTempCal");
const QString kTracking = QStringLiteral("TrackingOptions");
const QString kPlacement = QStringLiteral("WindowPlacement");
const QString kGeneral = QStringLiteral("General Settings");
const QString kTimeZones = QStringLiteral("TimeZones");
const QString kGps = QStringLiteral("GPSOptions");
const QString kLevels = QStringLiteral("ReceiveLevels");
const QString kRadiofax = QStringLiteral("Radiofax");

// Keys for the six ReceiveLevels entries, in the order of levelNames (satellite types 0..5: the
// three geostationary, then the three polar); on read each key is also the default level name.
constexpr const char* kLevelKeys[6] = {"Meteosat", "GOES", "GMS", "NOAA", "Meteor", "Okean"};

// Reads one SdrChoice under keys built as input + "Sdr" + field, so "Geo" gives
// "GeoSdrFrequencyKHz"; the numeric fallbacks come from the freshly constructed c, so an absent
// key keeps the SdrChoice default, such as 137100 kHz.
HalvexSettings::SdrChoice readSdrChoice(const platform::SettingsStore& st, const char* input) {
    const QString prefix = QLatin1String(input) + QLatin1String("Sdr");
    HalvexSettings::SdrChoice c;
    c.device = st.readText(kReceive, prefix + QLatin1String("Device"), "");
    c.frequencyKHz = st.readInt(kReceive, prefix + QLatin1String("FrequencyKHz"), c.frequencyKHz);
    c.gainDb = st.readInt(kReceive, prefix + QLatin1String("GainDb"), c.gainDb);
    c.ppm = st.readInt(kReceive, prefix + QLatin1String("Ppm"), c.ppm);
    c.doppler = st.readInt(kReceive, prefix + QLatin1String("Doppler"), c.doppler);
    return c;
}

// Writes exactly the five keys readSdrChoice reads, so the prefix and field spellings must stay
// identical in both helpers.
void writeSdrChoice(platform::SettingsStore& st, const char* input,
                    const HalvexSettings::SdrChoice& c) {
    const QString prefix = QLatin1String(input) + QLatin1String("Sdr");
    st.writeText(kReceive, prefix + QLatin1String("Device"), c.device);
    st.writeInt(kReceive, prefix + QLatin1String("FrequencyKHz"), c.frequencyKHz);
    st.writeInt(kReceive, prefix + QLatin1String("GainDb"), c.gainDb);
    st.writeInt(kReceive, prefix + QLatin1String("Ppm"), c.ppm);
    st.writeInt(kReceive, prefix + QLatin1String("Doppler"), c.doppler);
}

// Latitudes and longitudes are kept as text with two decimals, like "%.2lf".
QString fixed(double v, int decimals) {
    // The 'f' format always gives fixed notation with the given number of digits, rounding as it
    // goes: fixed(51.456, 2) is "51.46".
    return QString::number(v, 'f', decimals);
}

} // namespace

// Matches the stored name against the three geostationary types without regard to case, so "goes"
// and "GOES" both give kGoes; any other text, including empty, returns current, so the caller's
// fallback decides.
int geoSatFromText(const QString& text, int current) {
    const QString t = text.toUpper();
    if (t == QLatin1String("METEOSAT"))
        return kMeteosat;
    if (t == QLatin1String("GOES"))
        return kGoes;
    if (t == QLatin1String("GMS"))
        return kGms;
    return current;
}

// Same rule for the polar types: unknown or empty text returns current unchanged.
int polarSatFromText(const QString& text, int current) {
    const QString t = text.toUpper();
    if (t == QLatin1String("NOAA"))
        return kNoaa;
    if (t == QLatin1String("METEOR"))
        return kMeteor;
    if (t == QLatin1String("OKEAN"))
        return kOkean;
    return current;
}

// Any value other than kGoes or kGms, including out-of-range ones, is written as "METEOSAT", so it
// reads back as kMeteosat.
QString geoSatText(int type) {
    switch (type) {
    case kGoes:
        return QStringLiteral("GOES");
    case kGms:
        return QStringLiteral("GMS");
    default:
        return QStringLiteral("METEOSAT");
    }
}

// Any value other than kMeteor or kOkean is written as "NOAA", so it reads back as kNoaa.
QString polarSatText(int type) {
    switch (type) {
    case kMeteor:
        return QStringLiteral("METEOR");
    case kOkean:
        return QStringLiteral("OKEAN");
    default:
        return QStringLiteral("NOAA");
    }
}

double decimalFromText(const QString& text) {
    // The leading-number rule of the C library: "12.5abc" is 12.5, "" and "x" are 0.
    const QByteArray bytes = text.trimmed().toLatin1();
    // With a null end pointer the parse position is dropped, so trailing text is ignored and
    // unparsable text gives the same 0 as a real zero.
    return std::strtod(bytes.constData(), nullptr);
}

// The order matters: minimum is clamped first, then maximum is raised to keep a span of at least
// 15, then capped at 50. Because minimum is at most 35, the cap never breaks the span. Example: 40
// and 36 become 35 and 50; -5 and 0 become -5 and 10.
void clampUserSlice(int& minimum, int& maximum) {
    minimum = std::clamp(minimum, -100, 35);
    maximum = std::max(maximum, minimum + 15);
    maximum = std::min(maximum, 50);
}

// Sections are read in the same order the writer uses; most fallbacks repeat the struct's own
// defaults, so an absent key leaves the in-memory default in place.
HalvexSettings readHalvexSettings(const platform::SettingsStore& st) {
    HalvexSettings s;
    // Satellites are stored as names; the fallback type passed to the parser also covers stored
    // text that names no known satellite, not only an absent key.
    s.polarSat = polarSatFromText(st.readText(kReceive, "PolarSat", "NOAA"), kNoaa);
    s.geoSat = geoSatFromText(st.readText(kReceive, "GeoSat", "Meteosat"), kMeteosat);
    s.goes8Mode = st.readInt(kReceive, "Goes8Mode", 0);
    // COM ports are stored as names such as "COM1" and turned into the index form the header
    // documents (0..3 for COM1..COM4).
    s.geoComPort = platform::comPortIndex(st.readText(kReceive, "GeoComPort", "COM1"));
    s.polarComPort = platform::comPortIndex(st.readText(kReceive, "PolarComPort", "COM1"));
    s.overlayIR = st.readInt(kReceive, "OverlayIR", 1);
    s.overlayVIS = st.readInt(kReceive, "OverlayVIS", 1);
    s.overlayWV = st.readInt(kReceive, "OverlayWV", 1);
    s.paletteIR = st.readText(kReceive, "PaletteIR", "over_ir.plt");
    s.paletteVIS = st.readText(kReceive, "PaletteVIS", "over_vis.plt");
    s.paletteWV = st.readText(kReceive, "PaletteWV", "over_ir.plt");
    s.delayEnabled = st.readInt(kReceive, "DelayEnabled", 0);
    s.delayTime = st.readInt(kReceive, "DelayTime", 40);
    s.ascendingPass = st.readInt(kReceive, "AscendingPass", 1);
    s.noaaEveryLine = st.readInt(kReceive, "NOAAEveryLine", 0);
    s.meteorAsync = st.readInt(kReceive, "MeteorAsync", 0);
    s.okeanAsync = st.readInt(kReceive, "OkeanAsync", 0);
    s.okeanSyncStripes = st.readInt(kReceive, "OkeanSyncStripes", 0);
    s.meteorSyncType = st.readInt(kReceive, "MeteorSyncType", 0);
    // Stored one-based: an absent key gives 1 - 1 = 0, and the writer adds the 1 back.
    s.geostationaryChannel = st.readInt(kReceive, "GeostationaryChannel", 1) - 1;
    s.geostationaryInput = st.readInt(kReceive, "GeostationaryInput", 0);
    s.polarChannel = st.readInt(kReceive, "PolarChannel", 0);
    s.polarInput = st.readInt(kReceive, "PolarInput", 2);
    s.geoSource = st.readInt(kReceive, "GeoSource", 0);
    s.geoAudioCommand = st.readText(kReceive, "GeoAudioCommand", "");
    s.geoAudioRate = st.readInt(kReceive, "GeoAudioRate", 48000);
    s.geoSoundCard = st.readText(kReceive, "GeoSoundCard", "");
    s.geoSoundCardLevel = st.readInt(kReceive, "GeoSoundCardLevel", 36);
    s.polarSource = st.readInt(kReceive, "PolarSource", 0);
    s.polarAudioCommand = st.readText(kReceive, "PolarAudioCommand", "");
    s.polarAudioRate = st.readInt(kReceive, "PolarAudioRate", 48000);
    s.polarSoundCard = st.readText(kReceive, "PolarSoundCard", "");
    s.polarSoundCardLevel = st.readInt(kReceive, "PolarSoundCardLevel", 36);
    // Both inputs' SDR choices live in ReceiveOptions, told apart by the "GeoSdr" and "PolarSdr"
    // key prefixes.
    s.geoSdr = readSdrChoice(st, "Geo");
    s.polarSdr = readSdrChoice(st, "Polar");
    s.gmsSlipValue = st.readInt(kReceive, "GMSSlipValue", 0);
    s.gmsSlipEnabled = st.readInt(kReceive, "GMSSlipEnabled", 0);
    s.dualGeoWindow = st.readInt(kReceive, "DualGeoWindow", 0);
    s.bigGeoWindow = st.readInt(kReceive, "BigGeoWindow", 0);
    s.delOldNoaaFiles = st.readInt(kReceive, "DelOldNOAAFiles", 0);
    s.filesToKeep = st.readInt(kReceive, "FilesToKeep", 20);

    s.userSlice = st.readInt(kTempSlice, "UserSlice", 0);
    s.userTempMin = st.readInt(kTempSlice, "UserTempMin", 0);
    s.userTempMax = st.readInt(kTempSlice, "UserTempMax", 36);
    // The slice is clamped only here, on read, whatever the store holds; for example, stored 0 and
    // 10 become 0 and 15. The writer stores the fields as they are in memory.
    clampUserSlice(s.userTempMin, s.userTempMax);
    s.autoRange = st.readInt(kTempSlice, "AutoRange", 0);

    s.detailLevel = st.readInt(kGrid, "DetailLevel", 0);
    s.drawBoundaries = st.readInt(kGrid, "DrawBoundaries", 1);
    s.redrawOutlines = st.readInt(kGrid, "RedrawOutlines", 0);
    s.gridOneDegree = st.readInt(kGrid, "GridOneDegree", 0);
    s.gridLineColour = st.readInt(kGrid, "GridLineColour", 5592575);
    s.gridMarkerColour = st.readInt(kGrid, "GridMarkerColour", 5592575);
    s.gridOutlineColour = st.readInt(kGrid, "GridOutlineColour", 5592575);

    s.locationSet = st.readInt(kLocation, "LocationSet", 0);
    // LocationNumber is one-based in the store; an absent key gives index 0.
    s.locationIndex = st.readInt(kLocation, "LocationNumber", 1) - 1;
    // Seven slots with keys Name1..Name7, Latitude1..7 and Longitude1..7; coordinates are text
    // parsed by decimalFromText, so text with no leading number becomes 0.
    for (int i = 0; i < 7; ++i) {
        UserLocation& l = s.locations[static_cast<std::size_t>(i)];
        l.name = st.readText(kLocation, QStringLiteral("Name%1").arg(i + 1));
        l.latitude =
            decimalFromText(st.readText(kLocation, QStringLiteral("Latitude%1").arg(i + 1)));
        l.longitude =
            decimalFromText(st.readText(kLocation, QStringLiteral("Longitude%1").arg(i + 1)));
    }

    s.lowTemp = st.readInt(kTempCal, "LowTemp", -100);
    s.lowValue = st.readInt(kTempCal, "LowValue", 255);
    s.highTemp = st.readInt(kTempCal, "HighTemp", 15);
    s.highValue = st.readInt(kTempCal, "HighValue", 90);

    s.alternateMap = st.readInt(kTracking, "AlternateMap", 0);
    // The tracking decimals are also kept as text and parsed the same way.
    s.multiSchElv = decimalFromText(st.readText(kTracking, "MultiSchElv"));
    s.multiSchLength = decimalFromText(st.readText(kTracking, "MultiSchLength"));

    // The -1 fallbacks make mainWindowPlacement ignore the stored frame, since it uses the stored
    // frame only when the top edge is 0 or more.
    s.windowState = st.readInt(kPlacement, "WindowState", 1);
    s.windowTop = st.readInt(kPlacement, "WindowTop", -1);
    s.windowLeft = st.readInt(kPlacement, "WindowLeft", -1);
    s.windowBottom = st.readInt(kPlacement, "WindowBottom", -1);
    s.windowRight = st.readInt(kPlacement, "WindowRight", -1);

    s.saveOnExit = st.readInt(kGeneral, "SaveOnExit", 0);
    s.closeExisting = st.readInt(kGeneral, "CloseExisting", 1);
    s.tempsDegF = st.readInt(kGeneral, "TempsDegF", 1);
    s.imShowDelFiles = st.readInt(kGeneral, "ImShowDelFiles", 0);
    s.msAutoContrast = st.readInt(kGeneral, "MSAutoContrast", 1);
    s.autosaveOverlay = st.readInt(kGeneral, "AutosaveOverlay", 1);
    s.autoColourOnLoad = st.readInt(kGeneral, "AutoColourOnLoad", 1);

    s.displayLocalTime = st.readInt(kTimeZones, "DisplayLocalTime", 0);

    s.gpsComPort = st.readInt(kGps, "ComPort", 2);
    s.gpsAutoUpdate = st.readInt(kGps, "AutoUpdate", 0);
    s.gpsUpdateInterval = st.readInt(kGps, "UpdateInterval", 1);
    s.gpsSource = st.readInt(kGps, "Source", 0);
    // The Radiofax fields are gathered in a local FaxListening, which supplies the kind and
    // audio-rate fallbacks from its own defaults. The result of fax::checkedFaxListening is what
    // gets kept, not the raw values.
    fax::FaxListening fax;
    fax.kind = st.readInt(kRadiofax, "Source", fax.kind);
    fax.soundCard = st.readText(kRadiofax, "SoundCard");
    fax.audioCommand = st.readText(kRadiofax, "AudioCommand");
    fax.audioRateHz = st.readInt(kRadiofax, "AudioRate", fax.audioRateHz);
    fax.recording = st.readText(kRadiofax, "Recording");
    fax.lpm = st.readInt(kRadiofax, "LPM", 0);
    fax.ioc = st.readInt(kRadiofax, "IOC", 0);
    fax.correctionPpm = st.readInt(kRadiofax, "CorrectionPPM", 0);
    // Booleans are stored as ints, and any nonzero value reads as true.
    fax.autoSave = st.readInt(kRadiofax, "AutoSave", 0) != 0;
    s.faxListening = fax::checkedFaxListening(fax);
    // Normalised to 0 or 1, so a stored 5 becomes 1.
    s.faxResume = st.readInt(kRadiofax, "Resume", 0) != 0 ? 1 : 0;

    // Each entry defaults to its own key, which matches the initial levelNames in the struct.
    for (int i = 0; i < 6; ++i) {
        const QString key = QString::fromLatin1(kLevelKeys[i]);
        s.levelNames[static_cast<std::size_t>(i)] = st.readText(kLevels, key, key);
    }
    s.autoLevelSet = st.readInt(kLevels, "AutoLevelSet", 1);
    return s;
}

// Writes the sections in the reader's order. Values go out as held in memory, without clamping;
// the only changes are the one-based shifts and the text forms of satellites, ports and decimals.
void writeHalvexSettings(platform::SettingsStore& st, const HalvexSettings& s) {
    st.writeText(kReceive, "PolarSat", polarSatText(s.polarSat));
    st.writeText(kReceive, "GeoSat", geoSatText(s.geoSat));
    st.writeInt(kReceive, "Goes8Mode", s.goes8Mode);
    // comPortName turns the index back into the name that comPortIndex parses on the next read.
    st.writeText(kReceive, "GeoComPort", platform::comPortName(s.geoComPort));
    st.writeText(kReceive, "PolarComPort", platform::comPortName(s.polarComPort));
    st.writeInt(kReceive, "OverlayIR", s.overlayIR);
    st.writeInt(kReceive, "OverlayVIS", s.overlayVIS);
    st.writeInt(kReceive, "OverlayWV", s.overlayWV);
    st.writeText(kReceive, "PaletteIR", s.paletteIR);
    st.writeText(kReceive, "PaletteVIS", s.paletteVIS);
    st.writeText(kReceive, "PaletteWV", s.paletteWV);
    st.writeInt(kReceive, "DelayEnabled", s.delayEnabled);
    st.writeInt(kReceive, "DelayTime", s.delayTime);
    st.writeInt(kReceive, "AscendingPass", s.ascendingPass);
    st.writeInt(kReceive, "NOAAEveryLine", s.noaaEveryLine);
    st.writeInt(kReceive, "MeteorAsync", s.meteorAsync);
    st.writeInt(kReceive, "OkeanAsync", s.okeanAsync);
    st.writeInt(kReceive, "OkeanSyncStripes", s.okeanSyncStripes);
    st.writeInt(kReceive, "MeteorSyncType", s.meteorSyncType);
    // Back to one-based, undoing the reader's minus one.
    st.writeInt(kReceive, "GeostationaryChannel", s.geostationaryChannel + 1);
    st.writeInt(kReceive, "GeostationaryInput", s.geostationaryInput);
    st.writeInt(kReceive, "PolarChannel", s.polarChannel);
    st.writeInt(kReceive, "PolarInput", s.polarInput);
    st.writeInt(kReceive, "GeoSource", s.geoSource);
    st.writeText(kReceive, "GeoAudioCommand", s.geoAudioCommand);
    st.writeInt(kReceive, "GeoAudioRate", s.geoAudioRate);
    st.writeText(kReceive, "GeoSoundCard", s.geoSoundCard);
    st.writeInt(kReceive, "GeoSoundCardLevel", s.geoSoundCardLevel);
    st.writeInt(kReceive, "PolarSource", s.polarSource);
    st.writeText(kReceive, "PolarAudioCommand", s.polarAudioCommand);
    st.writeInt(kReceive, "PolarAudioRate", s.polarAudioRate);
    st.writeText(kReceive, "PolarSoundCard", s.polarSoundCard);
    st.writeInt(kReceive, "PolarSoundCardLevel", s.polarSoundCardLevel);
    writeSdrChoice(st, "Geo", s.geoSdr);
    writeSdrChoice(st, "Polar", s.polarSdr);
    st.writeInt(kReceive, "GMSSlipValue", s.gmsSlipValue);
    st.writeInt(kReceive, "GMSSlipEnabled", s.gmsSlipEnabled);
    st.writeInt(kReceive, "DualGeoWindow", s.dualGeoWindow);
    st.writeInt(kReceive, "BigGeoWindow", s.bigGeoWindow);
    st.writeInt(kReceive, "DelOldNOAAFiles", s.delOldNoaaFiles);
    st.writeInt(kReceive, "FilesToKeep", s.filesToKeep);

    st.writeInt(kTempSlice, "UserSlice", s.userSlice);
    st.writeInt(kTempSlice, "UserTempMin", s.userTempMin);
    st.writeInt(kTempSlice, "UserTempMax", s.userTempMax);
    st.writeInt(kTempSlice, "AutoRange", s.autoRange);

    st.writeInt(kGrid, "DetailLevel", s.detailLevel);
    st.writeInt(kGrid, "DrawBoundaries", s.drawBoundaries);
    st.writeInt(kGrid, "RedrawOutlines", s.redrawOutlines);
    st.writeInt(kGrid, "GridOneDegree", s.gridOneDegree);
    st.writeInt(kGrid, "GridLineColour", s.gridLineColour);
    st.writeInt(kGrid, "GridMarkerColour", s.gridMarkerColour);
    st.writeInt(kGrid, "GridOutlineColour", s.gridOutlineColour);

    st.writeInt(kLocation, "LocationSet", s.locationSet);
    // Back to one-based, so index 0 is stored as 1.
    st.writeInt(kLocation, "LocationNumber", s.locationIndex + 1);
    for (int i = 0; i < 7; ++i) {
        const UserLocation& l = s.locations[static_cast<std::size_t>(i)];
        st.writeText(kLocation, QStringLiteral("Name%1").arg(i + 1), l.name);
        // Only two decimals survive, so a latitude of 1.234 reads back as 1.23 after a save.
        st.writeText(kLocation, QStringLiteral("Latitude%1").arg(i + 1), fixed(l.latitude, 2));
        st.writeText(kLocation, QStringLiteral("Longitude%1").arg(i + 1), fixed(l.longitude, 2));
    }

    st.writeInt(kTempCal, "LowTemp", s.lowTemp);
    st.writeInt(kTempCal, "LowValue", s.lowValue);
    st.writeInt(kTempCal, "HighTemp", s.highTemp);
    st.writeInt(kTempCal, "HighValue", s.highValue);

    st.writeInt(kTracking, "AlternateMap", s.alternateMap);
    // The elevation is written with one decimal and the length with three.
    st.writeText(kTracking, "MultiSchElv", fixed(s.multiSchElv, 1));
    st.writeText(kTracking, "MultiSchLength", fixed(s.multiSchLength, 3));

    st.writeInt(kPlacement, "WindowState", s.windowState);
    st.writeInt(kPlacement, "WindowTop", s.windowTop);
    st.writeInt(kPlacement, "WindowLeft", s.windowLeft);
    st.writeInt(kPlacement, "WindowBottom", s.windowBottom);
    st.writeInt(kPlacement, "WindowRight", s.windowRight);

    st.writeInt(kGeneral, "SaveOnExit", s.saveOnExit);
    st.writeInt(kGeneral, "CloseExisting", s.closeExisting);
    st.writeInt(kGeneral, "TempsDegF", s.tempsDegF);
    st.writeInt(kGeneral, "ImShowDelFiles", s.imShowDelFiles);
    st.writeInt(kGeneral, "MSAutoContrast", s.msAutoContrast);
    st.writeInt(kGeneral, "AutosaveOverlay", s.autosaveOverlay);
    st.writeInt(kGeneral, "AutoColourOnLoad", s.autoColourOnLoad);

    st.writeInt(kTimeZones, "DisplayLocalTime", s.displayLocalTime);

    st.writeInt(kGps, "ComPort", s.gpsComPort);
    st.writeInt(kGps, "AutoUpdate", s.gpsAutoUpdate);
    st.writeInt(kGps, "UpdateInterval", s.gpsUpdateInterval);
    st.writeInt(kGps, "Source", s.gpsSource);
    // The checked FaxListening is written from memory, with autoSave as 1 or 0.
    const fax::FaxListening& fax = s.faxListening;
    st.writeInt(kRadiofax, "Source", fax.kind);
    st.writeText(kRadiofax, "SoundCard", fax.soundCard);
    st.writeText(kRadiofax, "AudioCommand", fax.audioCommand);
    st.writeInt(kRadiofax, "AudioRate", fax.audioRateHz);
    st.writeText(kRadiofax, "Recording", fax.recording);
    st.writeInt(kRadiofax, "LPM", fax.lpm);
    st.writeInt(kRadiofax, "IOC", fax.ioc);
    st.writeInt(kRadiofax, "CorrectionPPM", fax.correctionPpm);
    st.writeInt(kRadiofax, "AutoSave", fax.autoSave ? 1 : 0);
    st.writeInt(kRadiofax, "Resume", s.faxResume);

    // Written under the same six keys, so kLevelKeys and levelNames must keep the same index
    // order.
    for (int i = 0; i < 6; ++i)
        st.writeText(kLevels, QString::fromLatin1(kLevelKeys[i]),
                     s.levelNames[static_cast<std::size_t>(i)]);
    st.writeInt(kLevels, "AutoLevelSet", s.autoLevelSet);
}

} // namespace app
