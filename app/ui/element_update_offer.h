#pragma once
// The offer of fresh element sets when the database is stale: made at a
// station's first start and whenever the program is started to offer it
// (--offer-element-update, as scripts/run does).

namespace platform {
class MdiFrame;
}

namespace app {

// Asks, when the newest element set of TRACK.SAT is older than
// kStaleElementDays, whether to fetch fresh sets; Yes runs Update > Auto (via
// Internet) > NASA (2 Line). Nothing is asked about a fresh or empty database.
// Returns whether the question was asked.
bool offerElementUpdate(platform::MdiFrame& frame);

} // namespace app
