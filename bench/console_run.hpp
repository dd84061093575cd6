#pragma once
// One measured start of a Windows program from Linux at a console: its
// standard output and error on a new pseudo-terminal, so that Wine gives it
// a real console, and its standard input a file, as in `launcher.exe
// <address.txt` typed at a terminal. The program runs as `wine-run exe
// args…` (tests/console's WineProcess) in a session of its own with the
// terminal as its controlling terminal; what the console draws is read
// while it runs.

#include <string>
#include <vector>

namespace launcher::bench {

struct ConsoleRun {
    std::string exe;                     // the program, a Linux path
    std::vector<std::string> arguments;  // after it
    std::string inputFile;               // its standard input
};

struct ConsoleOutcome {
    bool started = false;
    std::string failure;     // why it could not be started or waited for
    int exitCode = -1;       // -1 when a signal ended it
    int signal = 0;
    double seconds = 0;      // from just before the start to the program's end
    std::string shown;       // the start of what the terminal showed, escape sequences left out
};

// Starts the program and waits for its end; then ends whatever Wine left
// of the session and closes the terminal.
ConsoleOutcome runAtConsole(const ConsoleRun& run);

} // namespace launcher::bench
