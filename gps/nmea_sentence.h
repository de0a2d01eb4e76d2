#pragma once
// NMEA 0183 sentences of a GPS receiver: the position and UTC time fields of
// GGA, GLL, RMC and ZDA, and the collector that reads a byte stream of them
// during one update. Window-free; used on the GPS thread and by the tests.

#include "gps_date.h"

#include <QDate>
#include <QDateTime>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gps {

// What one sentence tells. Fields a sentence does not carry, or carries empty
// or malformed, stay unset; so do all fields of a sentence whose receiver says
// its data are not valid (RMC and GLL status "V", GGA fix quality 0).
struct NmeaValues {
    std::optional<double> latitudeDeg;      // north positive
    std::optional<double> westLongitudeDeg; // west positive, as the orbit code counts
    std::optional<int> timeOfDayMs;         // UTC, as received
    std::optional<QDate> date;              // UTC
};

// Parses one sentence "$ttSSS,...*hh" or "$ttSSS,..." (without its line end).
// Nothing for a sentence with a checksum that does not match, of another type,
// or too short (without a checksum: short of its type's last field).
std::optional<NmeaValues> parseNmeaSentence(std::string_view text);

// The XOR of every character between "$" and "*", as NMEA 0183 defines it.
std::uint8_t nmeaChecksum(std::string_view body);

// Collects one update's position and time from the bytes the receiver sends.
// A time is offered for the clock only when the sentence carries a date, the
// time lies between 00:01:00 and 23:59:00 (so that a date read near midnight
// cannot belong to the other day), a position has been received in this
// update (a receiver without a fix is no clock to trust), and the date is
// plausible for this program (see checkGpsTime; a date one week-number
// rollover early is corrected). It is offered once, one second ahead, since
// the sentence describes the second that has begun.
class NmeaCollector {
public:
    explicit NmeaCollector(QDate builtOn = programBuildDate()) : m_builtOn(builtOn) {}

    // The longest sentence NMEA 0183 allows is 82 characters; longer text is
    // line noise and is dropped.
    static constexpr std::size_t kMaxSentence = 96;

    // Feeds one byte; returns the clock time to set when this byte completed a
    // sentence that yields one.
    std::optional<QDateTime> feed(std::uint8_t byte);

    bool sawSentenceStart() const { return m_sawDollar; }
    // Sentences that came to their line end, read or not.
    int sentenceCount() const { return m_sentences; }
    bool havePosition() const { return m_latitude.has_value() && m_longitude.has_value(); }
    std::optional<double> latitudeDeg() const { return m_latitude; }
    std::optional<double> westLongitudeDeg() const { return m_longitude; }
    // The clock time has been offered or refused (whatever became of it).
    bool timeTaken() const { return m_timeTaken; }
    // The time a receiver gave with a date no clock may be set to.
    std::optional<QDateTime> refusedTime() const { return m_refused; }

private:
    std::optional<QDateTime> take(const NmeaValues& values);

    QDate m_builtOn;
    std::optional<QDateTime> m_refused;
    std::string m_text;
    bool m_inSentence = false;
    bool m_sawDollar = false;
    bool m_timeTaken = false;
    int m_sentences = 0;
    std::optional<double> m_latitude;
    std::optional<double> m_longitude;
};

} // namespace gps
