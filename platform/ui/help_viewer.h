#pragma once
// The programs' help: the HTML pages of the station directory's help folder,
// shown in a window of the program, so that F1 works on a machine without a
// web browser. Links to other sites open in the desktop's browser when there is
// one.

class QString;
class QWidget;

namespace platform {

// Shows the page (a path in the help folder) in the program's help window,
// making the window when there is none yet and raising it when there is.
void showHelp(QWidget* parent, const QString& pagePath, const QString& windowTitle);

} // namespace platform
