#pragma once
// The WEFAX decoder of the geostationary worker: waits for the start tone,
// follows the phasing to the header, decodes the header into a picture name and
// title and resamples each 1200-sample line into the 840 x 800 picture buffer.
// It runs over any sample source, so the worker, the batch tool and the tests
// share it. Owned by one thread; it publishes through GeoOutputs.

#include "geo_header.h"
#include "geo_outputs.h"
#include "geo_types.h"
#include "gms_slip.h"
#include "sample_source.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace receiver {

// What the decoder asks of the thread it runs on. The defaults suit a recorded
// stream: always running, no pauses, nothing to select.
class GeoDecoderEnvironment {
public:
    virtual ~GeoDecoderEnvironment() = default;
    virtual bool running() { return true; }
    // A wake-able pause; returns running().
    virtual bool pauseMs(int) { return running(); }
    // After each tone window that did not complete a start tone: the channel
    // schedule may want another channel now.
    virtual void afterToneWindow() {}
    // The shared port has come back after a suspension.
    virtual void resumedFromSuspension() {}
    // Settings changed while the reception runs, once; asked between pictures
    // and while waiting for a start tone.
    virtual std::optional<GeoDecoderSettings> changedSettings() { return std::nullopt; }
    // Local time, ms since the epoch.
    virtual long long nowMs();
    // A clock that only runs forward, ms; it measures how long the thread was
    // away from a real-time source.
    virtual long long steadyMs();
};

class GeoDecoder {
public:
    enum class Outcome {
        Complete,  // 800 lines, or a GOES picture ended by its stop tone
        Abandoned, // the port was lent away, or no picture had begun
        Cut,       // the stream broke off, or the reader stalled on a real-time
                   // source: what followed has no known place in the picture,
                   // and the rest is marked
        Stopped,   // the worker was stopped or the stream ended
    };

    GeoDecoder(SampleSource& source, GeoOutputs& outputs, const GeoDecoderSettings& settings,
               GeoDecoderEnvironment& environment);

    // Waits for the next picture and reads it into buffer (kGeoPixels bytes).
    // Every picture begun is handed over through GeoOutputs::publishFinished,
    // a cut one with its unread rows black and marked without signal.
    Outcome receivePicture(std::uint8_t* buffer);

private:
    bool alive();
    void takeChangedSettings();
    bool take(std::span<std::uint8_t> out);
    bool stillSynchronising();
    // Section by section; each returns false when the state changed or the
    // stream ended.
    bool waitForPictureStart();
    bool synchronise();
    Outcome readLines(std::uint8_t* buffer);
    bool takeLine();

    // What one transmitted line of the picture carried.
    enum class LineSignal : std::uint8_t {
        Carried, // picture
        Silent,  // black: picture where the carrier is seen around it, else none
        Hiss,    // receiver noise without a carrier
        Lost,    // never delivered, or no known place in the picture
    };
    static LineSignal judgeLine(std::span<const std::uint8_t> samples, bool lost);
    // Lines k >= from were read from the stream after time was lost in it: the
    // stop tone that ends every picture came at line stopLine, before the
    // picture's last line. Puts them back where the lost time says they belong
    // and marks what is missing; returns the line the stream was cut at.
    void replaceAfterLostTime(int stopLine);
    // The line at which the stream most plainly jumps (neighbouring lines of a
    // picture are alike; the lines on either side of a cut are not), in 1..last.
    int likeliestCut(int last) const;
    // The picture's rows without signal, from the judged lines: a black stretch
    // is picture when the carrier is seen on the side where the picture's edge
    // is (the header before its first line, the stop tone after its last).
    SignalGaps judgedGaps(int linesRead, bool carriedAfter) const;

    SampleSource& m_source;
    GeoOutputs& m_outputs;
    GeoDecoderSettings m_settings;
    GeoDecoderEnvironment& m_env;
    bool m_sourceEnded = false;
    bool m_wasSuspended = false;
    // The type the current picture is read as (a GOES header may switch it).
    GeoSatellite m_pictureType = GeoSatellite::Meteosat;
    GmsSlip m_slip;
    // A header was read before the current picture (not a start by hand).
    bool m_headerRead = false;
    // The current picture's lines as they came, in the order of transmission,
    // and what each carried.
    std::vector<std::uint8_t> m_raw;
    std::array<LineSignal, kGeoHeight> m_lineSignal{};

    std::array<std::uint8_t, kSamplesPerLine> m_line{};
    std::array<std::uint8_t, kGeoWidth> m_pixels{};
    std::array<std::uint8_t, kHeaderSamples> m_header{};
};

} // namespace receiver
