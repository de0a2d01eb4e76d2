#pragma once
// How the programs' windows look on any desktop: disabled text that stays
// readable on the grey dialog face, dialogs wide enough to show their whole
// title, and the program's own icon on every window.

#include <QColor>
#include <QIcon>

class QApplication;
class QFont;
class QString;

namespace platform {

// Call once after the QApplication exists; the icon goes on every window that
// has none of its own.
void installWindowLook(QApplication& app, const QIcon& programIcon);

// The suite's icon, drawn at every size asked for so that it stays sharp at
// any screen scale: the Earth's disc with a polar orbit and its satellite.
// The accent tells the programs apart (the orbit's colour).
QIcon programIcon(const QColor& accent);

// The width a window needs for the window manager to show its whole title
// beside the title bar's buttons.
int widthForTitle(const QString& title, const QFont& titleFont);

} // namespace platform
