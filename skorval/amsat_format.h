#pragma once
// The AMSAT multi-line element layout: one "Keyword: value" line per element, each
// set introduced by a line beginning "Satellite".

#include "include/skorval.h"
#include "working_set.h"

#include <span>
#include <string>
#include <string_view>

namespace skorval {

// Reads every set of the text and hands each to store; returns the number of
// slot updates store reported.
int parseAmsat(std::string_view text, const StoreWorkingSet& store);

// The in-use slots among the given ones (the Sun excluded by the caller), in
// order, twelve lines and an empty line each.
std::string writeAmsat(std::span<const SatElements> satellites);

} // namespace skorval
