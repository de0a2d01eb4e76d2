#include "user_interface.h"

#include <atomic>

namespace skorval {

namespace {

UserInterface& defaultInterface() {
    static UserInterface ui;
    return ui;
}

std::atomic<UserInterface*> g_interface{nullptr};

bool within(double v, double lo, double hi) {
    return v >= lo && v <= hi; // false for NaN
}

} // namespace

UserInterface& userInterface() {
    UserInterface* ui = g_interface.load(std::memory_order_acquire);
    return ui != nullptr ? *ui : defaultInterface();
}

void setUserInterface(UserInterface* ui) {
    g_interface.store(ui, std::memory_order_release);
}

bool elementsFormInRange(const ElementsForm& f) {
    return f.name.size() <= 8 && f.catalogueNumber <= 65535 && within(f.epoch, 0, 99367) &&
           within(f.inclinationDeg, 0, 180) && within(f.ascendingNodeDeg, 0, 360) &&
           within(f.eccentricity, 0, 1) && within(f.argPerigeeDeg, 0, 360) &&
           within(f.meanAnomalyDeg, 0, 360) && within(f.meanMotionRevPerDay, 0, 20) &&
           within(f.decayRevPerDay2, -0.1, 0.1);
}

} // namespace skorval
