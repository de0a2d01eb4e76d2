#pragma once
// The satellite's clock, read from the 2400 Hz subcarrier. The spacecraft keeps
// the subcarrier and its line timing exact, but what reaches the demodulator is
// stretched by the recorder's or sound card's sample clock (commonly 50 to 500
// parts per million off its nominal rate, an SDR dongle tens) and by the
// Doppler shift of the pass (up to about 25 ppm either way). Both stretch the
// subcarrier and the lines alike, so counting the subcarrier's cycles counts the
// satellite's time: at the interface's 4800 samples a second, each output
// sample lies exactly half a cycle after the one before.
//
// The demodulator mixes the audio down by the nominal 2400 Hz and filters it
// at output instants that this clock chooses. For each output the clock turns
// the filtered pair back by the nominal phase of its instant and by half a
// cycle per output; what is left is the subcarrier's phase on the satellite's
// time grid, constant when the output is in step. Once a block of outputs it
// measures that phase and sets the step between the outputs of the next block:
// first from how fast the phase turns (the rate error, up to thousands of ppm
// in a few tenths of a second), then, locked, as a phase-locked loop that holds
// the outputs within a small fraction of a sample of the satellite's time.
// Without a subcarrier (silence, noise) the step is held as it was.
//
// Owned by the demodulator's thread.

#include <cstddef>
#include <span>

namespace audio {

class SubcarrierClock {
public:
    // Outputs between two updates of the step: a twentieth of a second.
    static constexpr std::size_t kBlock = 240;
    // The farthest the step may stray from the nominal rate, in parts per million.
    static constexpr double kMostPpm = 3000.0;

    // cyclesPerInput: the nominal subcarrier cycles per input sample of the
    // stage that the clock steers; nominalStep: its input samples per output.
    SubcarrierClock(double cyclesPerInput, double nominalStep);

    // The input samples between one output and the next.
    double step() const { return m_step; }
    // Takes a block of outputs (in-phase, quadrature pairs) made at the given
    // input instants and sets the step of the next block.
    void observe(std::span<const float> pairs, std::span<const double> instants);

    bool locked() const { return m_mode == Mode::Locked; }
    // How much faster than nominal the source's samples come, in parts per
    // million of the satellite's time (the recorder's clock and the Doppler).
    double rateErrorPpm() const { return (m_step / m_nominal - 1.0) * 1e6; }

private:
    enum class Mode { Searching, Acquiring, Locked };

    void acquire(double phase);
    void track(double phase);
    void setStep(double step);

    double m_cyclesPerInput;
    double m_nominal;
    double m_step;
    double m_integrator;
    Mode m_mode = Mode::Searching;
    long long m_outputs = 0;
    double m_phase = 0.0; // the last block's phase, unwrapped
    double m_reference = 0.0;
    int m_acquired = 0;
    double m_firstPhase = 0.0;
    int m_faint = 0;
};

} // namespace audio
