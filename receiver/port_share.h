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
    // The GPS reader is reading through this port; a reception that ends
    // meanwhile leaves the port open and the GPS reader closes it.
    bool gpsHolds = false;
};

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
