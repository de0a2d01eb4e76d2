#include "subcarrier_clock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>

namespace audio {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// A block whose pairs agree in phase less than this (the length of their sum
// over the sum of their lengths) holds no subcarrier worth following: noise
// alone gives about 0.06 over 240 outputs, a clean carrier nearly 1.
constexpr double kCoherent = 0.3;
// The rate error is measured over this many coherent blocks (0.4 s) before the
// loop locks; the phase turns by less than half a cycle a block up to 4000 ppm.
constexpr int kAcquireBlocks = 8;
// Locked, this many faint blocks in a row (two seconds) mean the signal has
// gone; the step is held and the rate measured afresh when it comes back.
constexpr int kFaintBlocks = 40;
// Loop gains a block: a natural frequency of 0.4 Hz, damping 0.7. The
// proportional part takes 18 % of the timing error away a block, the integral
// follows a Doppler curve with no lasting lag.
constexpr double kProportional = 0.18;
constexpr double kIntegral = 0.0158;

constexpr std::size_t kTurns = 4096;

// One turn of e^(j 2 pi x) in kTurns steps.
const std::array<std::complex<float>, kTurns>& turnTable() {
    static const auto table = [] {
        std::array<std::complex<float>, kTurns> t{};
        for (std::size_t i = 0; i < kTurns; ++i) {
            const double a = kTwoPi * static_cast<double>(i) / kTurns;
            t[i] = {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
        }
        return t;
    }();
    return table;
}

} // namespace

SubcarrierClock::SubcarrierClock(double cyclesPerInput, double nominalStep)
    : m_cyclesPerInput(cyclesPerInput), m_nominal(nominalStep), m_step(nominalStep),
      m_integrator(nominalStep) {}

void SubcarrierClock::setStep(double step) {
    const double limit = m_nominal * kMostPpm * 1e-6;
    m_step = std::clamp(step, m_nominal - limit, m_nominal + limit);
}

void SubcarrierClock::observe(std::span<const float> pairs, std::span<const double> instants) {
    const std::size_t n = std::min(pairs.size() / 2, instants.size());
    if (n == 0)
        return;
    const auto& turns = turnTable();
    std::complex<float> sum{};
    float lengths = 0.0f;
    for (std::size_t k = 0; k < n; ++k) {
        // The nominal mixing phase of the output's instant, less half a cycle
        // for every output before it: the phase the output would have on the
        // satellite's grid.
        double cycles = m_cyclesPerInput * instants[k] - 0.5 * static_cast<double>(m_outputs + k);
        cycles -= std::floor(cycles);
        const auto index = static_cast<std::size_t>(cycles * kTurns) & (kTurns - 1);
        const std::complex<float> z(pairs[2 * k], pairs[2 * k + 1]);
        sum += z * turns[index];
        lengths += std::abs(z);
    }
    m_outputs += static_cast<long long>(n);
    const bool coherent = lengths > 0.0f && std::abs(sum) >= kCoherent * lengths;
    if (!coherent) {
        if (m_mode == Mode::Acquiring)
            m_mode = Mode::Searching;
        else if (m_mode == Mode::Locked && ++m_faint >= kFaintBlocks)
            m_mode = Mode::Searching;
        return;
    }
    m_faint = 0;
    // Unwrapped from the block before: it turns by less than half a cycle.
    const double measured = std::arg(sum);
    const double phase =
        m_mode == Mode::Searching ? measured : m_phase + std::remainder(measured - m_phase, kTwoPi);
    if (m_mode == Mode::Locked)
        track(phase);
    else
        acquire(phase);
    m_phase = phase;
}

// The phase turns steadily while the step is off; how fast it turns is the
// rate error.
void SubcarrierClock::acquire(double phase) {
    if (m_mode == Mode::Searching) {
        m_mode = Mode::Acquiring;
        m_acquired = 1;
        m_firstPhase = phase;
        return;
    }
    if (++m_acquired < kAcquireBlocks)
        return;
    const double perBlock = (phase - m_firstPhase) / (kAcquireBlocks - 1);
    // Radians a block -> input samples a block -> input samples an output.
    const double drift = perBlock / (kTwoPi * m_cyclesPerInput);
    setStep(m_step - drift / static_cast<double>(kBlock));
    m_integrator = m_step;
    // Half a block of the old step is still to come in the block now being made.
    m_reference = phase + perBlock / 2.0;
    m_mode = Mode::Locked;
}

// Locked: the phase's distance from the reference is a timing error, which the
// next block's step takes away.
void SubcarrierClock::track(double phase) {
    const double ahead = (phase - m_reference) / (kTwoPi * m_cyclesPerInput);
    const double perOutput = ahead / static_cast<double>(kBlock);
    const double limit = m_nominal * kMostPpm * 1e-6;
    m_integrator =
        std::clamp(m_integrator - kIntegral * perOutput, m_nominal - limit, m_nominal + limit);
    setStep(m_integrator - kProportional * perOutput);
}

} // namespace audio
