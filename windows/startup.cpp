#include "windows/startup.hpp"

#include "windows/standard_streams.hpp"
#include "windows/system_calls.hpp"

namespace launcher::win {

namespace {
// No dialog box ever waits for a user; the agent inherits the mode.
constexpr UINT quietErrorMode = SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX;
constexpr DWORD interruptExitStatus = 2;
} // namespace

BOOL WINAPI consoleEvent(DWORD event)
{
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) calls().ExitProcess(interruptExitStatus);
    return FALSE;
}

void init()
{
    prepareStream(StreamSlot::input, STD_INPUT_HANDLE, "/dev/stdin");
    prepareStream(StreamSlot::output, STD_OUTPUT_HANDLE, "/dev/stdout");
    prepareStream(StreamSlot::error, STD_ERROR_HANDLE, "/dev/stderr");
}

void startUp()
{
    // SetErrorMode cannot read the mode without setting one: the first call
    // sets a mode that is harmless for a moment and gives back the one in
    // force, to which the second adds the quiet flags.
    const UINT mode = calls().SetErrorMode(SEM_NOGPFAULTERRORBOX);
    calls().SetErrorMode(mode | quietErrorMode);
    calls().SetConsoleCtrlHandler(consoleEvent, TRUE);
    init();
}

} // namespace launcher::win
