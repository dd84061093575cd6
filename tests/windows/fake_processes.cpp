#include "tests/windows/fake_processes.hpp"

#include <cstring>

#include <gtest/gtest.h>

#include "tests/windows/stand_in.hpp"

namespace launcher::win::testing {

namespace {

// Counts the NUL opens, so the first uses nullOpens[0] and the second nullOpens[1].
int nullOpensSoFar = 0;
// Copies get fake handles 60, 61, 62 in the order they are made.
HANDLE copyHandle(std::uint32_t which) { return fakeHandle(60 + which); }
int copiesSoFar = 0;

// A null pointer reads as empty.
std::u16string units(LPCWSTR text) { return text ? std::u16string(reinterpret_cast<const char16_t*>(text)) : u""; }

void noteLastError() { script().lastErrorOnEntry.push_back(::GetLastError()); }

HANDLE WINAPI createFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                          DWORD flags, HANDLE templateFile)
{
    noteLastError();
    logCall("CreateFileW " + utf8(name) + " " + hex(access) + " " + hex(share) + " " +
            (security ? "security" : "NULL") + " " + std::to_string(disposition) + " " + hex(flags) + " " +
            handleName(templateFile));
    // Any other name, or a third open, fails the test.
    if (units(name) != u"NUL" || nullOpensSoFar >= 2) {
        ADD_FAILURE() << "CreateFileW " << utf8(name);
        return INVALID_HANDLE_VALUE;
    }
    const int which = nullOpensSoFar++;
    if (!answer(script().nullOpens[which])) return INVALID_HANDLE_VALUE;
    return which == 0 ? nullInput() : nullOutput();
}

// Holds the block handed out, so its pointer stays valid until the next GetEnvironmentStringsW and
// FreeEnvironmentStringsW can check it gets that same pointer back.
std::u16string environmentStorage;

LPWCH WINAPI getEnvironmentStringsW()
{
    logCall("GetEnvironmentStringsW");
    if (!script().environment) return nullptr;
    environmentStorage = *script().environment;
    return reinterpret_cast<LPWCH>(environmentStorage.data());
}

BOOL WINAPI freeEnvironmentStringsW(LPWCH block)
{
    logCall("FreeEnvironmentStringsW");
    // Once cleared, the flag stays cleared.
    if (block != reinterpret_cast<LPWCH>(environmentStorage.data())) script().environmentFreedAsGiven = false;
    return TRUE;
}

HANDLE WINAPI getCurrentProcess()
{
    logCall("GetCurrentProcess");
    return self();
}

BOOL WINAPI duplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, LPHANDLE target, DWORD access,
                            BOOL inherit, DWORD options)
{
    noteLastError();
    logCall("DuplicateHandle " + handleName(sourceProcess) + " " + handleName(source) + " " +
            handleName(targetProcess) + " " + std::to_string(access) + " " + std::to_string(inherit) + " " +
            std::to_string(options));
    const int which = copiesSoFar++;
    // The copy whose index is failingCopy fails, and the counter still advances. A copyError of 0
    // leaves the last-error value as it was.
    if (which == script().failingCopy) {
        if (script().copyError != 0) ::SetLastError(script().copyError);
        return FALSE;
    }
    const HANDLE copy = copyHandle(static_cast<std::uint32_t>(which));
    // Named after the source, so copyOf can find it.
    nameHandle(copy, "copy of " + handleName(source));
    *target = copy;
    return TRUE;
}

BOOL WINAPI createProcessW(LPCWSTR application, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processSecurity,
                           LPSECURITY_ATTRIBUTES threadSecurity, BOOL inherit, DWORD flags, LPVOID environment,
                           LPCWSTR directory, LPSTARTUPINFOW startup, LPPROCESS_INFORMATION information)
{
    noteLastError();
    logCall("CreateProcessW");
    CreateProcessRecord r;
    r.application = units(application);
    r.commandLine = units(commandLine);
    // Records only whether a pointer was passed; units() has already read up to the zero.
    r.commandLineEndsWithZero = commandLine != nullptr; // units() read up to it
    r.noSecurity = processSecurity == nullptr && threadSecurity == nullptr;
    r.inherit = inherit;
    r.flags = flags;
    if (environment) {
        // Scans from the second unit for the first two zeros in a row and keeps them. For A=1
        // followed by two zeros, n stops at 4 and five units are kept.
        const auto* block = static_cast<const char16_t*>(environment);
        // up to the first two zero units in a row, the closing pair
        std::size_t n = 1;
        while (!(block[n] == 0 && block[n - 1] == 0)) ++n;
        r.environment.assign(block, n + 1);
    }
    r.noDirectory = directory == nullptr;
    r.startup = *startup;
    const PROCESS_INFORMATION zero{};
    // Checks that the caller handed over a zeroed PROCESS_INFORMATION.
    r.informationWasZero = std::memcmp(information, &zero, sizeof zero) == 0;
    // Recorded before the outcome is applied, so a failing creation still shows its arguments.
    script().record = r;
    if (!answer(script().creation)) return FALSE;
    information->hProcess = process();
    information->hThread = thread();
    information->dwProcessId = script().processId;
    information->dwThreadId = 77;
    return TRUE;
}

