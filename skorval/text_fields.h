#pragma once
// Number reading for the element text formats. Each reader skips leading white
// space and reads one plain decimal number; unlike the C library's scanners they
// take no "inf", "nan" or hexadecimal forms, and a whole number with a minus sign
// is not read, so hostile text never yields an infinite or wrapped value.

#include <cstdint>
#include <optional>
#include <string_view>

namespace skorval {

std::optional<double> scanReal(std::string_view text);
std::optional<std::uint32_t> scanUnsigned(std::string_view text); // saturates at 2^32 - 1
std::optional<std::int32_t> scanInt(std::string_view text);

// Columns first..last (1-based, inclusive) of a line, cut short at its end.
std::string_view columns(std::string_view line, std::size_t first, std::size_t last);

// Case-blind comparison of ASCII text.
bool equalsIgnoreCase(std::string_view a, std::string_view b);

} // namespace skorval
