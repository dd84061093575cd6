#include "windows/process_wait.hpp"

#include "windows/console_interrupt.hpp"
#include "windows/last_error.hpp"

namespace launcher::win {

Error waitForExit(ProcessRecord& record)
{
    const HANDLE process = record.process.get();
    // On a failure below the handle is given up without closing it.
    const auto leaveOpen = [&](Error err) {
        record.process.release();
        return err;
    };

    const auto [result, waitCode] = callWithLastError([&] { return calls().WaitForSingleObject(process, INFINITE); });
    if (result == WAIT_FAILED) return leaveOpen(Error::systemCall("WaitForSingleObject", waitCode));
    if (result != WAIT_OBJECT_0) return leaveOpen(Error::text("os: unexpected result from WaitForSingleObject"));

    DWORD exitCode = 0;
    const auto [gotCode, exitCodeError] =
        callWithLastError([&] { return calls().GetExitCodeProcess(process, &exitCode); });
    if (!gotCode) return leaveOpen(Error::systemCall("GetExitCodeProcess", exitCodeError));

    FILETIME creation{}, exit{}, kernel{}, user{};
    const auto [gotTimes, timesError] =
        callWithLastError([&] { return calls().GetProcessTimes(process, &creation, &exit, &kernel, &user); });
    if (!gotTimes) return leaveOpen(Error::systemCall("GetProcessTimes", timesError));

    record.process.reset();
    calls().Sleep(5);
    allowPendingInterrupt(); // the agent may have ended from a Ctrl+C
    if (exitCode != 0) return Error::exitStatus(exitCode);
    return Error();
}

} // namespace launcher::win
