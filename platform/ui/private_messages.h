#pragma once
// The programs' private notifications between windows, as Qt event types. The
// numbers keep their historic values above QEvent::User so that they read the
// same in every part of the program.

#include <QEvent>

namespace platform::pmsg {

constexpr QEvent::Type privateEvent(int number) {
    return static_cast<QEvent::Type>(QEvent::User + number);
}

// The palette changed: the active view realises its colours again.
inline constexpr QEvent::Type kPaletteChanged = privateEvent(0x2E10);
// A configuration is being saved: every window writes its line pair.
inline constexpr QEvent::Type kSaveConfiguration = privateEvent(0x2E11);
// GPS position (fix flag, error type) and GPS state (active flag).
inline constexpr QEvent::Type kGpsPosition = privateEvent(0x2E18);
inline constexpr QEvent::Type kGpsState = privateEvent(0x2E19);
// Sent to every window below the main window after the program has been idle
// for a while (it shares its number with the GPS state notice).
inline constexpr QEvent::Type kIdle = privateEvent(0x2E19);

} // namespace platform::pmsg
