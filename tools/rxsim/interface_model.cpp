/*
 * Emulates the receiver interface's serial behaviour: command() reads each byte the computer sends
 * and switches between streaming, replying, GPS pass-through and tracker modes, and produce()
 * appends whatever the interface would have sent up to a given clock. Stream slots are counted
 * from time zero by slotsDue, so each produce call catches up to the clock rather than sending a
 * fixed amount. In Replying and Gps modes the slots still advance the programme index without
 * sampling it, and in Gps mode they add nothing to the output. The power-on level, changed by type
 * C level commands, scales every sample by kGainPerLevel per step relative to the scenario's
 * signal level.
 */
#include "interface_model.h"

#include "sample_stream.h"

#include <algorithm>
#include <cmath>

namespace synth {

namespace {

// Once the last bytes received end with this probe, the tracker reply is queued.
constexpr const char* kTrackerProbe = "\r\nCS\r\n";
constexpr const char* kTrackerReply = "TKRP";
// Once the queue holds this many characters, no new second's sentences are added until it drains.
constexpr std::size_t kGpsQueueLimit = 4000;

// Frequencies of the scheduled polar channel codes 8..15 in a select byte's high
// four bits.
constexpr const char* kScheduledChannels[8] = {"A",      "B",      "137.30", "137.40",
                                               "137.50", "137.62", "137.80", "137.85"};

} // namespace

// The level is clamped to 0..99. A tracker stays in Tracker mode because command returns before
// any mode change. A speed of zero or less becomes 1, so slotsDue keeps growing with the clock.
InterfaceModel::InterfaceModel(Programme& programme, InterfaceSettings settings)
    : m_programme(programme), m_settings(settings),
      m_level(std::clamp(programme.scenario().powerOnLevel, 0, kMaxLevel)) {
    if (m_settings.tracker)
        m_mode = InterfaceMode::Tracker;
    if (m_settings.speed <= 0.0)
        m_settings.speed = 1.0;
}

// Example: level 50 with signal level 60 gives 1.03^-10, about 0.744; equal levels give 1.
double InterfaceModel::gain() const {
    return std::pow(kGainPerLevel, m_level - m_programme.scenario().signalLevel);
}

// Example: nominal 200 at level 62 and signal level 60 is 200 × 1.0609 = 212.18, sent as 212;
// nominal 250 gives 265.2, clipped to 255.
std::uint8_t InterfaceModel::amplified(std::uint8_t nominal, int level, int signalLevel) {
    const double v = nominal * std::pow(kGainPerLevel, level - signalLevel);
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

std::uint8_t InterfaceModel::amplified(std::uint8_t nominal) const {
    return amplified(nominal, m_level, m_programme.scenario().signalLevel);
}

std::string InterfaceModel::replyText() const {
    // Type C also sends the older models' pattern; the programs look for its
    // own text first.
    return m_settings.type == InterfaceType::C ? "KX72.9 WNWN " : "WN";
}

// Bit 1 picks the polar input, whose channel is also remembered. High nibble 1..7 gives "?".
// Example: 0xA2 has code 10, so table entry 2, "137.30"; 0x01 selects channel "2" of Geo1.
void InterfaceModel::select(std::uint8_t byte) {
    if (byte & 0x02) {
        const int code = byte >> 4;
        if (code == 0)
            m_polarChannel = (byte & 0x01) ? "137.50" : "137.62";
        else if (code >= 8)
            m_polarChannel = kScheduledChannels[code - 8];
        else
            m_polarChannel = "?";
        m_tuning = {Input::Polar, m_polarChannel};
    } else {
        m_tuning = {Input::Geo1, (byte & 0x01) ? "2" : "1"};
    }
}

// Example: 0x9A gives n = 9, so bit 2 is clear, bit 3 picks Geo2 and bit 0 picks channel "2".
void InterfaceModel::extendedSelect(std::uint8_t byte) {
    const int n = byte >> 4;
    const bool second = n & 0x01;
    if (n & 0x04)
        m_tuning = {Input::Polar, second ? "137.50" : "137.62"};
    else
        m_tuning = {(n & 0x08) ? Input::Geo2 : Input::Geo1, second ? "2" : "1"};
}

void InterfaceModel::command(std::uint8_t byte, std::int64_t nowMs) {
    if (m_mode == InterfaceMode::Tracker) {
        m_trackerInput.push_back(static_cast<char>(byte));
        // Only the last 64 characters are kept, which is enough to match the probe.
        if (m_trackerInput.size() > 64)
            m_trackerInput.erase(0, m_trackerInput.size() - 64);
        if (m_trackerInput.ends_with(kTrackerProbe)) {
            m_trackerReply += kTrackerReply;
            // Clearing the input stops the same probe bytes from matching a second time.
            m_trackerInput.clear();
        }
        return;
    }
    // The last two bytes are shifted before any branch returns, so the reset sequence is followed
    // across every later byte; their initial 0xFF cannot match.
    const bool identification = m_previous[0] == 0x0D && m_previous[1] == 0x0C && byte == 0x0E;
    m_previous[0] = m_previous[1];
    m_previous[1] = byte;
    if (identification) {
        // Type A and early interfaces take the sequence but keep their mode.
        if (m_settings.type != InterfaceType::A && !m_settings.early) {
            m_mode = InterfaceMode::Replying;
            m_replyUntilMs = nowMs + kReplyMs;
            m_replyPos = 0;
        }
        return;
    }
    if (byte == 0x0D || byte == 0x0C || byte == 0x0E)
        return; // the rest of the reset sequence
    // Restarting the GPS state makes its character credit count from this moment.
    if (byte == 0x04) {
        m_mode = InterfaceMode::Gps;
        m_gpsStartMs = nowMs;
        m_gpsSent = 0;
        m_gpsSecond = -1;
        m_gpsQueue.clear();
        return;
    }
    // Low nibble values not handled below are ignored and leave the mode unchanged; 0x00 is a
    // select, so it ends GPS pass-through.
    const int operation = byte & 0x0F;
    const bool typeC = m_settings.type == InterfaceType::C && !m_settings.early;
    if (operation <= 3) {
        select(byte);
        m_mode = InterfaceMode::Streaming;
    } else if (operation == 0x0A && typeC) {
        extendedSelect(byte);
        m_mode = InterfaceMode::Streaming;
    } else if ((operation == 0x08 || operation == 0x09) && typeC) {
        const int n = byte >> 4;
        // Example: level 98 with byte 0x59 (n = 5, up) is clamped to 99. A level command also ends
        // an identification reply early.
        m_level = std::clamp(m_level + (operation == 0x09 ? n : -n), 0, kMaxLevel);
        if (m_mode == InterfaceMode::Replying)
            m_mode = InterfaceMode::Streaming;
    }
}

// The count runs from time zero, so rounding never builds up across calls. Early interfaces use
// half the rate.
std::int64_t InterfaceModel::slotsDue(std::int64_t nowMs) const {
    const double rate = m_settings.early ? kSampleRate / 2.0 : kSampleRate;
    return static_cast<std::int64_t>(
        std::floor(static_cast<double>(nowMs) * rate * m_settings.speed / 1000.0));
}

void InterfaceModel::produce(std::int64_t nowMs, std::vector<std::uint8_t>& out) {
    if (m_mode == InterfaceMode::Tracker) {
        out.insert(out.end(), m_trackerReply.begin(), m_trackerReply.end());
        m_trackerReply.clear();
        return;
    }
    // The reply ends before the loop, so a whole batch uses a single mode.
    if (m_mode == InterfaceMode::Replying && nowMs >= m_replyUntilMs)
        m_mode = InterfaceMode::Streaming;
    const std::int64_t due = slotsDue(nowMs);
    const std::string reply = m_mode == InterfaceMode::Replying ? replyText() : std::string();
    const int signalLevel = m_programme.scenario().signalLevel;
    const double gain = std::pow(kGainPerLevel, m_level - signalLevel);
    // Catches up from m_slots to the slots due. m_index advances in every mode, so time passes
    // while replying or sending GPS.
    for (; m_slots < due; ++m_slots, ++m_index) {
        if (m_mode == InterfaceMode::Streaming) {
            const double v = m_programme.sample(m_tuning, m_index) * gain;
            out.push_back(static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)));
        } else if (m_mode == InterfaceMode::Replying) {
            // m_replyPos wraps around the text and is kept across calls, so the text repeats
            // without restarting.
            out.push_back(static_cast<std::uint8_t>(reply[m_replyPos++ % reply.size()]));
        }
    }
    if (m_mode == InterfaceMode::Gps)
        produceGps(nowMs, out);
}

