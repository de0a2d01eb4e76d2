#pragma once
// URLLIST.TXT: the places element files can be fetched from, one per line, each
// the address of a directory to which a file name is appended ("elements",
// "twoline" or "track.sat"), or the whole address of a feed, with a query,
// taken as it stands.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace skorval {

constexpr std::size_t kMaxUrlListEntries = 20;
// A line of the list is read up to this many characters (line end included).
constexpr std::size_t kUrlListLineLimit = 78;

// The locations of a list's text: lines of 4 characters or more without their
// line end (blank and stray short lines are skipped), at most 20.
std::vector<std::string> parseUrlList(std::string_view text);

// URLLIST.TXT in the station directory; empty when it is missing.
std::vector<std::string> readUrlList();

} // namespace skorval