DWORD WINAPI waitForSingleObject(HANDLE handle, DWORD timeout)
{
    noteLastError();
    logCall("WaitForSingleObject " + handleName(handle) + " " + hex(timeout));
    // The last-error value is set only when waitError is nonzero; the scripted result is returned
    // either way.
    if (script().waitError != 0) ::SetLastError(script().waitError);
    return script().waitResult;
}

BOOL WINAPI getExitCodeProcess(HANDLE handle, LPDWORD code)
{
    noteLastError();
    logCall("GetExitCodeProcess " + handleName(handle));
    // Checks that the caller zeroed the exit code before asking.
    if (*code != 0) script().exitCodeStartedAtZero = false;
    if (!answer(script().exitCode)) return FALSE;
    *code = script().exitCode.value;
    return TRUE;
}

BOOL WINAPI getProcessTimes(HANDLE handle, LPFILETIME creation, LPFILETIME exit, LPFILETIME kernel, LPFILETIME user)
{
    noteLastError();
    logCall("GetProcessTimes " + handleName(handle));
    // timesDistinct is cleared when exit, kernel or user is null, or when any two of the four
    // pointers are equal.
    const void* four[] = {creation, exit, kernel, user};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < i; ++j)
            if (four[i] == nullptr || four[i] == four[j]) script().timesDistinct = false;
    // The times themselves are never written; only the scripted outcome is answered.
    return answer(script().times);
}

// Only logs; no time passes.
void WINAPI sleep(DWORD milliseconds) { logCall("Sleep " + std::to_string(milliseconds)); }

UINT WINAPI getConsoleCP()
{
    logCall("GetConsoleCP");
    return script().consoleCodePage;
}

} // namespace

HANDLE nullInput() { return fakeHandle(50); }
HANDLE nullOutput() { return fakeHandle(51); }
HANDLE self() { return fakeHandle(52); }
HANDLE process() { return fakeHandle(53); }
HANDLE thread() { return fakeHandle(54); }

HANDLE copyOf(const std::string& sourceName)
{
    // Searches only the first three copy handles. If none is named after the source, it fails the
    // test and returns nullptr.
    for (std::uint32_t i = 0; i < 3; ++i)
        if (handleName(copyHandle(i)) == "copy of " + sourceName) return copyHandle(i);
    ADD_FAILURE() << "no copy of " << sourceName << " was made";
    return nullptr;
}

ProcessScript& script()
{
    static ProcessScript s;
    return s;
}

void useFakeProcesses()
{
    // Reset before each test, since the script and the counters live for the whole process.
    script() = ProcessScript();
    nullOpensSoFar = 0;
    copiesSoFar = 0;
    nameHandle(nullInput(), "NUL-in");
    nameHandle(nullOutput(), "NUL-out");
    nameHandle(self(), "self");
    nameHandle(process(), "process");
    nameHandle(thread(), "thread");
    calls().CreateFileW = createFileW;
    calls().GetEnvironmentStringsW = getEnvironmentStringsW;
    calls().FreeEnvironmentStringsW = freeEnvironmentStringsW;
    calls().GetCurrentProcess = getCurrentProcess;
    calls().DuplicateHandle = duplicateHandle;
    calls().CreateProcessW = createProcessW;
    calls().WaitForSingleObject = waitForSingleObject;
    calls().GetExitCodeProcess = getExitCodeProcess;
    calls().GetProcessTimes = getProcessTimes;
    calls().CloseHandle = standInCloseHandle;
    calls().Sleep = sleep;
    calls().GetConsoleCP = getConsoleCP;
}

} // namespace launcher::win::testing
