#pragma once
// Names shared by the geostationary worker, its decoder and the reception window.

namespace receiver {

// The geostationary reception state, published by the worker and polled by the
// reception window; the polar worker and the GPS reader set Suspended while they
// hold a shared port.
enum GeoState : int {
    WaitingForTone = 1,
    Synchronizing = 2,
    ReadingImage = 4,
    Suspended = 8,
    Ended = 9,
};

// Satellite type codes as pictures and documents carry them.
enum class GeoSatellite : int { Meteosat = 0, Goes = 1, Gms = 2 };

struct GeoDecoderSettings {
    GeoSatellite satellite = GeoSatellite::Meteosat;
    // GOES pictures carry the digital header of GOES 8 and later.
    bool goes8Mode = false;
    bool gmsSlipEnabled = false;
    // Pixels per picture, -200 to 200.
    int gmsSlipValue = 0;
};

constexpr int kGeoWidth = 840;
constexpr int kGeoHeight = 800;
constexpr int kGeoPixels = kGeoWidth * kGeoHeight;
constexpr int kSamplesPerLine = 1200;
constexpr int kHeaderSamples = 2 * kSamplesPerLine;
constexpr int kMaxNameChars = 11;
constexpr int kMaxTitleChars = 39;

} // namespace receiver
