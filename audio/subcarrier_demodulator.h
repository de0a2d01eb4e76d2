#pragma once
// The receiver interface's demodulator in software. Weather-satellite picture
// audio (NOAA, Meteor and Okean APT, geostationary WEFAX) carries brightness as
// the amplitude of a 2400 Hz subcarrier. The audio is resampled to 9600 Hz, four
// samples a subcarrier cycle, where mixing down to base band is a sign pattern;
// a low-pass filter that keeps the video (to 2080 Hz) and rejects the mixing
// product at 4800 Hz runs on the in-phase and quadrature parts at half that
// rate, so that its magnitude is the envelope at the interface's 4800 samples a
// second. Levels follow the signal as the interface's level control would hold
// them: the darkest half percent of the recent envelope becomes 0 and the
// brightest half percent kPeakLevel, inside the band that the automatic level
// search accepts.
//
// Block by block: push() takes any amount of audio and appends what is ready;
// memory stays the same however long the audio runs. Owned by one thread.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace audio {

constexpr int kInterfaceRateHz = 4800;
constexpr int kPeakLevel = 250;

class SubcarrierDemodulator {
public:
    explicit SubcarrierDemodulator(double inputRateHz);
    ~SubcarrierDemodulator();
    SubcarrierDemodulator(const SubcarrierDemodulator&) = delete;
    SubcarrierDemodulator& operator=(const SubcarrierDemodulator&) = delete;

    // False (with error()) when no resampler could be made for the rate.
    bool ok() const { return m_ok; }
    const std::string& error() const { return m_error; }

    // Appends the interface samples that the audio completes to out.
    void push(std::span<const float> mono, std::vector<std::uint8_t>& out);
    // The end of the audio: everything still held goes to out.
    void finish(std::vector<std::uint8_t>& out);

private:
    void mixAndFilter(std::span<const float> at9600);
    void levelChunk(std::vector<std::uint8_t>& out);

    bool m_ok = true;
    std::string m_error;
    bool m_finished = false;
    struct Resampler;
    std::unique_ptr<Resampler> m_resampler;
    std::vector<float> m_resampled;
    double m_ratio = 1.0;

    // Mixed samples at 9600 Hz; the filter's length less one carried over.
    std::vector<float> m_mixed;
    long long m_next = 0; // index of the next 9600 Hz sample

    std::vector<float> m_envelope; // the chunk being gathered
    std::vector<float> m_sorted;
    struct Extremes {
        float low, high;
    };
    std::deque<Extremes> m_history;
    float m_peak = 0.0f;
};

} // namespace audio
