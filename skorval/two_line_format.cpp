/*
 * Reads and writes two-line element text. parseTwoLine walks the text with LineReader three lines
 * at a time and checks each element line's digit sum. readLine1 and readLine2 then copy into a
 * fresh WorkingSet only the fields that parse and fall in range, and the set goes to the store
 * callback when both line numbers and the catalogue numbers agree. writeTwoLine goes the other
 * way: fit clamps each value so the fixed-width printf formats stay inside 68 columns, and
 * finishLine pads the line and appends the check digit. Both directions share the Alpha-5
 * catalogue conversion.
 */
#include "two_line_format.h"

#include "element_record.h"
#include "text_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace skorval {

namespace {

// One-based column of the check digit; the line body is the 68 characters before it.
constexpr std::size_t kCheckColumn = 69;

// Splits text into lines without their "\r\n" or "\n" endings.
class LineReader {
public:
    explicit LineReader(std::string_view text) : m_text(text) {}
    // Returns false once the text is used up. A last line without '\n' is still returned, and text
    // ending in '\n' yields no empty extra line because m_pos then equals the size.
    bool next(std::string_view& line) {
        if (m_pos >= m_text.size())
            return false;
        std::size_t end = m_text.find('\n', m_pos);
        if (end == std::string_view::npos)
            end = m_text.size();
        line = m_text.substr(m_pos, end - m_pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Steps past the newline; at the end of the text it lands one past the size, which the
        // test above treats as done.
        m_pos = end + 1;
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// Both fields stay 0 when their columns fail to read, and a zero line number makes parseTwoLine
// skip the group.
struct LineHeader {
    int lineNumber = 0;
    std::uint32_t catalogueNumber = 0;
};

// Column 1 holds the line number and columns 3 to 7 the catalogue number.
LineHeader readHeader(std::string_view line) {
    LineHeader h;
    if (const auto n = scanInt(columns(line, 1, 1)))
        h.lineNumber = *n;
    if (const auto c = readCatalogueField(columns(line, 3, 7)))
        h.catalogueNumber = *c;
    return h;
}

// The 24 Alpha-5 letters, so index 0 (A) stands for 10 and index 23 (Z) for 33.
constexpr std::string_view kAlphaLetters = "ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr std::uint32_t kFirstAlphaNumber = 100000;
constexpr std::uint32_t kLastAlphaNumber = 339999;

LineHeader readLine1(std::string_view line, WorkingSet& set) {
    const LineHeader h = readHeader(line);
    // The two-digit year and the day of year combine as yyddd.dddddddd: year 5, day 123.5 gives
    // 5123.5. If either part is missing or out of range, set.epoch keeps its previous value.
    const int year = scanInt(columns(line, 19, 20)).value_or(0);
    const auto day = scanReal(columns(line, 21, 32));
    if (day && *day >= 1.0 && *day < 367.0 && year >= 0 && year < 100)
        set.epoch = year * 1000.0 + *day;
    // The first derivative of the mean motion stands in for the decay rate; a
    // negative one (the orbit rising) is not used.
    if (const auto decay = scanReal(columns(line, 34, 43)); decay && *decay >= 0.0)
        set.decayRevPerDay2 = *decay;
    // An element set number of 0, or one that fails to read, leaves the set's default.
    if (const auto elementSet = scanUnsigned(columns(line, 65, 68)); elementSet && *elementSet)
        set.elementSet = *elementSet;
    return h;
}

// Copies value only when it parsed and lies in [0, below); otherwise the field keeps what
// WorkingSet started with.
void keepIf(double& field, std::optional<double> value, double below) {
    if (value && *value >= 0.0 && *value < below)
        field = *value;
}

LineHeader readLine2(std::string_view line, WorkingSet& set) {
    const LineHeader h = readHeader(line);
    keepIf(set.inclinationDeg, scanReal(columns(line, 9, 16)), 180.0);
    keepIf(set.ascendingNodeDeg, scanReal(columns(line, 18, 25)), 360.0);
    // The eccentricity columns hold only the digits after an implied decimal point, so "0012345"
    // is read as 0.0012345.
    const std::string_view eccDigits = columns(line, 27, 33);
    if (!eccDigits.empty())
        keepIf(set.eccentricity, scanReal("0." + std::string(eccDigits)), 1.0);
    keepIf(set.argPerigeeDeg, scanReal(columns(line, 35, 42)), 360.0);
    keepIf(set.meanAnomalyDeg, scanReal(columns(line, 44, 51)), 360.0);
    if (const auto motion = scanReal(columns(line, 53, 63)); motion && *motion >= 0.0)
        set.meanMotionRevPerDay = *motion;
    return h;
}

// Digits add their value and '-' adds 1; '+' adds 2 only with withPlus, and letters, spaces and
// '.' add nothing. Example: "1 -2+" sums 6 with plus and 4 without.
int digitSum(std::string_view text, bool withPlus) {
    int sum = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9')
            sum += c - '0';
        else if (c == '-')
            sum += 1;
        else if (c == '+' && withPlus)
            sum += 2;
    }
    return sum;
}

// Values are held inside what their fixed-width fields can show, so that a line
// never runs past column 68 whatever a record holds.
double fit(double v, double lo, double hi) {
    // NaN and infinities become lo, because clamp cannot order them.
    if (!std::isfinite(v))
        return lo;
    return std::clamp(v, lo, hi);
}

std::string decayField(double decay) {
    char field[32];
    // The bounds keep one integer digit, so positives print in ten characters ("0.00001234") and
    // negatives in eleven.
    std::snprintf(field, sizeof(field), "%10.8lf", fit(decay, -0.99999999, 9.99999999));
    std::string text(field);
    // A negative rate keeps the usual two-line form "-.00001234", ten characters.
    if (text.size() == 11 && text.compare(0, 2, "-0") == 0)
        text.erase(1, 1);
    return text;
}

// Truncates or space-pads the printed text to 68 characters, then appends the check digit with '+'
// counted as 2, so the line is exactly 69 long.
std::string finishLine(char* buffer) {
    std::string line(buffer);
    line.resize(kCheckColumn - 1, ' ');
    line.push_back(twoLineCheckDigit(line));
    return line;
}

} // namespace

// Leading spaces are skipped. A field that does not start with an Alpha-5 letter goes to
// scanUnsigned as a plain number. A letter needs exactly four digits after it: "B1234" gives (10 +
// 1) * 10000 + 1234 = 111234.
std::optional<std::uint32_t> readCatalogueField(std::string_view field) {
    while (!field.empty() && field.front() == ' ')
        field.remove_prefix(1);
    if (field.empty())
        return std::nullopt;
    const std::size_t letter = kAlphaLetters.find(field.front());
    if (letter == std::string_view::npos)
        return scanUnsigned(field);
    const std::string_view digits = field.substr(1);
    if (digits.size() != 4 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return static_cast<std::uint32_t>(10 + letter) * 10000 + *scanUnsigned(digits);
}

std::optional<std::string> catalogueField(std::uint32_t number) {
    char field[8];
    if (number < kFirstAlphaNumber) {
        std::snprintf(field, sizeof(field), "%5u", number);
        return std::string(field);
    }
    if (number > kLastAlphaNumber)
        return std::nullopt;
    // number / 10000 - 10 picks the letter: 111234 gives index 1, "B", followed by "1234".
    std::snprintf(field, sizeof(field), "%c%04u", kAlphaLetters[number / 10000 - 10],
                  number % 10000);
    return std::string(field);
}

char twoLineCheckDigit(std::string_view line) {
    return static_cast<char>('0' + digitSum(line, true) % 10);
}

// Either digit-sum rule passes, '+' counted as 2 or as nothing. A line shorter than 69 characters,
// or one without a digit in column 69, fails.
bool twoLineCheckDigitOk(std::string_view line) {
    if (line.size() < kCheckColumn)
        return false;
    const char check = line[kCheckColumn - 1];
    if (check < '0' || check > '9')
        return false;
    const std::string_view body = line.substr(0, kCheckColumn - 1);
    const int digit = check - '0';
    return digit == digitSum(body, false) % 10 || digit == digitSum(body, true) % 10;
}

// Grouping is positional: each pass takes a name line and up to two element lines, and no line is
// searched for. A line that fails its check is reported and not read, so its header stays zero and
// the group is dropped.
int parseTwoLine(std::string_view text, const StoreWorkingSet& store, ProgressSink& progress) {
    LineReader reader(text);
    int updates = 0;
    std::string_view name;
    while (reader.next(name)) {
        WorkingSet set;
        LineHeader first, second;
        std::string_view line;
        if (reader.next(line)) {
            if (twoLineCheckDigitOk(line))
                first = readLine1(line, set);
            else
                progress.addLine(" Checksum Error : Line 1\n");
        }
        if (reader.next(line)) {
            if (twoLineCheckDigitOk(line))
                second = readLine2(line, set);
            else
                progress.addLine(" Checksum Error : Line 2\n");
        }
        // Adds store's return value, not one per group, to the update count.
        if (first.lineNumber == 1 && second.lineNumber == 2 &&
            first.catalogueNumber == second.catalogueNumber) {
            set.catalogueNumber = first.catalogueNumber;
            updates += store(set);
        }
    }
    return updates;
}

std::string writeTwoLine(std::span<const SatElements> satellites) {
    std::string out;
    char buffer[256];
    for (const SatElements& e : satellites) {
        // A slot is skipped when it is not in use or its number is above 339999 and so has no
        // five-column form.
        const auto catalogue = catalogueField(catalogueNumber(e));
        if (!isInUse(e) || !catalogue)
            continue;
        out += recordName(e);
        out += '\n';

        // Fits %014.8lf in 14 columns: five integer digits, the point and eight decimals.
        const double epoch = fit(combinedEpoch(e), 0.0, 99999.99999999);
        // Puts the catalogue number in columns 3 to 7, "U" in 8, the epoch in 19 to 32, the decay
        // in 34 to 43 and the element set right-aligned to end at 68, the columns readLine1 reads.
        std::snprintf(buffer, sizeof(buffer), "1 %sU          %014.8lf %s                    %5u",
                      catalogue->c_str(), epoch, decayField(e.decayRevPerDay2).c_str(),
                      e.elementSet);
        out += finishLine(buffer);
        out += '\n';

        // Printed as "0.xxxxxxx"; eccentricity + 2 skips the "0." so that only the seven
        // implied-decimal digits fill columns 27 to 33.
        char eccentricity[32];
        std::snprintf(eccentricity, sizeof(eccentricity), "%9.7lf",
                      fit(e.eccentricity, 0.0, 0.9999999));
        // Angles are clamped below 1000 so each fits its eight columns; mean motion fills 53 to
        // 63, and columns 64 to 68 get 1 for every satellite.
        std::snprintf(buffer, sizeof(buffer), "2 %s %8.4lf %8.4lf %s %8.4lf %8.4lf %11.8lf%5u",
                      catalogue->c_str(), fit(e.inclinationDeg, 0.0, 999.9999),
                      fit(e.ascendingNodeDeg, 0.0, 999.9999), eccentricity + 2,
                      fit(e.argPerigeeDeg, 0.0, 999.9999), fit(e.meanAnomalyDeg, 0.0, 999.9999),
                      fit(e.meanMotionRevPerDay, 0.0, 99.99999999), 1u);
        out += finishLine(buffer);
        out += '\n';
    }
    return out;
}

} // namespace skorval
