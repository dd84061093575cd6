#include "windows/process_wait.hpp"

#include "windows/console_interrupt.hpp"
#include "windows/last_error.hpp"

namespace launcher::win {

namespace {
// The process can be reported as ended a moment before it has let go of
// everything it held, its files among them; a caller that goes on with
// them at once may find them still in use. The pause covers that moment.
constexpr DWORD pauseAfterExitMs = 5;
} // namespace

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

    // The times complete the wait record; nothing reads them, but a handle
    // that cannot give them is reported as the wait has always reported it.
    FILETIME creation{}, exit{}, kernel{}, user{};
    const auto [gotTimes, timesError] =
        callWithLastError([&] { return calls().GetProcessTimes(process, &creation, &exit, &kernel, &user); });
    if (!gotTimes) return leaveOpen(Error::systemCall("GetProcessTimes", timesError));

    record.process.reset();
    calls().Sleep(pauseAfterExitMs);
    if (exitCode == endedByConsoleInterrupt) allowPendingInterrupt();
    if (exitCode != 0) return Error::exitStatus(exitCode);
    return Error();
}

} // namespace launcher::win
