#pragma once
// The NASA two-line element layout: a name line, then lines "1" and "2" with fixed
// columns and a check digit in column 69.

#include "include/skorval.h"
#include "progress_sink.h"
#include "working_set.h"

#include <cstdint>
#include <optional>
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

// The five columns of a catalogue number. Numbers above 99999 take the Alpha-5
// form: a letter for the ten-thousands from 10 (A) to 33 (Z), I and O left out
// for their likeness to 1 and 0, then four digits; "A0000" is 100000 and
// "Z9999" 339999, the largest the columns can carry.
std::optional<std::uint32_t> readCatalogueField(std::string_view field);
std::optional<std::string> catalogueField(std::uint32_t number);

// The in-use slots among the given ones, three lines each, every element line
// exactly 69 characters. A satellite whose number has no five-column form
// (above 339999) is left out.
std::string writeTwoLine(std::span<const SatElements> satellites);

} // namespace skorval
