#pragma once
// What runs before main, as the platform's own start-up code would run it:
// the error mode and the console-event handler, then init.

#include "windows/windows_api.hpp"

namespace launcher::win {

void startUp();

// The package start-up: takes the three standard streams from the system,
// once (windows/standard_streams.hpp). They are all the state that main's
// facilities share: the fatal log writes to the standard-error stream, and
// its lock and the process-start lock are ready from the program's load.
void init();

// Ctrl+C and Ctrl+Break end the process at once with status 2, with no log
// line and without waiting for the agent; other events go to the system.
BOOL WINAPI consoleEvent(DWORD event);

} // namespace launcher::win
