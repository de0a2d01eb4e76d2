/*
 * Reads decimal numbers and fixed column spans out of element text without the C library's wider
 * number syntax. Each scanner skips leading white space with skipSpace, checks the characters
 * itself and stops at the first one that is not part of the number, so trailing text is ignored.
 * Only scanReal hands its checked span to strtod. Failure is an empty optional.
 */
#include "text_fields.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace skorval {

namespace {

// Matches the C locale's white-space set without std::isspace, so the result depends neither on
// the locale nor on whether char is signed.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t skipSpace(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    return i;
}

} // namespace

// Takes an optional sign, then digits with an optional fraction, and needs at least one digit in
// all, so ".5" and "5." read but "." and "-" fail.
std::optional<double> scanReal(std::string_view text) {
    std::size_t i = skipSpace(text);
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    // An exponent is taken only when a digit follows the e and its optional sign; "1.5e+" reads as
    // 1.5.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    // strtod sees only the checked span, so it cannot read past it; a span too large for double,
    // such as 1e999, comes back infinite and is refused.
    const std::string number(text.substr(start, i - start));
    const double value = std::strtod(number.c_str(), nullptr);
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::uint32_t> scanUnsigned(std::string_view text) {
    std::size_t i = skipSpace(text);
    if (i < text.size() && text[i] == '+')
        ++i;
    if (i >= text.size() || !isDigit(text[i]))
        return std::nullopt;
    std::uint64_t value = 0;
    while (i < text.size() && isDigit(text[i])) {
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
        // value is held at 2^32 − 1 before the next digit multiplies it, so the 64-bit accumulator
        // cannot overflow however many digits follow.
        if (value > std::numeric_limits<std::uint32_t>::max())
            value = std::numeric_limits<std::uint32_t>::max();
        ++i;
    }
    return static_cast<std::uint32_t>(value);
}

std::optional<std::int32_t> scanInt(std::string_view text) {
    std::size_t i = skipSpace(text);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i >= text.size() || !isDigit(text[i]))
        return std::nullopt;
    std::int64_t value = 0;
    while (i < text.size() && isDigit(text[i])) {
        // Saturates at 2^31 − 1 the same way; a minus sign then negates the held value, so
        // "-99999999999" gives −2147483647.
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'),
                                       std::numeric_limits<std::int32_t>::max());
        ++i;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::string_view columns(std::string_view line, std::size_t first, std::size_t last) {
    // Columns are 1-based, so a first of 0 is refused; for "ABCDE", columns(line, 3, 9) gives
    // "CDE" and columns(line, 6, 9) gives an empty view.
    if (first == 0 || first > line.size() || last < first)
        return {};
    return line.substr(first - 1, std::min(last, line.size()) - first + 1);
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The cast keeps bytes above 127 from reaching tolower as negative values, which it does
        // not accept.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace skorval
