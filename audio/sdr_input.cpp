/*
 * Makes live SDR receivers into audio sources through SoapySDR. sdrOpener returns a closure that,
 * each time it is called, finds a device, sets its rate, correction, frequency and gain, starts a
 * CF32 stream, and wraps the result in SoapyIq. fmOpener feeds that source to fmAudioOf with no
 * known length, and SdrDevice hands the result to SoundCardDevice. The SdrTuning is shared with
 * the tuning's writers: before each read, SoapyIq compares it with the frequency last set and
 * retunes the device when it has moved far enough.
 */
#include "sdr_input.h"

#include <SoapySDR/Device.hpp>
#include <SoapySDR/Errors.hpp>
#include <SoapySDR/Formats.hpp>

#include <algorithm>
#include <complex>
#include <exception>

namespace audio {

namespace {

// The largest number of pairs asked of the device in one readStream call.
constexpr long kReadChunkPairs = 16384;
// A retune smaller than this is not worth a command to the device: the FM
// demodulator follows a carrier that far off centre without loss.
constexpr double kRetuneStepHz = 50.0;

// Uses the first non-empty value of label, product or driver, and "SDR" when there is none.
QString labelOf(const SoapySDR::Kwargs& args) {
    for (const char* key : {"label", "product", "driver"}) {
        auto it = args.find(key);
        if (it != args.end() && !it->second.empty())
            return QString::fromStdString(it->second);
    }
    return QStringLiteral("SDR");
}

class SoapyIq : public IqSource {
public:
    SoapyIq(SoapySDR::Device* device, SoapySDR::Stream* stream,
            std::shared_ptr<const SdrTuning> tuning, double tunedHz)
        : m_device(device), m_stream(stream), m_tuning(std::move(tuning)), m_tunedHz(tunedHz) {}
    // The stream is stopped and closed before the device that made it is released.
    ~SoapyIq() override {
        m_device->deactivateStream(m_stream);
        m_device->closeStream(m_stream);
        SoapySDR::Device::unmake(m_device);
    }

    bool live() const override { return true; }

    // Retuning before each read lets a tuning change take effect within one block.
    std::size_t read(std::span<float> pairs, int timeoutMs) override {
        retune();
        const std::size_t wanted = std::min<std::size_t>(pairs.size() / 2, kReadChunkPairs);
        if (wanted == 0)
            return 0;
        // One buffer for channel 0. The CF32 stream writes the interleaved I/Q floats straight
        // into pairs.
        void* buffers[] = {pairs.data()};
        int flags = 0;
        long long timeNs = 0;
        // A negative timeout becomes a one-second wait rather than an unbounded one. The caller
        // sees 0 and may ask again.
        const long timeoutUs = timeoutMs < 0 ? 1000000L : static_cast<long>(timeoutMs) * 1000L;
        const int got = m_device->readStream(m_stream, buffers, wanted, flags, timeNs, timeoutUs);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        // Neither case sets m_ended, so the reader treats it as nothing arriving in time. Any
        // other negative code ends the source.
        if (got == SOAPY_SDR_TIMEOUT || got == SOAPY_SDR_OVERFLOW)
            return 0; // an overflow loses samples; the decoder's line timing copes
        m_error = std::string("the SDR stopped: ") + SoapySDR::errToStr(got);
        m_ended = true;
        return 0;
    }

private:
    void retune() {
        const double wanted = m_tuning ? m_tuning->get() : m_tunedHz;
        // A tuning of zero or less keeps the current frequency. For example, tuned at 137100000
        // Hz, a wanted 137100030 Hz is 30 Hz off and sends no command, while 137100060 Hz retunes.
        if (wanted <= 0.0 || std::abs(wanted - m_tunedHz) < kRetuneStepHz)
            return;
        try {
            m_device->setFrequency(SOAPY_SDR_RX, 0, wanted);
            // m_tunedHz changes only after the device accepts the frequency, so a failed retune is
            // tried again on the next read.
            m_tunedHz = wanted;
        } catch (const std::exception&) {
            // Keeps the old tuning; the next block tries again.
        }
    }

