#pragma once
// SDR receivers as live sources, through SoapySDR: the devices present, and a
// live I/Q stream from one of them, tuned to a frequency that may change while
// it runs (Doppler correction follows the satellite across the sky). The FM on
// the I/Q is demodulated as for an SDR recording, so what reaches the decoder
// is receiver audio like a sound card's. Device modules (rtl-sdr, Airspy, ...)
// are the user's to install; with none, no device is found.
//
// The tuning is read on the reception worker's thread and written from any
// thread; everything else is owned by the worker's thread.

#include "audio_devices.h"
#include "iq_reader.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace audio {

struct SdrDeviceInfo {
    QString args;  // SoapySDR device arguments, "driver=rtlsdr,serial=00000001"
    QString label; // for people
};

// The SDR devices present now; empty when none is (or no module is installed).
std::vector<SdrDeviceInfo> sdrDevices();

inline const QString kNoSdrDevice = QStringLiteral("No SDR device found");

// The frequency at which a signal sent at nominalHz arrives from a source whose
// distance grows at rangeRateKmS.
inline double dopplerShiftedHz(double nominalHz, double rangeRateKmS) {
    constexpr double kLightKmS = 299792.458;
    return nominalHz * (1.0 - rangeRateKmS / kLightKmS);
}

// The frequency an SDR source is tuned to, in Hz; set from any thread.
class SdrTuning {
public:
    explicit SdrTuning(double hz = 0.0) : m_hz(hz) {}
    void set(double hz) { m_hz.store(hz, std::memory_order_release); }
    double get() const { return m_hz.load(std::memory_order_acquire); }

private:
    std::atomic<double> m_hz;
};

struct SdrSettings {
    // Device arguments as sdrDevices() gives them; empty: the first found.
    QString device;
    // Gain in dB; negative: the device's automatic gain.
    double gainDb = -1.0;
    // The device's crystal error in parts per million, corrected by the device.
    double ppm = 0.0;
    // I/Q pairs a second: wide enough for the 40 kHz of an APT carrier plus
    // Doppler and tuning error, and a rate the common dongles take.
    int rateHz = 250000;
};

// Where an SDR source takes its I/Q from: a device, or in tests anything that
// gives I/Q the same way. rateHz receives the rate; nullptr with why set when it
// cannot be opened.
using IqOpener = std::function<std::unique_ptr<IqSource>(int* rateHz, QString* why)>;

// The opener of a SoapySDR device with those settings, tuned through tuning.
IqOpener sdrOpener(SdrSettings settings, std::shared_ptr<const SdrTuning> tuning);

// An SDR as the receiver: its I/Q, FM-demodulated and brought to the interface's
// 4800 samples a second on the subcarrier's clock.
class SdrDevice : public SoundCardDevice {
public:
    explicit SdrDevice(IqOpener opener);
};

} // namespace audio
