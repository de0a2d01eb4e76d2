#include "user_interface.h"

#include <atomic>

namespace skorval {

namespace {

UserInterface& defaultInterface() {
    static UserInterface ui;
    return ui;
}

std::atomic<UserInterface*> g_interface{nullptr};

} // namespace

UserInterface& userInterface() {
    UserInterface* ui = g_interface.load(std::memory_order_acquire);
    return ui != nullptr ? *ui : defaultInterface();
}

void setUserInterface(UserInterface* ui) {
    g_interface.store(ui, std::memory_order_release);
}

} // namespace skorval
