#pragma once
// An SDR's I/Q samples to receiver audio. The weather satellites' APT
// transmitters frequency-modulate their carrier with the audio (about +-17 kHz
// of deviation); the SDR is tuned near the carrier, which tuning error and the
// Doppler shift of the pass (+-3.5 kHz at 137 MHz) move a few kHz away.
//
// The first quarter of a second finds the carrier: the mean rate at which the
// I/Q phase turns (the modulation turns it either way equally, so the mean is
// the carrier's offset). A carrier found farther than kCarrierSearchHz from the
// tuned frequency is refused. The samples are then turned down by the carrier's
// offset, filtered to the signal's band and reduced to kAudioRateHz or a little
// above, and the phase difference between successive samples is the audio. The
// audio's mean is what remains of the offset; a slow loop moves the mixing to
// follow it through the pass.
//
// Block by block, owned by one thread.

#include "subcarrier_demodulator.h"

#include <complex>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace audio {

constexpr double kCarrierSearchHz = 10000.0;

class FmDemodulator {
public:
    // The audio comes at the I/Q rate divided by a whole factor: kAudioRateHz
    // or a little above (the I/Q rate itself when it is lower).
    static constexpr int kAudioRateHz = 64000;

    explicit FmDemodulator(int iqRateHz);
    ~FmDemodulator();
    FmDemodulator(const FmDemodulator&) = delete;
    FmDemodulator& operator=(const FmDemodulator&) = delete;

    int audioRateHz() const { return m_audioRate; }
    // Takes interleaved I/Q pairs and appends the audio they complete. False
    // (with error()) once no carrier lies within the search range.
    bool push(std::span<const float> iq, std::vector<float>& audio);
    // The end of the I/Q: what is held goes out.
    bool finish(std::vector<float>& audio);
    const std::string& error() const { return m_error; }
    // The carrier's offset from the tuned frequency, as last followed.
    double carrierHz() const { return m_carrierHz; }
    bool carrierFound() const { return m_found; }

private:
    bool findCarrier();
    void releaseSearchBlock(std::vector<float>& audio);
    void process(std::span<const float> iq, std::vector<float>& audio);
    void discriminate(std::vector<float>& audio);
    void followCarrier(double meanHz);

    int m_iqRate;
    int m_factor;
    int m_audioRate;
    std::unique_ptr<PairDecimator> m_channel;
    std::vector<float> m_searchBlock;
    bool m_found = false;
    std::string m_error;
    double m_carrierHz = 0.0;
    // The mixing turns by m_turn a sample from m_rotor.
    std::complex<double> m_rotor{1.0, 0.0};
    std::complex<double> m_turn{1.0, 0.0};
    std::vector<float> m_mixed;
    std::vector<float> m_filtered;
    std::complex<float> m_previous{0.0f, 0.0f};
    double m_meanSum = 0.0;
    long long m_meanCount = 0;
};

} // namespace audio
