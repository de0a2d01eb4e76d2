#pragma once
// NOAA APT as the receiver interface hears it. The spacecraft sends 2080 words a
// line, two lines a second (4160 words/s); the interface samples at 4800/s, so a
// line is exactly 2400 samples and word w of a line lies at sample 15 w / 13.
//
// Line layout in words (the published APT format):
//   0    sync A     39   7 cycles of 1040 Hz (2 words white, 2 black)
//   39   space A    47   space view of channel A; minute markers
//   86   image A    909
//   995  telemetry  45   wedge of the 16-wedge frame, 8 lines per wedge
//   1040 sync B     39   7 cycles of 832 Hz (3 words white, 2 black)
//   1079 space B    47
//   1126 image B    909
//   2035 telemetry  45
//
// Telemetry frame (128 lines): wedges 1-8 a grey scale (1/8 to 8/8 of white),
// 9 zero modulation, 10-13 the blackbody thermistors, 14 the patch, 15 the
// back-scan (the blackbody as this channel sees it), 16 the channel's
// identification, equal to wedge 1-6 for sensor channel 1-6.

#include "picture_source.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace synth {

constexpr int kAptWordsPerLine = 2080;
constexpr int kAptSamplesPerLine = 2400;
constexpr int kAptImageWords = 909;

namespace apt {
constexpr int kSyncA = 0;
constexpr int kSpaceA = 39;
constexpr int kImageA = 86;
constexpr int kTelemetryA = 995;
constexpr int kSyncB = 1040;
constexpr int kSpaceB = 1079;
constexpr int kImageB = 1126;
constexpr int kTelemetryB = 2035;
constexpr int kSyncWords = 39;
constexpr int kSpaceWords = 47;
constexpr int kTelemetryWords = 45;
constexpr int kLinesPerWedge = 8;
constexpr int kWedges = 16;
constexpr int kLinesPerMinute = 120;
} // namespace apt

struct AptTelemetry {
    std::array<std::uint8_t, 4> thermistors{104, 106, 105, 103}; // wedges 10-13
    std::uint8_t patch = 60;                                     // wedge 14
    // Wedge 15 of each half; the infrared channels see a warm blackbody, which
    // the inverted infrared scale shows dark. Visible channels see nothing.
    std::uint8_t backScanInfrared = 72;
    std::uint8_t backScanVisible = 0;
    // Set for a calibrated pass (the Earth pictures): the thermometer wedges, the
    // infrared back-scan and the infrared space view then follow the APT infrared
    // model of satviews for a black body at this thermometer step (0..42), so that
    // the calibration tables read the scene back as the temperature it was drawn
    // from. The fixed values above serve the test charts.
    std::optional<int> prtStep;
};

struct AptPass {
    int lines = 1200;
    // An ascending pass flies north: the scene comes out rotated by 180 degrees.
    bool ascending = false;
    int channelA = 2; // sensor channels 1..6 (6 = 3B), named by wedge 16
    int channelB = 4;
    std::shared_ptr<const PictureSource> pictureA; // null: test charts
    std::shared_ptr<const PictureSource> pictureB;
    // The spacecraft's own line count at the first line sent: sets where the
    // minute markers and the telemetry frame fall.
    int firstLine = 0;
    AptTelemetry telemetry;
};

// Word values of one line and its samples. Lines are independent, so a long pass
// can be produced line by line.
class AptSynth {
public:
    explicit AptSynth(AptPass pass);
    int lines() const { return m_pass.lines; }
    std::size_t totalSamples() const {
        return static_cast<std::size_t>(m_pass.lines) * kAptSamplesPerLine;
    }
    void renderWords(int k, std::span<std::uint8_t, kAptWordsPerLine> words) const;
    void renderLine(int k, std::span<std::uint8_t, kAptSamplesPerLine> samples) const;
    // The value of wedge (1..16) for half 0 (A) or 1 (B).
    std::uint8_t wedgeValue(int wedge, int half) const;

private:
    AptPass m_pass;
    std::shared_ptr<const PictureSource> m_a;
    std::shared_ptr<const PictureSource> m_b;
};

std::vector<std::uint8_t> synthesizeApt(const AptPass& pass);

// Brightness of the space view for a sensor channel: black for the visible
// channels, near white for the infrared ones (cold reads bright in APT).
std::uint8_t aptSpaceLevel(int channel);

// 2080 words to 2400 samples by linear interpolation at word position 13 s / 15.
void aptWordsToSamples(std::span<const std::uint8_t, kAptWordsPerLine> words,
                       std::span<std::uint8_t, kAptSamplesPerLine> samples);

} // namespace synth
