/*
 * Turns the station's stored choices into sample sources for the two reception inputs and hands
 * them to the reception workers. AudioSources registers make as the receiver's sample device
 * provider for its lifetime. Each input's settings, pending recording and tuning sit in one array
 * under one mutex, because the workers call make on their own threads. SdrPassFollower reaches the
 * polar input's shared tuning through AudioSources and retunes it during a pass.
 */
#include "audio_sources.h"

#include "audio/audio_devices.h"
#include "audio/sound_card_input.h"
#include "skorval/include/skorval.h"

#include <algorithm>

namespace app {

namespace {

// "As fast as it decodes" is held to what the reception window can follow: its
// line ring holds about 50 s of signal and it copies lines every 250 ms, so at
// this speed a window delayed by a busy machine still loses no line.
constexpr double kFastPlaybackSpeed = 40.0;

std::size_t indexOf(receiver::LinkRole role) {
    return static_cast<std::size_t>(role);
}

// A pass without a known end is followed for the longest a low orbit is in
// sight.
constexpr long long kLongestPassSeconds = 20 * 60;

} // namespace

AudioSourceSettings audioSourceSettingsFrom(const HalvexSettings& h, receiver::LinkRole role) {
    const bool polar = role == receiver::LinkRole::Polar;
    AudioSourceSettings s;
    // Stored values 1 to 3 name a source; 0 and any other value fall back to the serial interface.
    switch (polar ? h.polarSource : h.geoSource) {
    case 1:
        s.kind = SampleSourceKind::AudioCommand;
        break;
    case 2:
        s.kind = SampleSourceKind::SoundCard;
        break;
    case 3:
        s.kind = SampleSourceKind::Sdr;
        break;
    default:
        s.kind = SampleSourceKind::SerialInterface;
        break;
    }
    s.command = polar ? h.polarAudioCommand : h.geoAudioCommand;
    s.rateHz = polar ? h.polarAudioRate : h.geoAudioRate;
    s.soundCard = polar ? h.polarSoundCard : h.geoSoundCard;
    s.soundCardLevel = polar ? h.polarSoundCardLevel : h.geoSoundCardLevel;
    const HalvexSettings::SdrChoice& sdr = polar ? h.polarSdr : h.geoSdr;
    s.sdr.device = sdr.device;
    s.sdr.gainDb = sdr.gainDb;
    s.sdr.ppm = sdr.ppm;
    // The settings hold kilohertz: 137100 kHz gives 137.1e6 Hz.
    s.sdrFrequencyHz = sdr.frequencyKHz * 1000.0;
    return s;
}

void SdrPassFollower::follow(const polar::PolarScheduleEntry& pass) {
    if (m_settings.polarSource != static_cast<int>(SampleSourceKind::Sdr))
        return;
    const double channelHz = polar::scheduleChannelHz(pass.channel);
    m_pass = pass;
    // A channel the schedule gives no frequency for (0 or less) uses the SDR's own frequency.
    m_nominalHz = channelHz > 0.0 ? channelHz : m_settings.polarSdr.frequencyKHz * 1000.0;
    // Cleared so the next poll retunes even if it falls in the second last handled.
    m_lastUtc = 0;
}

void SdrPassFollower::poll(long long nowUtc) {
    // Work is done at most once per distinct second; further calls in the same second return at
    // once.
    if (!m_pass || nowUtc == m_lastUtc)
        return;
    m_lastUtc = nowUtc;
    const auto tuning = m_sources.sdrTuning(receiver::LinkRole::Polar);
    // Without a stop time the pass ends 1200 s after the later of its start and time fields: a
    // start of 1000 and a time of 900 give an end of 2200.
    const long long end = m_pass->stopTime > 0
                              ? m_pass->stopTime
                              : std::max(m_pass->startTime, m_pass->time) + kLongestPassSeconds;
    // Past the end, or once the polar input is no longer an SDR, the pass is dropped and the
    // tuning returns to the SDR's own frequency.
    if (nowUtc > end || m_settings.polarSource != static_cast<int>(SampleSourceKind::Sdr)) {
        m_pass.reset();
        tuning->set(m_settings.polarSdr.frequencyKHz * 1000.0);
        return;
    }
    double hz = m_nominalHz;
    if (m_settings.polarSdr.doppler) {
        const int slot = SkorvalGetSatIndex(m_pass->satelliteName.toLatin1().constData());
        // A slot of 0 or less means the orbit library does not know the satellite, so the nominal
        // frequency is kept.
        if (slot > 0)
            hz = audio::dopplerShiftedHz(
                m_nominalHz, SkorvalGetRangeRate(slot, static_cast<std::uint32_t>(nowUtc)));
    }
    tuning->set(hz);
}

AudioSources::AudioSources() {
    // The provider captures this, so the destructor clears it before the object goes.
    receiver::setSampleDeviceProvider([this](receiver::LinkRole role) { return make(role); });
}

AudioSources::~AudioSources() {
    receiver::setSampleDeviceProvider(nullptr);
}

void AudioSources::setSettings(receiver::LinkRole role, const AudioSourceSettings& settings) {
    std::lock_guard lock(m_mutex);
    Input& in = m_inputs[indexOf(role)];
    in.settings = settings;
    // Replaces any Doppler-corrected frequency until the pass follower's next poll sets one again.
    in.tuning->set(settings.sdrFrequencyHz);
}

std::shared_ptr<audio::SdrTuning> AudioSources::sdrTuning(receiver::LinkRole role) const {
    std::lock_guard lock(m_mutex);
    // Each input's tuning object is made once and never replaced, so a device opened with it sees
    // every later set.
    return m_inputs[indexOf(role)].tuning;
}

void AudioSources::playRecording(receiver::LinkRole role, const QString& path, bool realTime,
                                 audio::RecordingKind kind) {
    std::lock_guard lock(m_mutex);
    m_inputs[indexOf(role)].recording = path;
    m_inputs[indexOf(role)].realTime = realTime;
    m_inputs[indexOf(role)].recordingKind = kind;
}

void AudioSources::cancelRecording(receiver::LinkRole role) {
    std::lock_guard lock(m_mutex);
    m_inputs[indexOf(role)].recording.clear();
}

std::shared_ptr<receiver::SampleDevice> AudioSources::device(receiver::LinkRole role) const {
    std::lock_guard lock(m_mutex);
    return m_inputs[indexOf(role)].device;
}

bool AudioSources::readsAudio(receiver::LinkRole role) const {
    std::lock_guard lock(m_mutex);
    const Input& in = m_inputs[indexOf(role)];
    // A pending recording counts too, since make prefers it over the configured kind.
    return !in.recording.isEmpty() || in.settings.kind != SampleSourceKind::SerialInterface;
}

// On the worker's thread, as its link opens.
std::shared_ptr<receiver::SampleDevice> AudioSources::make(receiver::LinkRole role) {
    std::lock_guard lock(m_mutex);
    Input& in = m_inputs[indexOf(role)];
    // A recording wins over the configured source and is cleared once used, so it serves one
    // reception only.
    if (!in.recording.isEmpty()) {
        in.device = std::make_shared<audio::RecordingDevice>(
            in.recording, in.realTime ? 1.0 : kFastPlaybackSpeed, in.recordingKind);
        in.recording.clear();
    } else if (in.settings.kind == SampleSourceKind::AudioCommand) {
        in.device = std::make_shared<audio::CommandDevice>(in.settings.command, in.settings.rateHz);
    } else if (in.settings.kind == SampleSourceKind::SoundCard) {
        in.device = std::make_shared<audio::SoundCardDevice>(
            audio::soundCardOpener(in.settings.soundCard.toUtf8()), in.settings.soundCardLevel);
    } else if (in.settings.kind == SampleSourceKind::Sdr) {
        in.device =
            std::make_shared<audio::SdrDevice>(audio::sdrOpener(in.settings.sdr, in.tuning));
    } else {
        // The serial interface needs no sample device: the stored device is released and null is
        // returned.
        in.device.reset();
    }
    return in.device;
}

} // namespace app
