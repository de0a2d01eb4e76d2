#pragma once
// Where the main window opens.

#include <QRect>

namespace app {

struct HalvexSettings;

struct MainWindowPlacement {
    QRect frame;
    bool maximise = false;
};

// The stored placement is used when the stored show state is normal (1) and the
// stored top edge is 0 or more; otherwise the window sits 10 pixels inside the
// screen on every side (and is maximised afterwards when the state says so).
MainWindowPlacement mainWindowPlacement(const HalvexSettings& settings, const QRect& screen);

} // namespace app
