#pragma once
// The receiver interface's behaviour on its serial line, without the line: the
// command bytes it takes and the bytes it sends back, given a clock. The
// simulator's device loop feeds it from a pseudo-terminal; tests drive it with
// their own clock.
//
//   0x0D 0x0C 0x0E   reset and identification request: types B and C send their
//                    identification text over and over for 800 ms (or until the
//                    next command), type A carries on streaming
//   select byte      low four bits 0..3: bit 1 the polar input, bit 0 channel 2;
//                    on the polar input the high four bits name a scheduled
//                    frequency (8..15: A, B, 137.30, 137.40, 137.50, 137.62,
//                    137.80, 137.85), 0 the manual channel (bit 0: 137.50)
//   n*16 + 0x0A      type C: extended select, n = 4 polar, 8 geostationary 2,
//                    1 channel 2
//   n*16 + 0x08/09   type C: level down/up by n, level 0..99; the gain grows 3 %
//                    a step and the scenario's signal level is full scale
//   0x04             GPS pass-through: NMEA sentences once a second at 480
//                    characters a second until the next select byte (0x00)
//
// Time goes on while the interface talks or passes GPS sentences through: the
// programme's sample index counts stream slots, whatever fills them.
//
// Owned by one thread.

#include "nmea_synth.h"
#include "programme.h"

#include <cstdint>
#include <ctime>
#include <deque>
#include <string>
#include <vector>

namespace synth {

enum class InterfaceType { A, B, C };

enum class InterfaceMode {
    Streaming, // picture samples
    Replying,  // identification text
    Gps,       // NMEA pass-through
    Tracker,   // an antenna tracker on the port: silent until asked
};

struct InterfaceSettings {
    InterfaceType type = InterfaceType::C;
    double speed = 1.0; // programme seconds per wall-clock second
    // An older interface that streams at half rate and answers nothing.
    bool early = false;
    bool tracker = false;
    std::time_t utcAtStart = 0; // the GPS receiver's clock at time 0
};

class InterfaceModel {
public:
    static constexpr int kMaxLevel = 99;
    static constexpr double kGainPerLevel = 1.03;
    static constexpr std::int64_t kReplyMs = 800;
    static constexpr int kGpsBytesPerSecond = 480;

    InterfaceModel(Programme& programme, InterfaceSettings settings);

    // One byte from the computer at nowMs (milliseconds since the interface was
    // switched on).
    void command(std::uint8_t byte, std::int64_t nowMs);
    // Appends everything the interface sends from the last call up to nowMs.
    void produce(std::int64_t nowMs, std::vector<std::uint8_t>& out);

    InterfaceMode mode() const { return m_mode; }
    const Target& tuning() const { return m_tuning; }
    int level() const { return m_level; }
    double gain() const;
    std::uint64_t programmeIndex() const { return m_index; }
    // The identification text that types B and C repeat.
    std::string replyText() const;

    // A sample at the interface's current gain: overload clips at 255.
    std::uint8_t amplified(std::uint8_t nominal) const;
    static std::uint8_t amplified(std::uint8_t nominal, int level, int signalLevel);

private:
    void select(std::uint8_t byte);
    void extendedSelect(std::uint8_t byte);
    void produceGps(std::int64_t nowMs, std::vector<std::uint8_t>& out);
    std::int64_t slotsDue(std::int64_t nowMs) const;

    Programme& m_programme;
    InterfaceSettings m_settings;
    InterfaceMode m_mode = InterfaceMode::Streaming;
    Target m_tuning{Input::Geo1, "1"};
    std::string m_polarChannel = "137.62";
    int m_level;
    std::uint8_t m_previous[2] = {0xFF, 0xFF};
    std::int64_t m_replyUntilMs = 0;
    std::size_t m_replyPos = 0;
    std::int64_t m_slots = 0; // stream slots produced since time 0
    std::uint64_t m_index = 0;
    std::int64_t m_gpsStartMs = 0;
    std::int64_t m_gpsSent = 0;
    std::int64_t m_gpsSecond = -1;
    std::deque<char> m_gpsQueue;
    std::string m_trackerInput;
    std::string m_trackerReply;
};

} // namespace synth
