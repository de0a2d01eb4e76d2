#pragma once
// The table of serial ports that reception workers hold open. The receiver
// interface has a single port; when geostationary and polar reception are set to
// the same port, the worker that starts first opens it and the other borrows the
// open port, its interface type and a view of the owner's state. Deciding between
// opening and borrowing happens under the link critical section.

#include "input_select.h"

#include "platform/serial_port.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace receiver {

enum class LinkRole { Geostationary = 0, Polar = 1 };

constexpr LinkRole otherRole(LinkRole role) {
    return role == LinkRole::Geostationary ? LinkRole::Polar : LinkRole::Geostationary;
}

// One open port. Fields other than the atomics change only under the critical
// section.
struct PortShare {
    int portIndex = 0;
    std::shared_ptr<platform::SerialPort> port;
    // Which roles hold the port now; the port is closed when the last one leaves.
    bool held[2] = {false, false};
    LinkRole owner = LinkRole::Geostationary;
    std::atomic<int> interfaceType{static_cast<int>(InterfaceType::A)};
    std::atomic<bool> ownerStartupDone{false};
    // Each holder's published reception state (GeoState, PolarState), so that a
    // borrower can suspend the owner or see that it is idle.
    std::atomic<std::atomic<int>*> state[2] = {nullptr, nullptr};
    // Each holder's states as bits (1 << state): in idleStates it only waits and
    // drains the port, so a GPS update may suspend it; in yieldStates it waits
    // between scheduled pictures and lets the other reception read.
    std::atomic<unsigned> idleStates[2] = {0u, 0u};
    std::atomic<unsigned> yieldStates[2] = {0u, 0u};
    // The GPS reader is reading through this port; a reception that ends
    // meanwhile leaves the port open and the GPS reader closes it.
    bool gpsHolds = false;
};

// The state a holder is in while the port is lent to another reader; the
// geostationary and polar states give it the same number.
constexpr int kPortLentState = 8;

constexpr unsigned stateBit(int state) {
    return state >= 0 && state < 32 ? 1u << state : 0u;
}

// The lending rules over a share's published states, for the GPS reader and the
// receptions; callers hold the critical section.
namespace port_lending {
// Suspends the role's reception if it only waits; returns the state it had, or
// -1 when it was not suspended here (absent, busy or lent already).
int suspendIfIdle(PortShare& share, LinkRole role);
// Whether the role holds no reception, or one that waits or is lent already.
bool idleOrLent(const PortShare& share, LinkRole role);
// Undoes suspendIfIdle: a reception still suspended goes back to its state.
void giveBack(PortShare& share, LinkRole role, int remembered);
} // namespace port_lending

class PortShareTable {
public:
    // The link critical section.
    static std::mutex& criticalSection();
    // Callers hold the critical section.
    static std::shared_ptr<PortShare> find(int portIndex);
    static void add(const std::shared_ptr<PortShare>& share);
    static void remove(const std::shared_ptr<PortShare>& share);

    // The interface type each worker found last; it survives from one reception
    // to the next.
    static std::atomic<int>& rememberedType(LinkRole role);

    // The port index the GPS reader is updating on, or -1. Written under the
    // critical section, so a reception deciding to open or borrow sees it.
    static std::atomic<int>& gpsActivePort();
};

} // namespace receiver
