/*
 * Holds the process-wide port table, the remembered interface types and the GPS port, each as a
 * function-local static. It also holds the lending rules by which the GPS reader suspends a
 * waiting reception and later restores it. The table functions take no lock themselves; callers
 * hold criticalSection. suspendIfIdle swaps a waiting holder's state to kPortLentState and returns
 * the old state, and giveBack restores it only while the state is still the lent one.
 */
#include "port_share.h"

#include <algorithm>
#include <vector>

namespace receiver {

namespace {

std::vector<std::shared_ptr<PortShare>>& table() {
    static std::vector<std::shared_ptr<PortShare>> shares;
    return shares;
}

} // namespace

std::mutex& PortShareTable::criticalSection() {
    static std::mutex section;
    return section;
}

std::shared_ptr<PortShare> PortShareTable::find(int portIndex) {
    for (const auto& share : table()) {
        if (share->portIndex == portIndex)
            return share;
    }
    return nullptr;
}

void PortShareTable::add(const std::shared_ptr<PortShare>& share) {
    table().push_back(share);
}

void PortShareTable::remove(const std::shared_ptr<PortShare>& share) {
    auto& t = table();
    // Pointers are compared, so only entries of this very share are erased.
    t.erase(std::remove(t.begin(), t.end(), share), t.end());
}

std::atomic<int>& PortShareTable::rememberedType(LinkRole role) {
    static std::atomic<int> types[2] = {static_cast<int>(InterfaceType::A),
                                        static_cast<int>(InterfaceType::A)};
    // The role indexes the two slots: 0 for geostationary, 1 for polar.
    return types[static_cast<int>(role)];
}

std::atomic<int>& PortShareTable::gpsActivePort() {
    static std::atomic<int> port{-1};
    return port;
}

namespace port_lending {

namespace {

std::atomic<int>* heldState(const PortShare& share, LinkRole role) {
    const int r = static_cast<int>(role);
    return share.held[r] ? share.state[r].load() : nullptr;
}

bool idle(const PortShare& share, LinkRole role, int state) {
    return (share.idleStates[static_cast<int>(role)].load() & stateBit(state)) != 0;
}

} // namespace

int suspendIfIdle(PortShare& share, LinkRole role) {
    std::atomic<int>* state = heldState(share, role);
    if (!state)
        return -1;
    int s = state->load(std::memory_order_acquire);
    // The exchange fails if the reception changed state after the load, so a reception that has
    // just left waiting is not suspended.
    if (idle(share, role, s) &&
        state->compare_exchange_strong(s, kPortLentState, std::memory_order_acq_rel))
        return s;
    return -1;
}

bool idleOrLent(const PortShare& share, LinkRole role) {
    if (!share.held[static_cast<int>(role)])
        return true;
    const std::atomic<int>* state = share.state[static_cast<int>(role)].load();
    // A holder that has not yet published its state counts as busy.
    if (!state)
        return false;
    const int s = state->load(std::memory_order_acquire);
    // Lent already means the other reception is the one reading; it decides.
    return s == kPortLentState || idle(share, role, s);
}

void giveBack(PortShare& share, LinkRole role, int remembered) {
    std::atomic<int>* state = heldState(share, role);
    if (!state || remembered < 0)
        return;
    // The reception may have moved on meanwhile (a stop); only the suspension
    // made here is undone.
    int expected = kPortLentState;
    state->compare_exchange_strong(expected, remembered, std::memory_order_acq_rel);
}

} // namespace port_lending

} // namespace receiver
