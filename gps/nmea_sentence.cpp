#include "nmea_sentence.h"

#include "platform/calendar.h"

#include <QTime>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace gps {

namespace {

// "$" + talker (2) + type (3) + ","
constexpr std::size_t kFieldsStart = 7;

std::vector<std::string_view> splitFields(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = text.find(',', from);
        if (comma == std::string_view::npos) {
            fields.push_back(text.substr(from));
            return fields;
        }
        fields.push_back(text.substr(from, comma - from));
        from = comma + 1;
    }
}

std::string_view field(const std::vector<std::string_view>& fields, std::size_t index) {
    return index < fields.size() ? fields[index] : std::string_view{};
}

// A plain unsigned decimal number, as NMEA writes every numeric field.
std::optional<double> number(std::string_view text) {
    if (text.empty() || text.size() > 16)
        return std::nullopt;
    int dots = 0;
    for (char c : text) {
        if (c == '.')
            ++dots;
        else if (c < '0' || c > '9')
            return std::nullopt;
    }
    if (dots > 1 || text == ".")
        return std::nullopt;
    const std::string copy(text);
    return std::strtod(copy.c_str(), nullptr);
}

std::optional<int> integer(std::string_view text) {
    const auto v = number(text);
    if (!v || *v != std::floor(*v) || *v > 1e7)
        return std::nullopt;
    return static_cast<int>(*v);
}

// ddmm.mmmm or dddmm.mmmm with its hemisphere letter; the sign is negative for
// the hemisphere named by negative.
std::optional<double> angle(std::string_view value, std::string_view hemisphere, char positive,
                            char negative, double limitDeg) {
    const auto v = number(value);
    if (!v || hemisphere.size() != 1 || (hemisphere[0] != positive && hemisphere[0] != negative))
        return std::nullopt;
    const double degrees = std::floor(*v / 100.0);
    const double minutes = *v - 100.0 * degrees;
    if (minutes >= 60.0)
        return std::nullopt;
    const double deg = degrees + minutes / 60.0;
    if (deg > limitDeg)
        return std::nullopt;
    return hemisphere[0] == negative ? -deg : deg;
}

// hhmmss.ss; the first and the last minute of the day are not taken (see the
// collector).
std::optional<int> timeOfDay(std::string_view text) {
    const auto t = number(text);
    if (!t || *t < 100.0 || *t >= 235900.0)
        return std::nullopt;
    const int whole = static_cast<int>(std::floor(*t));
    const int hour = whole / 10000;
    const int minute = (whole - 10000 * hour) / 100;
    const int second = whole % 100;
    if (minute > 59 || second > 59)
        return std::nullopt;
    const int ms = static_cast<int>(std::lround((*t - whole) * 1000.0));
    return ((hour * 60 + minute) * 60 + second) * 1000 + std::min(ms, 999);
}

int fullYear(int year) {
    return platform::calendar::fullYear(year);
}

