#pragma once
// Ctrl+C typed at a console reaches every process on it, the agent as well
// as the launcher, each on a thread the system starts for the event. When
// the agent ends from it (or a console read ends on it) before the
// launcher's own handler has run, the road would go on and judge an agent,
// or an input, that the user stopped. Where that can happen, the launcher
// gives its handler a moment to end the process with status 2 first.

#include "windows/windows_api.hpp"

namespace launcher::win {

// Long enough for the system to start the handler's thread, even on a slow
// emulated machine; spent only where an interrupt can be in flight.
inline constexpr DWORD interruptGraceMs = 100;

// The status Windows gives a console program that Ctrl+C or Ctrl+Break
// ended (STATUS_CONTROL_C_EXIT).
inline constexpr DWORD endedByConsoleInterrupt = STATUS_CONTROL_C_EXIT;

// Pauses for the grace when the process is attached to a console (it has a
// console code page); returns at once otherwise. Called after a console
// read that ended with nothing or an error, and after an agent that ended
// with endedByConsoleInterrupt: any other end is judged at once.
void allowPendingInterrupt();

} // namespace launcher::win
