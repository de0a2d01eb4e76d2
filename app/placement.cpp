/*
 * Turns the stored WindowPlacement fields into the frame and maximise flag the main window opens
 * with.
 */
#include "placement.h"

#include "halvex_settings.h"

namespace app {

MainWindowPlacement mainWindowPlacement(const HalvexSettings& s, const QRect& screen) {
    MainWindowPlacement p;
    if (s.windowState == 1 && s.windowTop >= 0) {
        // The stored right and bottom are treated as exclusive edges, so 1 is taken off each: left
        // 0 and right 800 give a width of 800.
        p.frame =
            QRect(QPoint(s.windowLeft, s.windowTop), QPoint(s.windowRight - 1, s.windowBottom - 1));
    } else {
        p.frame = screen.adjusted(10, 10, -10, -10);
    }
    p.maximise = s.windowState == 3;
    return p;
}

} // namespace app