    SoapySDR::Device* m_device;
    SoapySDR::Stream* m_stream;
    std::shared_ptr<const SdrTuning> m_tuning;
    double m_tunedHz;
};

} // namespace

std::vector<SdrDeviceInfo> sdrDevices() {
    std::vector<SdrDeviceInfo> out;
    try {
        // Each entry's args string comes from KwargsToString, so it can be passed back as
        // settings.device to find the same device.
        for (const SoapySDR::Kwargs& args : SoapySDR::Device::enumerate())
            out.push_back({QString::fromStdString(SoapySDR::KwargsToString(args)), labelOf(args)});
    } catch (const std::exception&) {
        // A module that fails to enumerate leaves the list as it is.
    }
    return out;
}

IqOpener sdrOpener(SdrSettings settings, std::shared_ptr<const SdrTuning> tuning) {
    return [settings = std::move(settings),
            tuning = std::move(tuning)](int* rateHz, QString* why) -> std::unique_ptr<IqSource> {
        auto failed = [&](const QString& text) -> std::unique_ptr<IqSource> {
            if (why)
                *why = text;
            return nullptr;
        };
        SoapySDR::KwargsList found;
        try {
            // settings.device filters the enumeration, and the first match is opened. A failed
            // enumeration counts as no device found.
            found = SoapySDR::Device::enumerate(settings.device.toStdString());
        } catch (const std::exception&) {
        }
        if (found.empty())
            return failed(kNoSdrDevice);
        SoapySDR::Device* device = nullptr;
        try {
            device = SoapySDR::Device::make(found.front());
        } catch (const std::exception& e) {
            return failed(QStringLiteral("The SDR cannot be opened: %1").arg(e.what()));
        }
        if (!device)
            return failed(QStringLiteral("The SDR cannot be opened"));
        try {
            // The tuning is read once here and becomes SoapyIq's starting frequency. With 0 no
            // frequency is set, and the first positive tuning is at least 50 Hz away, so the first
            // read retunes.
            const double hz = tuning ? tuning->get() : 0.0;
            device->setSampleRate(SOAPY_SDR_RX, 0, settings.rateHz);
            if (settings.ppm != 0.0 && device->hasFrequencyCorrection(SOAPY_SDR_RX, 0))
                device->setFrequencyCorrection(SOAPY_SDR_RX, 0, settings.ppm);
            if (hz > 0.0)
                device->setFrequency(SOAPY_SDR_RX, 0, hz);
            // A negative gain uses automatic gain when the device offers it, and otherwise leaves
            // the gain as it is. Zero or more sets a manual gain.
            if (settings.gainDb < 0.0 && device->hasGainMode(SOAPY_SDR_RX, 0)) {
                device->setGainMode(SOAPY_SDR_RX, 0, true);
            } else if (settings.gainDb >= 0.0) {
                device->setGainMode(SOAPY_SDR_RX, 0, false);
                device->setGain(SOAPY_SDR_RX, 0, settings.gainDb);
            }
            SoapySDR::Stream* stream = device->setupStream(SOAPY_SDR_RX, SOAPY_SDR_CF32);
            if (!stream || device->activateStream(stream) != 0) {
                if (stream)
                    device->closeStream(stream);
                SoapySDR::Device::unmake(device);
                return failed(QStringLiteral("The SDR does not stream"));
            }
            // The rate reported is the one the device actually took, which fmAudioOf then checks
            // against the usable range.
            if (rateHz)
                *rateHz = static_cast<int>(device->getSampleRate(SOAPY_SDR_RX, 0));
            return std::make_unique<SoapyIq>(device, stream, tuning, hz);
        } catch (const std::exception& e) {
            SoapySDR::Device::unmake(device);
            return failed(QStringLiteral("The SDR cannot be set up: %1").arg(e.what()));
        }
    };
}

namespace {

SoundCardOpener fmOpener(IqOpener iq) {
    return [iq = std::move(iq)](QString* why) -> std::unique_ptr<AudioReader> {
        int rate = 0;
        // Without an opener there is no source and why is left unset.
        std::unique_ptr<IqSource> source = iq ? iq(&rate, why) : nullptr;
        if (!source)
            return nullptr;
        std::string error;
        std::unique_ptr<AudioReader> audio = fmAudioOf(std::move(source), rate, -1, &error);
        if (!audio && why)
            *why = QStringLiteral("The SDR's rate cannot be used: %1")
                       .arg(QString::fromStdString(error));
        return audio;
    };
}

} // namespace

SdrDevice::SdrDevice(IqOpener opener)
    : SoundCardDevice(fmOpener(std::move(opener)), kLevelAsItComes,
                      QStringLiteral("The SDR gives no samples"),
                      QStringLiteral("The SDR has gone")) {}

} // namespace audio