std::optional<QDate> dateOf(int day, int month, int year) {
    if (day <= 0 || month <= 0 || year < 0)
        return std::nullopt;
    const QDate date(fullYear(year), month, day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

void takePosition(NmeaValues& v, const std::vector<std::string_view>& f, std::size_t at) {
    v.latitudeDeg = angle(field(f, at), field(f, at + 1), 'N', 'S', 90.0);
    // West positive: an eastern longitude is negative.
    v.westLongitudeDeg = angle(field(f, at + 2), field(f, at + 3), 'W', 'E', 180.0);
}

} // namespace

namespace {

// The fields of each sentence read, up to the last one it uses (the status of
// GLL, the magnetic variation's side of RMC, the local zone minutes of ZDA).
std::size_t fieldsDefined(std::string_view type) {
    if (type == "GGA")
        return 14;
    if (type == "GLL")
        return 6;
    if (type == "RMC")
        return 11;
    if (type == "ZDA")
        return 6;
    return 0;
}

} // namespace

std::uint8_t nmeaChecksum(std::string_view body) {
    std::uint8_t sum = 0;
    for (char c : body)
        sum ^= static_cast<std::uint8_t>(c);
    return sum;
}

std::optional<NmeaValues> parseNmeaSentence(std::string_view text) {
    if (text.size() < kFieldsStart || text[0] != '$')
        return std::nullopt;
    // The checksum is optional in NMEA 0183 and some receivers leave it out;
    // when it is there it must match. A sentence without one must at least
    // reach the last field its type defines, so that one cut short by a lost
    // line end is not read with a truncated field.
    std::size_t star = text.rfind('*');
    const bool checked = star != std::string_view::npos;
    if (checked) {
        if (star < kFieldsStart - 1 || text.size() != star + 3)
            return std::nullopt;
        const std::string hex(text.substr(star + 1, 2));
        char* end = nullptr;
        const long given = std::strtol(hex.c_str(), &end, 16);
        if (end != hex.c_str() + 2 || !std::isxdigit(static_cast<unsigned char>(hex[0])))
            return std::nullopt;
        if (given != nmeaChecksum(text.substr(1, star - 1)))
            return std::nullopt;
    } else {
        star = text.size();
    }
    if (text[6] != ',')
        return std::nullopt;

    const std::string_view type = text.substr(3, 3);
    const auto f = splitFields(text.substr(kFieldsStart, star - kFieldsStart));
    if (!checked && f.size() < fieldsDefined(type))
        return std::nullopt;
    NmeaValues v;
    if (type == "GGA") {
        // time, latitude, N/S, longitude, E/W, fix quality
        v.timeOfDayMs = timeOfDay(field(f, 0));
        if (field(f, 5) != "0")
            takePosition(v, f, 1);
    } else if (type == "GLL") {
        // latitude, N/S, longitude, E/W, time, status
        if (field(f, 5) == "V")
            return v;
        takePosition(v, f, 0);
        v.timeOfDayMs = timeOfDay(field(f, 4));
    } else if (type == "RMC") {
        // time, status, latitude, N/S, longitude, E/W, speed, course, date ddmmyy
        if (field(f, 1) != "A")
            return v;
        v.timeOfDayMs = timeOfDay(field(f, 0));
        takePosition(v, f, 2);
        if (const auto d = integer(field(f, 8)))
            v.date = dateOf(*d / 10000, (*d % 10000) / 100, *d % 100);
    } else if (type == "ZDA") {
        // time, day, month, year
        v.timeOfDayMs = timeOfDay(field(f, 0));
        const auto day = integer(field(f, 1));
        const auto month = integer(field(f, 2));
        const auto year = integer(field(f, 3));
        if (day && month && year)
            v.date = dateOf(*day, *month, *year);
    } else {
        return std::nullopt;
    }
    return v;
}

std::optional<QDateTime> NmeaCollector::feed(std::uint8_t byte) {
    if (byte == '$') {
        m_text.assign(1, '$');
        m_inSentence = true;
        m_sawDollar = true;
        return std::nullopt;
    }
    if (!m_inSentence)
        return std::nullopt;
    if (byte == '\r') {
        m_inSentence = false;
        ++m_sentences;
        if (const auto values = parseNmeaSentence(m_text))
            return take(*values);
        return std::nullopt;
    }
    if (byte > 31 && byte < 127) {
        if (m_text.size() >= kMaxSentence)
            m_inSentence = false;
        else
            m_text.push_back(static_cast<char>(byte));
    }
    return std::nullopt;
}

std::optional<QDateTime> NmeaCollector::take(const NmeaValues& values) {
    if (values.latitudeDeg)
        m_latitude = values.latitudeDeg;
    if (values.westLongitudeDeg)
        m_longitude = values.westLongitudeDeg;
    if (m_timeTaken || !values.timeOfDayMs || !values.date || !havePosition())
        return std::nullopt;
    m_timeTaken = true;
    const QDateTime received(*values.date, QTime::fromMSecsSinceStartOfDay(*values.timeOfDayMs),
                             Qt::UTC);
    const GpsTimeCheck check = checkGpsTime(received, m_builtOn);
    if (!check.time) {
        m_refused = received;
        return std::nullopt;
    }
    return check.time->addSecs(1);
}

} // namespace gps
