#pragma once
// HF radiofax broadcasts as a short-wave receiver in upper sideband gives them
// to the sound card: the brightness as the frequency of an audio tone, 1500 Hz
// black to 2300 Hz white.
//
//   lead         receiver hiss before the station starts
//   start tone   black and white alternating 300 times a second (IOC 576) or
//                675 (IOC 288), 5 s
//   phasing      30 s of black lines with a white pulse over the first
//                twentieth of each
//   picture      a weather chart: a white sheet with a white margin where the
//                phasing pulse was, a heavy black frame, a latitude and
//                longitude grid, isobars round two lows and a high, and
//                pressure labels
//   stop tone    450 alternations a second, 5 s, then 10 s of black
//
// The path to the recorder adds what real recordings have: the recorder's
// clock off its nominal rate (which stretches tones and lines alike), the
// receiver's hiss, and slow fading. A recording may begin late (after the
// start tone) or the signal may vanish part way.
//
// Made block by block, so a broadcast of any length costs the same memory.

#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace synth {

struct FaxBroadcast {
    int lpm = 120;
    int ioc = 576;
    int lines = 600;
    double leadSeconds = 3.0;
    double startToneSeconds = 5.0;
    double phasingSeconds = 30.0;
    double stopToneSeconds = 5.0;
    double blackSeconds = 10.0;
    double trailSeconds = 3.0; // hiss after the station ends

    // The recorder takes this many parts per million more samples a second
    // than it says.
    double clockErrorPpm = 0.0;
    // Standard deviation of the hiss, the tone's amplitude being 1 (before
    // fading); 0 gives a clean signal on digital silence.
    double noise = 0.0;
    // 0 to 1: how deep the slow fades go.
    double fading = 0.0;
    // The recording begins this far into the broadcast (measured from the
    // start of the lead).
    double skipSeconds = 0.0;
    // The station vanishes this far into the broadcast (hiss only from then);
    // negative: never.
    double signalLostAtSeconds = -1.0;
    std::uint64_t seed = 1;
};

// Settings in the scenario's form, "lpm=60 ioc=288 lines=300 ppm=-300
// noise=0.3 fading=0.5 late=12 lost=200 seed=7" (late: seconds missed at the
// start; lost: second at which the station vanishes); what is not given keeps
// its default. Nothing, with the reason in error, for an unknown key or a
// value out of range.
std::optional<FaxBroadcast> parseFaxBroadcast(const std::string& text, std::string* error);

// The chart's brightness (0 black, 255 white) at pixel x of width, line y of
// lines.
std::uint8_t faxChartPixel(int x, int y, int width, int lines);

class FaxSynth {
public:
    FaxSynth(const FaxBroadcast& broadcast, int rateHz);

    // Seconds of broadcast from the lead's start to the end of the black.
    double broadcastSeconds() const;
    // Where the picture's first line starts and how long a line lasts, in
    // broadcast seconds.
    double pictureStartSeconds() const;
    double lineSeconds() const { return 60.0 / m_broadcast.lpm; }
    int width() const { return m_width; }
    // Frames the whole recording holds.
    long long totalFrames() const { return m_totalFrames; }

    // Fills out with the next frames; returns how many (fewer at the end).
    std::size_t generate(std::span<float> out);

private:
    double brightness(double t);

    FaxBroadcast m_broadcast;
    int m_rateHz;
    int m_width;
    long long m_totalFrames;
    long long m_frame = 0;
    double m_phase = 0.0;
    std::mt19937_64 m_random;
    std::normal_distribution<float> m_gauss{0.0f, 1.0f};
    // The chart line being sent.
    std::vector<std::uint8_t> m_row;
    int m_rowLine = -1;
};

} // namespace synth
