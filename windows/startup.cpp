#include "windows/startup.hpp"

#include "windows/standard_streams.hpp"
#include "windows/system_calls.hpp"

namespace launcher::win {

namespace {
// SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX:
// no dialog box ever waits for a user; the agent inherits the mode.
constexpr UINT quietErrorMode = 0x8003;
constexpr DWORD interruptExitStatus = 2;
} // namespace

BOOL WINAPI consoleEvent(DWORD event)
{
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) calls().ExitProcess(interruptExitStatus);
    return FALSE;
}

void init() { prepareStandardStreams(); }

void startUp()
{
    const UINT mode = calls().SetErrorMode(SEM_NOGPFAULTERRORBOX);
    calls().SetErrorMode(mode | quietErrorMode);
    calls().SetConsoleCtrlHandler(consoleEvent, TRUE);
    init();
}

} // namespace launcher::win
