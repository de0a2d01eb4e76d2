/*
 * Keeps one process-wide interface pointer, which setUserInterface stores with release ordering
 * and installedUserInterface reads with acquire ordering; while it is null, userInterface falls
 * back to a function-local static default.
 */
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

UserInterface* installedUserInterface() {
    return g_interface.load(std::memory_order_acquire);
}

UserInterface& userInterface() {
    UserInterface* ui = installedUserInterface();
    return ui != nullptr ? *ui : defaultInterface();
}

void setUserInterface(UserInterface* ui) {
    g_interface.store(ui, std::memory_order_release);
}

} // namespace skorval
