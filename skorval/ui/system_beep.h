#pragma once
// The audible signal of a rise or set. Hosts and tests may put their own in;
// the default rings the desktop's bell when the process has a QApplication.

#include <functional>

namespace skorval {

using BeepFunction = std::function<void()>;

// An empty function restores the default.
void setBeepFunction(BeepFunction beep);
void beep();

} // namespace skorval
