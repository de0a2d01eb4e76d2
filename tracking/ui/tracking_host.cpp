/*
 * Keeps the installed host in a plain pointer; while it is null, a static in-memory host answers.
 */
#include "tracking_host.h"

namespace tracking {

namespace {
TrackingHost* g_host = nullptr;
} // namespace

TrackingHost& trackingHost() {
    static MemoryTrackingHost fallback;
    return g_host ? *g_host : fallback;
}

void setTrackingHost(TrackingHost* host) {
    g_host = host;
}

} // namespace tracking
