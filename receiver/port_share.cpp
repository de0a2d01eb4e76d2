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
    t.erase(std::remove(t.begin(), t.end(), share), t.end());
}

std::atomic<int>& PortShareTable::rememberedType(LinkRole role) {
    static std::atomic<int> types[2] = {static_cast<int>(InterfaceType::A),
                                        static_cast<int>(InterfaceType::A)};
    return types[static_cast<int>(role)];
}

std::atomic<int>& PortShareTable::gpsActivePort() {
    static std::atomic<int> port{-1};
    return port;
}

} // namespace receiver
