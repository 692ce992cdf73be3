#pragma once
// Checks made before the toolkit starts. Qt aborts with a core dump when its platform cannot
// start (no X server, no compositor, an unknown platform name) and runs invisibly for ever on
// a platform without windows (offscreen); the viewer says instead what is wrong and what to do.
#include <string>

namespace kelvane {

// What keeps the viewer from showing its window on the platform Qt would pick (from
// -platform, QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY), as one line naming the remedy;
// empty when nothing does.
std::string displayProblem(int argc, char** argv);

// Until the application has started, a fatal message of the toolkit ends the program with one
// line and exit status 2 instead of an abort. Call before constructing the QApplication;
// startupDone() restores the usual handling.
void guardStartup();
void startupDone();

// Closes the connection displayProblem() keeps open so that the display stays up until the
// toolkit has connected; startupDone() does it too.
void releaseDisplayProbe();

// Runs the leak check of a sanitizer build now, while the GL driver is still loaded: at exit
// it is unloaded before the check, and its allocations would show as leaks. Nothing otherwise.
void checkLeaksNow();

} // namespace kelvane
