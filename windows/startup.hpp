#pragma once
// What runs before main: the error mode, the console-event handler, then
// init, which prepares the standard streams and the logger on stderr.

#include "windows/windows_api.hpp"

namespace launcher::win {

void startUp();

// The package start-up: prepares what main uses.
void init();

// Ctrl+C and Ctrl+Break end the process at once with status 2, with no log
// line and without waiting for the agent; other events go to the system.
BOOL WINAPI consoleEvent(DWORD event);

} // namespace launcher::win
