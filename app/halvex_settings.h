#pragma once
// Every persistent setting of halvex, held in memory from start-up to exit.
// Read once at start-up (absent values take their defaults), changed in memory by
// the dialogs, and all written back at normal exit in the same sections and order.

#include "geo/fax_reception_core.h"

#include <QString>

#include <array>

namespace platform {
class SettingsStore;
}

namespace app {

inline constexpr const char* kHalvexTitle = "Kelmorth Halvex for Windows";

enum GeoSatType { kMeteosat = 0, kGoes = 1, kGms = 2 };
enum PolarSatType { kNoaa = 3, kMeteor = 4, kOkean = 5 };

struct UserLocation {
    QString name;
    double latitude = 0;
    double longitude = 0; // positive towards the west
};

struct HalvexSettings {
    // ReceiveOptions
    int polarSat = kNoaa;
    int geoSat = kMeteosat;
    int goes8Mode = 0;
    int geoComPort = 0; // 0..3 = COM1..COM4
    int polarComPort = 0;
    int overlayIR = 1;
    int overlayVIS = 1;
    int overlayWV = 1;
    QString paletteIR = QStringLiteral("over_ir.plt");
    QString paletteVIS = QStringLiteral("over_vis.plt");
    QString paletteWV = QStringLiteral("over_ir.plt");
    int delayEnabled = 0;
    int delayTime = 40;
    int ascendingPass = 1;
    int noaaEveryLine = 0;
    int meteorAsync = 0;
    int okeanAsync = 0;
    int okeanSyncStripes = 0;
    int meteorSyncType = 0;
    int geostationaryChannel = 0; // internal 0, 1, 2 (stored plus one)
    int geostationaryInput = 0;
    int polarChannel = 0;
    int polarInput = 2;
    // Where each input's samples come from: 0 the serial interface, 1 an audio
    // command (its output raw 16-bit audio of one channel at the rate given),
    // 2 a sound card (its id, empty for the system's default input, and its
    // level on the interface's scale, 36 as it comes, applied in software).
    int geoSource = 0;
    QString geoAudioCommand;
    int geoAudioRate = 48000;
    QString geoSoundCard;
    int geoSoundCardLevel = 36;
    int polarSource = 0;
    QString polarAudioCommand;
    int polarAudioRate = 48000;
    QString polarSoundCard;
    int polarSoundCardLevel = 36;
    // 3: an SDR through SoapySDR (device arguments, empty for the first found;
    // frequency in kHz; gain in dB, negative for automatic; crystal correction
    // in ppm; Doppler correction of the tuning during automatic passes).
    struct SdrChoice {
        QString device;
        int frequencyKHz = 137100;
        int gainDb = -1;
        int ppm = 0;
        int doppler = 1;
        bool operator==(const SdrChoice&) const = default;
    };
    SdrChoice geoSdr;
    SdrChoice polarSdr;
    int gmsSlipValue = 0;
    int gmsSlipEnabled = 0;
    int dualGeoWindow = 0;
    int bigGeoWindow = 0;
    int delOldNoaaFiles = 0;
    int filesToKeep = 20;
    // TempSlice
    int userSlice = 0;
    int userTempMin = 0;
    int userTempMax = 36;
    int autoRange = 0;
    // GridOptions
    int detailLevel = 0;
    int drawBoundaries = 1;
    int redrawOutlines = 0;
    int gridOneDegree = 0;
    int gridLineColour = 5592575;
    int gridMarkerColour = 5592575;
    int gridOutlineColour = 5592575;
    // UserLocation
    int locationSet = 0;
    int locationIndex = 0; // stored one above
    std::array<UserLocation, 7> locations;
    // MeteosatTempCal
    int lowTemp = -100;
    int lowValue = 255;
    int highTemp = 15;
    int highValue = 90;
    // TrackingOptions
    int alternateMap = 0;
    double multiSchElv = 0;
    double multiSchLength = 0;
    // WindowPlacement
    int windowState = 1;
    int windowTop = -1;
    int windowLeft = -1;
    int windowBottom = -1;
    int windowRight = -1;
    // General Settings
    int saveOnExit = 0;
    int closeExisting = 1;
    int tempsDegF = 1;
    int imShowDelFiles = 0;
    int msAutoContrast = 1;
    int autosaveOverlay = 1;
    int autoColourOnLoad = 1;
    // TimeZones
    int displayLocalTime = 0;
    // GPSOptions
    int gpsComPort = 2;
    int gpsAutoUpdate = 0;
    int gpsUpdateInterval = 1;
    // Where positions come from: 0 the receiver interface's pass-through,
    // 1 gpsd.
    int gpsSource = 0;
    // ReceiveLevels: the level-list entry for each satellite type 0..5
    std::array<QString, 6> levelNames{QStringLiteral("Meteosat"), QStringLiteral("GOES"),
                                      QStringLiteral("GMS"),      QStringLiteral("NOAA"),
                                      QStringLiteral("Meteor"),   QStringLiteral("Okean")};
    int autoLevelSet = 1;
    // Radiofax: the Radiofax window's source and settings, and whether it was
    // listening with Auto Save on at exit (it then listens again at start-up).
    fax::FaxListening faxListening;
    int faxResume = 0;
};

HalvexSettings readHalvexSettings(const platform::SettingsStore& store);
void writeHalvexSettings(platform::SettingsStore& store, const HalvexSettings& s);

// The conversions applied on reading, usable on their own.
int geoSatFromText(const QString& text, int current);
int polarSatFromText(const QString& text, int current);
QString geoSatText(int type);
QString polarSatText(int type);
// Empty or non-numeric text reads as 0.
double decimalFromText(const QString& text);
// Clamps the user slice: minimum to -100..35, then maximum to at least minimum + 15
// and at most 50.
void clampUserSlice(int& minimum, int& maximum);

} // namespace app
