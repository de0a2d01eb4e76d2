#pragma once
// Radiofax pictures from receiver audio: the weather-chart broadcasts of the
// national weather services on short wave.
//
// A broadcast is, in order: the start tone (black and white alternating 300
// times a second for an index of cooperation of 576, 675 for 288), some 30 s of
// phasing lines (black, with a white pulse over the first twentieth of each
// line), the picture at 60, 90, 120 or 240 lines a minute, and the stop tone
// (450 alternations a second) followed by black. The index of cooperation
// (IOC) fixes the width: pi x IOC pixels a line, 1810 for 576 and 905 for 288.
//
// Tones are told apart by the strength of their frequency in the brightness
// over tenths of a second. The phasing pulses give both the speed (folded on
// each of the four line periods, only the right one stacks them into one sharp
// pulse) and the recorder's clock: the pulse centres, fitted by a straight
// line, give where each line starts and how many samples a line really takes,
// so the picture's edges stay straight however far the sound card's clock is
// from its nominal rate. Without phasing (a picture taken by hand) the period
// is the nominal one with the user's correction for a known clock offset, and
// what lean is left is measured on the finished chart's vertical lines and
// taken out.
// Phasing heard without a start tone (a recording begun late) starts a picture
// as well.
//
// A picture ends at the stop tone, at the start tone of the next one, when the
// carrier has been gone for ten seconds, when the audio ends, or at the
// longest picture the station keeps; the lines sent after the end began are
// taken off. Only a picture that ended with its stop tone is complete.
//
// Owned by one thread; the reception core copies what the window shows.

#include "fax_demodulator.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace audio {

inline constexpr int kFaxSpeeds[] = {60, 90, 120, 240};
inline constexpr int kFaxIocWide = 576;
inline constexpr int kFaxIocNarrow = 288;
// The longest picture kept: 40 minutes at 120 lines a minute.
inline constexpr int kFaxMostLines = 4800;

// pi x IOC, rounded: 1810 or 905.
int faxWidthForIoc(int ioc);
bool isFaxSpeed(int lpm);

enum class FaxState : int {
    WaitingForTone = 1,
    Phasing = 2,
    ReadingImage = 4,
};

struct FaxSettings {
    // 0: from the phasing (120 when there is none); otherwise this speed only.
    int lpm = 0;
    // 0: from the start tone (576 when there is none); otherwise 576 or 288.
    int ioc = 0;
    // The recorder's known clock error, used when the phasing does not give
    // it: positive when it takes more samples a second than it says.
    double correctionPpm = 0.0;
};

enum class FaxEnding {
    StopTone,
    NextPicture,
    SignalLost,
    AudioEnded,
    Stopped,
    TooLong,
};

struct FaxPicture {
    int width = 0;
    int ioc = 0;
    int lpm = 0;
    // Lines top first, width bytes each, 0 black.
    std::vector<std::uint8_t> pixels;
    // The audio frame at which the first line began.
    long long startFrame = 0;
    bool startTone = false;
    bool phased = false;
    // The recorder's clock as the line period showed it, in ppm (measured
    // from the phasing, or the correction given).
    double clockPpm = 0.0;
    FaxEnding ending = FaxEnding::AudioEnded;

    int lines() const { return width > 0 ? static_cast<int>(pixels.size() / width) : 0; }
    bool complete() const { return ending == FaxEnding::StopTone; }
    // "complete", or what the picture lacks ("no stop tone: signal lost", …).
    std::string describe() const;
};

class FaxDecoder {
public:
    FaxDecoder(int rateHz, FaxSettings settings = {});

    // Takes audio (one channel, full scale 1).
    void push(std::span<const float> audio);
    // The audio has ended: a picture being read is finished as it is.
    void finish();
    // Takes a picture from here on, as if its first line began now: for a
    // broadcast whose start tone and phasing were missed.
    void startNow();
    // Ends a picture being read (kept, marked stopped) or a phasing being
    // followed, and waits for the next start tone.
    void stop();

    FaxState state() const { return m_state; }
    // The picture being read, or none.
    const FaxPicture* current() const {
        return m_state == FaxState::ReadingImage ? &m_picture : nullptr;
    }
    // Finished pictures, oldest first; the decoder forgets them.
    std::vector<FaxPicture> takeFinished();

    // What the status bar shows.
    int lpm() const { return m_lpm; }
    int ioc() const { return m_ioc; }
    bool toneHeard() const { return m_toneHeard; }
    int phasingLines() const { return static_cast<int>(m_pulses.size()); }
    float level() const { return m_demodulator.level(); }
    bool carrier() const { return m_carrierRun >= 0; }
    // Audio frames taken so far.
    long long framesTaken() const { return m_frames; }

private:
    enum class Tone { None, Start576, Start288, Stop };
    struct Pulse {
        int line;
        double centre;
    };

    void analyseWindow(std::size_t from, std::size_t count);
    void onTone(Tone tone, long long beganAt);
    void followPhasing();
    bool searchPhasing(bool idle);
    bool measurePulse(double expectedCentre, double period, double* centre) const;
    void fitPulses(double* first, double* period) const;
    void beginPicture(double lineStart, double period, bool phased);
    void readLines();
    void endPicture(FaxEnding ending, long long cutAt);
    void dropConsumed(long long keepFrom);
    float valueAt(long long index) const {
        return m_values[static_cast<std::size_t>(index - m_base)];
    }
    // The brightness held to black..white: clicks of noise go far beyond.
    double bright(long long index) const {
        return std::clamp(static_cast<double>(valueAt(index)), 0.0, 1.0);
    }
    long long valuesEnd() const { return m_base + static_cast<long long>(m_values.size()); }
    double nominalPeriod(int lpm) const;

    FaxSettings m_settings;
    FaxDemodulator m_demodulator;
    double m_rate; // brightness values a second
    long long m_frames = 0;

    // The brightness from absolute value index m_base on.
    std::vector<float> m_values;
    long long m_base = 0;

    // Tone windows: a tenth of a second each.
    std::size_t m_window;
    long long m_windowStart = 0;
    Tone m_runTone = Tone::None;
    int m_runLength = 0;
    int m_runMisses = 0;
    long long m_runBegan = 0;
    bool m_runReported = false;
    int m_carrierRun = 0; // windows with a carrier (>= 0) or without (< 0)
    long long m_carrierLostAt = 0;
    long long m_lastSearch = 0;

    FaxState m_state = FaxState::WaitingForTone;
    bool m_toneHeard = false;
    int m_lpm = 0;
    int m_ioc = 0;
    // Phasing: where it is followed from, and the pulses found.
    long long m_phasingFrom = 0;
    long long m_phasingBegan = 0;
    bool m_phasingLocked = false;
    double m_phasingStart = 0.0; // centre of pulse 0
    double m_phasingPeriod = 0.0;
    int m_nextPhasingLine = 0;
    int m_notPhasing = 0;
    std::vector<Pulse> m_pulses;

    FaxPicture m_picture;
    double m_lineStart = 0.0;
    double m_period = 0.0;
    std::vector<double> m_lineStarts; // of the lines read, to cut them back
    std::vector<FaxPicture> m_finished;
};

} // namespace audio
