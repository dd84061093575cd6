#pragma once
// Stand-ins for the calls of the agent's start and wait: the null devices,
// the environment, the handle copies, the creation and the wait, with a
// script of which call fails and a record of what CreateProcessW was given.
// Every call logs one line that names the handles it was handed.

#include <optional>
#include <string>
#include <vector>

#include "tests/windows/outcome.hpp"
#include "windows/windows_api.hpp"

namespace launcher::win::testing {

// The made-up handles, named in the log as shown.
HANDLE nullInput();  // "NUL-in"
HANDLE nullOutput(); // "NUL-out"
HANDLE self();       // "self", the current-process handle
HANDLE process();    // "process"
HANDLE thread();     // "thread"
// A copy made by DuplicateHandle is named "copy of <source>".
HANDLE copyOf(const std::string& sourceName);

struct CreateProcessRecord {
    std::u16string application;
    std::u16string commandLine;
    bool commandLineEndsWithZero = false;
    bool noSecurity = false; // both security attributes NULL
    BOOL inherit = FALSE;
    DWORD flags = 0;
    std::u16string environment; // up to and with the two closing zero units
    bool noDirectory = false;
    STARTUPINFOW startup{};
    bool informationWasZero = false;
};

struct ProcessScript {
    // the null devices, in the order they are opened
    Outcome nullOpens[2] = {succeeds(0), succeeds(0)};
    // the environment block the system gives; nullopt: GetEnvironmentStringsW fails
    std::optional<std::u16string> environment = std::u16string(u"PATH=C:\\bin\0\0", 13);
    int failingCopy = -1; // which DuplicateHandle call fails, from 0
    DWORD copyError = ERROR_INVALID_HANDLE;
    Outcome creation = succeeds(0);
    DWORD processId = 4242;

    // the wait
    DWORD waitResult = WAIT_OBJECT_0;
    DWORD waitError = 0;
    Outcome exitCode = succeeds(0);
    Outcome times = succeeds(0);
    UINT consoleCodePage = 0; // 0: the launcher has no console

    // what was seen
    std::optional<CreateProcessRecord> record; // what CreateProcessW was given
    std::vector<DWORD> lastErrorOnEntry; // of every call whose failure is reported
    bool environmentFreedAsGiven = true;
    bool exitCodeStartedAtZero = true;
    bool timesDistinct = true;
};

ProcessScript& script();

// Puts the stand-ins into the table, with a fresh script; the disk's
// stand-ins stay, so a whole run can be shown.
void useFakeProcesses();

} // namespace launcher::win::testing
