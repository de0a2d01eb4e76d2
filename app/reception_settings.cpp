/*
 * Builds the geostationary and polar reception settings from HalvexSettings. Int flags become
 * bools, and enum-like ints are clamped into range before they are cast. Both builders call
 * portShared to decide whether the two receptions share one port. The polar side also gets a clock
 * callback and the polar half of the level names.
 */
#include "reception_settings.h"

#include "platform/station_clock.h"

#include <QDateTime>

#include <algorithm>

namespace app {

namespace {

// Shared only when both receptions name the same COM port and both sources are 0, the serial
// interface; any other source on either side means no sharing.
bool portShared(const HalvexSettings& h) {
    return h.polarComPort == h.geoComPort && !h.geoSource && !h.polarSource;
}

} // namespace

reception::GeoReceptionSettings geoSettingsFrom(const HalvexSettings& h,
                                                const QString& saveDirectory) {
    reception::GeoReceptionSettings s;
    s.portIndex = h.geoComPort;
    s.sharedPort = portShared(h);
    // Clamping before the cast keeps the enum valid: a stored 7 becomes 2.
    s.satellite = static_cast<receiver::GeoSatellite>(std::clamp(h.geoSat, 0, 2));
    s.goes8Mode = h.goes8Mode != 0;
    s.gmsSlipEnabled = h.gmsSlipEnabled != 0;
    s.gmsSlipValue = h.gmsSlipValue;
    s.input = static_cast<receiver::ReceiverInput>(std::clamp(h.geostationaryInput, 0, 2));
    s.channelMode = static_cast<receiver::GeoChannelMode>(std::clamp(h.geostationaryChannel, 0, 2));
    s.autoLevelSet = h.autoLevelSet != 0;
    for (std::size_t i = 0; i < s.levelNames.size(); ++i)
        s.levelNames[i] = h.levelNames[i];
    s.overlayIR = h.overlayIR != 0;
    s.overlayVIS = h.overlayVIS != 0;
    s.overlayWV = h.overlayWV != 0;
    s.paletteIR = h.paletteIR;
    s.paletteVIS = h.paletteVIS;
    s.paletteWV = h.paletteWV;
    s.dualGeoWindow = h.dualGeoWindow != 0;
    s.bigGeoWindow = h.bigGeoWindow != 0;
    s.autosaveOverlay = h.autosaveOverlay != 0;
    s.saveDirectory = saveDirectory;
    return s;
}

polar::PolarReceptionSettings polarSettingsFrom(const HalvexSettings& h,
                                                const QString& saveDirectory) {
    polar::PolarReceptionSettings s;
    polar::PolarDecoderSettings& d = s.decoder;
    d.link.portIndex = h.polarComPort;
    d.link.levelControl = h.autoLevelSet != 0;
    // Pictures are timed and the channel chosen by the station's clock, which
    // follows a simulated day when the station is fed by a simulator.
    d.link.clock = [] { return QDateTime::fromMSecsSinceEpoch(platform::stationClockMs()).time(); };
    d.sharedPort = portShared(h);
    polar::PolarParameters& p = d.parameters;
    p.satelliteType = polar::geometryOf(h.polarSat).type;
    p.ascending = h.ascendingPass != 0;
    p.noaaEveryLine = h.noaaEveryLine != 0;
    // Only one asynchronous flag applies: Meteor's when the type is Meteor, otherwise Okean's,
    // NOAA included.
    p.asynchronous = p.satelliteType == polar::kMeteor ? h.meteorAsync != 0 : h.okeanAsync != 0;
    p.meteorSync =
        h.meteorSyncType ? polar::MeteorSyncType::Type221 : polar::MeteorSyncType::Type35;
    p.okeanSync =
        h.okeanSyncStripes ? polar::OkeanSyncType::Stripes : polar::OkeanSyncType::WhiteBar;
    // Only 1 selects manual channel 2; 0 and every other value pick manual channel 1.
    p.channelCode = h.polarChannel == 1 ? polar::kManualChannel2 : polar::kManualChannel1;
    p.input = static_cast<receiver::ReceiverInput>(std::clamp(h.polarInput, 0, 2));
    p.delayEnabled = h.delayEnabled != 0;
    // The delay is clamped to 0..999 seconds.
    p.delaySeconds = std::clamp(h.delayTime, 0, 999);
    for (std::size_t i = 0; i < p.typeLevelNames.size(); ++i)
        p.typeLevelNames[i] = h.levelNames[i + 3];
    s.saveDirectory = saveDirectory;
    s.displayLocalTime = h.displayLocalTime != 0;
    return s;
}

} // namespace app
