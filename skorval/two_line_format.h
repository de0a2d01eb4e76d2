#pragma once
// The NASA two-line element layout: a name line, then lines "1" and "2" with fixed
// columns and a check digit in column 69.

#include "include/skorval.h"
#include "progress_sink.h"
#include "working_set.h"

#include <span>
#include <string>
#include <string_view>

namespace skorval {

// Reads the text in groups of three lines and hands each sound group to store;
// check-digit failures go to progress. Returns the number of slot updates.
int parseTwoLine(std::string_view text, const StoreWorkingSet& store, ProgressSink& progress);

// Whether columns 1..68 of the line agree with the check digit in column 69.
bool twoLineCheckDigitOk(std::string_view line);

// The check digit over a line's characters: digits count their value, "-" one,
// "+" two.
char twoLineCheckDigit(std::string_view line);

// The in-use slots among the given ones, three lines each, every element line
// exactly 69 characters.
std::string writeTwoLine(std::span<const SatElements> satellites);

} // namespace skorval