void InterfaceModel::produceGps(std::int64_t nowMs, std::vector<std::uint8_t>& out) {
    const std::int64_t second = nowMs / 1000;
    // Sentences are added once for each new whole second seen; a second with no produce call is
    // not made up.
    if (second != m_gpsSecond && m_gpsQueue.size() < kGpsQueueLimit) {
        m_gpsSecond = second;
        // Example: nowMs 12345 gives 34 centiseconds.
        const int centiseconds = static_cast<int>((nowMs % 1000) / 10);
        for (const std::string& s : nmeaSentences(m_programme.scenario().gps,
                                                  m_settings.utcAtStart + second, centiseconds))
            m_gpsQueue.insert(m_gpsQueue.end(), s.begin(), s.end());
    }
    // 4800 baud with a start and a stop bit: 480 characters a second. An idle
    // line earns no credit.
    const std::int64_t allowed = (nowMs - m_gpsStartMs) * kGpsBytesPerSecond / 1000;
    // Example: 2500 ms after 0x04 allows 1200 characters; with 960 already counted, 240 may go
    // now. m_gpsSent takes the full allowance even when the queue held fewer.
    const auto n = static_cast<std::size_t>(std::max<std::int64_t>(0, allowed - m_gpsSent));
    const std::size_t take = std::min(n, m_gpsQueue.size());
    out.insert(out.end(), m_gpsQueue.begin(),
               m_gpsQueue.begin() + static_cast<std::ptrdiff_t>(take));
    m_gpsQueue.erase(m_gpsQueue.begin(), m_gpsQueue.begin() + static_cast<std::ptrdiff_t>(take));
    m_gpsSent = allowed;
}

} // namespace synth
