#pragma once
// Where each reception worker takes its samples from: the receiver interface on
// the serial port (the default), an audio command, a sound card, an SDR, or a
// recording played through the reception window. The choice is made per input in the Reception
// Options; a recording is a one-off for the next reception started on that
// input. The reception workers ask for their source when they open their link
// (on their own threads), so everything here that they reach is guarded.
//
// Owned by the thread that runs the receptions (halvex's user-interface thread,
// the headless station's loop).

#include "app/halvex_settings.h"
#include "audio/audio_devices.h"
#include "audio/sdr_input.h"
#include "polar/polar_schedule.h"
#include "receiver/sample_device.h"

#include <QString>

#include <array>
#include <memory>
#include <mutex>
#include <optional>

namespace app {

enum class SampleSourceKind { SerialInterface = 0, AudioCommand = 1, SoundCard = 2, Sdr = 3 };

struct AudioSourceSettings {
    SampleSourceKind kind = SampleSourceKind::SerialInterface;
    // Its standard output: signed 16-bit little-endian audio, one channel.
    QString command;
    int rateHz = 48000;
    // The sound card's id (empty: the system's default input) and its level
    // on the interface's scale (36: as it comes).
    QString soundCard;
    int soundCardLevel = 36;
    // An SDR: the device and how it is set, and the frequency it is tuned to
    // when no automatic pass says otherwise.
    audio::SdrSettings sdr;
    double sdrFrequencyHz = 137.1e6;
};

// The source the station's settings give an input.
AudioSourceSettings audioSourceSettingsFrom(const HalvexSettings& settings,
                                            receiver::LinkRole role);

class AudioSources {
public:
    AudioSources();
    ~AudioSources();
    AudioSources(const AudioSources&) = delete;
    AudioSources& operator=(const AudioSources&) = delete;

    void setSettings(receiver::LinkRole role, const AudioSourceSettings& settings);
    // The next reception on that input plays the recording.
    void playRecording(receiver::LinkRole role, const QString& path, bool realTime,
                       audio::RecordingKind kind = {});
    void cancelRecording(receiver::LinkRole role);
    // The source that the running (or last) reception of that input opened.
    std::shared_ptr<receiver::SampleDevice> device(receiver::LinkRole role) const;
    // The input reads no serial port (two such inputs never share one).
    bool readsAudio(receiver::LinkRole role) const;
    // Where that input's SDR is tuned; follows the settings' frequency until
    // something (Doppler correction of a pass) sets it.
    std::shared_ptr<audio::SdrTuning> sdrTuning(receiver::LinkRole role) const;

private:
    std::shared_ptr<receiver::SampleDevice> make(receiver::LinkRole role);

    struct Input {
        AudioSourceSettings settings;
        QString recording;
        bool realTime = false;
        audio::RecordingKind recordingKind;
        std::shared_ptr<receiver::SampleDevice> device;
        std::shared_ptr<audio::SdrTuning> tuning = std::make_shared<audio::SdrTuning>();
    };
    mutable std::mutex m_mutex;
    std::array<Input, 2> m_inputs;
};

// An SDR on the polar input follows an automatic or scheduled pass: tuned to
// the pass's channel (A and B are the SDR's own frequency) and, when asked,
// corrected for Doppler from the orbit library's range rate, once a second
// until the pass is over; then back to the SDR's own frequency.
class SdrPassFollower {
public:
    SdrPassFollower(const AudioSources& sources, const HalvexSettings& settings)
        : m_sources(sources), m_settings(settings) {}

    void follow(const polar::PolarScheduleEntry& pass);
    // At the station's time, as often as the caller likes.
    void poll(long long nowUtc);

private:
    const AudioSources& m_sources;
    const HalvexSettings& m_settings;
    std::optional<polar::PolarScheduleEntry> m_pass;
    double m_nominalHz = 0.0;
    long long m_lastUtc = 0;
};

} // namespace app
