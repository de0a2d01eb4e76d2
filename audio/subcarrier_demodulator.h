#pragma once
// The receiver interface's demodulator in software. Weather-satellite picture
// audio (NOAA, Meteor and Okean APT, geostationary WEFAX) carries brightness as
// the amplitude of a 2400 Hz subcarrier. Each audio sample is mixed down to base
// band by the subcarrier's phase (a table of one period of the mixing), giving an
// in-phase and a quadrature part; a low-pass filter that keeps the video (to
// 2080 Hz) and rejects the mixing product around 4800 Hz brings them to the
// interface's 4800 samples a second, and their magnitude is the envelope. High
// rates (48 kHz) first go down by a whole factor to 9600 Hz or more, where a
// short filter suffices. Both filters are centred on their output instants, so
// sample k of the output is the envelope at k/4800 s after the first audio
// sample: the stream keeps the timing of the audio, with no delay.
//
// Levels follow the interface: its output is proportional to the envelope, at a
// gain that its level control holds so that the peaks read about 250. Here the
// peak is the brightest half percent of the recent envelope; the gain falls at
// once when the signal grows and rises slowly when it fades.
//
// Block by block: push() takes any amount of audio and appends what is ready;
// memory stays the same however long the audio runs. Owned by one thread.

#include "subcarrier_clock.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace audio {

constexpr int kInterfaceRateHz = 4800;
constexpr int kPeakLevel = 250;

// Low-pass filtering and rate reduction by a rational factor on interleaved
// (in-phase, quadrature) pairs. Output k lies at input sample k * in / out,
// where the filter is centred, so the input's timing is kept. Owned by one
// thread.
class PairDecimator {
public:
    // inRate / outRate is reduced to whole numbers; the filter passes to
    // passHz and stops from stopHz.
    PairDecimator(long long inRate, long long outRate, double inRateHz, double passHz,
                  double stopHz);
    // The same filter with a step that a clock steers: every kClockBlock outputs
    // it is shown the outputs and their instants and sets the step of the next.
    PairDecimator(long long inRate, long long outRate, double inRateHz, double passHz,
                  double stopHz, SubcarrierClock* clock);

    // Appends the output pairs that the input pairs complete.
    void push(std::span<const float> pairs, std::vector<float>& out);
    // The end of the input: the outputs up to its last instant.
    void finish(std::vector<float>& out);

private:
    void buildTable(long long tablePhases, double inRateHz, double passHz, double stopHz);
    void run(std::vector<float>& out, bool toEnd);
    void runSteered(std::vector<float>& out, bool toEnd);
    void dropUsed(long long available);

    long long m_step = 1;      // whole input samples per output
    long long m_stepPhase = 0; // and the remaining fraction, in phases
    long long m_phases = 1;
    int m_half = 1; // taps either side of the centre
    int m_taps = 2;
    // Each phase's taps, each doubled to meet a pair.
    std::vector<float> m_table;
    // Input pairs from m_base on.
    std::vector<float> m_pairs;
    long long m_base = 0;
    long long m_received = 0;
    // The next output's instant: m_at + m_phase / m_phases.
    long long m_at = 0;
    long long m_phase = 0;

    // Steered: the position's fraction and the step in units of 2^-32 input
    // samples; the table's phase is the fraction's leading bits.
    SubcarrierClock* m_clock = nullptr;
    std::uint64_t m_fraction = 0;
    std::uint64_t m_steeredStep = 0;
    std::vector<float> m_blockPairs;
    std::vector<double> m_blockInstants;
};

class SubcarrierDemodulator {
public:
    // tracking: the output follows the subcarrier's own clock (audio from a
    // recorder or a sound card, whose sample clock is never exact); without
    // it, the audio's nominal rate is taken as exact.
    explicit SubcarrierDemodulator(double inputRateHz, bool tracking = true);
    ~SubcarrierDemodulator();
    SubcarrierDemodulator(const SubcarrierDemodulator&) = delete;
    SubcarrierDemodulator& operator=(const SubcarrierDemodulator&) = delete;

    // False (with error()) when the rate cannot be demodulated.
    bool ok() const { return m_ok; }
    const std::string& error() const { return m_error; }
    // The clock that steers the output, null without tracking.
    const SubcarrierClock* clock() const { return m_clock.get(); }

    // Appends the interface samples that the audio completes to out.
    void push(std::span<const float> mono, std::vector<std::uint8_t>& out);
    // The end of the audio: everything still held goes to out.
    void finish(std::vector<std::uint8_t>& out);

private:
    void envelopeOf(std::span<const float> pairs);
    void levelChunk(std::vector<std::uint8_t>& out);

    bool m_ok = true;
    std::string m_error;
    bool m_finished = false;

    // One period of the mixing, cos and -sin interleaved.
    std::vector<float> m_mixing;
    std::size_t m_mixingAt = 0;
    std::vector<float> m_mixed;
    std::unique_ptr<SubcarrierClock> m_clock;
    std::unique_ptr<PairDecimator> m_first;  // by a whole factor, high rates only
    std::unique_ptr<PairDecimator> m_second; // to the interface's rate
    std::vector<float> m_between;
    std::vector<float> m_atInterfaceRate;

    std::vector<float> m_envelope; // the chunk being gathered
    std::vector<float> m_sorted;
    std::deque<float> m_history; // each recent chunk's peak
    float m_peak = 0.0f;
};

} // namespace audio
