#pragma once
// The Orbit Mean-Elements Message: the element sets of today's public feeds,
// which carry catalogue numbers past the five columns of the two-line layout.
// The same keywords come in three forms: XML (an <omm> per set, the values in
// elements named after the keywords), JSON (an array of objects keyed by them)
// and CSV (a header line of keywords, then one line per set).
//
// Every set must name NORAD_CAT_ID, EPOCH, MEAN_MOTION, ECCENTRICITY,
// INCLINATION, RA_OF_ASC_NODE, ARG_OF_PERICENTER and MEAN_ANOMALY; a set that
// lacks one, or holds a value that does not read, is refused with a line
// naming the field. ELEMENT_SET_NO and MEAN_MOTION_DOT are taken when present.

#include "progress_sink.h"
#include "working_set.h"

#include <optional>
#include <string_view>

namespace skorval {

enum class OmmForm { Xml, Json, Csv };

// The form a text is in when it is an OMM text at all, judged by its start.
std::optional<OmmForm> detectOmm(std::string_view text);

// Reads every set of the text and hands each complete one to store; refusals
// go to progress. Returns the number of slot updates.
int parseOmm(std::string_view text, const StoreWorkingSet& store, ProgressSink& progress);

} // namespace skorval
