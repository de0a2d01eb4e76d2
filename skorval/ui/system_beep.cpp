/*
 * Keeps one process-wide, replaceable beep function and falls back to the desktop bell when none
 * is set.
 */
#include "system_beep.h"

#include <QApplication>

namespace skorval {

namespace {

BeepFunction& beepFunction() {
    // A function-local static is built on first use, so setting a beep function never depends on
    // static initialisation order.
    static BeepFunction f;
    return f;
}

} // namespace

void setBeepFunction(BeepFunction beep) {
    beepFunction() = std::move(beep);
}

void beep() {
    if (beepFunction()) {
        beepFunction()();
        return;
    }
    // With no QApplication, a QGuiApplication or QCoreApplication included, nothing sounds.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
        QApplication::beep();
}

} // namespace skorval
