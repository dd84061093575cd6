#include "tests/windows/stand_in.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <type_traits>

#include <gtest/gtest.h>

#include "tests/support/windows_text.hpp"

namespace launcher::win::testing {

namespace {

// A call's name as a template argument, so that each refusing stand-in can
// say which call it stands for.
template <std::size_t N>
struct CallName {
    char text[N];
    constexpr CallName(const char (&name)[N]) { std::copy_n(name, N, text); }
};

template <class Function, CallName Name>
struct Refusing;

template <class R, class... Args, CallName Name>
struct Refusing<R(WINAPI*)(Args...), Name> {
    static R WINAPI call(Args...)
    {
        ADD_FAILURE() << "unexpected system call " << Name.text;
        logCall(std::string("unexpected ") + Name.text);
        if constexpr (!std::is_void_v<R>) return R{};
    }
};

[[noreturn]] void WINAPI exitProcess(UINT code)
{
    logCall("ExitProcess " + std::to_string(code));
    throw Exited{code};
}

std::map<HANDLE, std::string>& handleNames()
{
    static std::map<HANDLE, std::string> names;
    return names;
}

std::set<PSRWLOCK>& heldLocks()
{
    static std::set<PSRWLOCK> held;
    return held;
}

// The locks are real in what matters: taking one that is held would wait
// for ever on the one thread there is, so the stand-in fails the test and
// ends the path that took it, instead of hanging.
void WINAPI acquireLock(PSRWLOCK lock)
{
    logCall("AcquireSRWLockExclusive");
    if (!heldLocks().insert(lock).second) {
        ADD_FAILURE() << "a lock taken a second time by its holder would never be given";
        throw LockTakenTwice{};
    }
}

void WINAPI releaseLock(PSRWLOCK lock)
{
    logCall("ReleaseSRWLockExclusive");
    if (heldLocks().erase(lock) == 0) ADD_FAILURE() << "a lock released that was not held";
}

} // namespace

// Every entry of the table is listed below; a new entry needs its line.
static_assert(sizeof(SystemCalls) == 33 * sizeof(void (*)()), "refuse the new system call in StandIns too");

#define LAUNCHER_REFUSE(entry) table.entry = &Refusing<decltype(table.entry), #entry>::call

StandIns::StandIns()
    : saved_(calls()), savedLog_(std::move(callLog())), savedNames_(std::move(handleNames()))
{
    callLog().clear();
    handleNames().clear();
    SystemCalls& table = calls();
    LAUNCHER_REFUSE(SetErrorMode);
    LAUNCHER_REFUSE(SetConsoleCtrlHandler);
    LAUNCHER_REFUSE(GetStdHandle);
    LAUNCHER_REFUSE(SetHandleInformation);
    LAUNCHER_REFUSE(GetConsoleMode);
    LAUNCHER_REFUSE(GetModuleFileNameW);
    LAUNCHER_REFUSE(ReadFile);
    LAUNCHER_REFUSE(ReadConsoleW);
    LAUNCHER_REFUSE(GetEnvironmentVariableW);
    LAUNCHER_REFUSE(GetFileAttributesExW);
    LAUNCHER_REFUSE(FindFirstFileW);
    LAUNCHER_REFUSE(FindClose);
    LAUNCHER_REFUSE(CreateFileW);
    LAUNCHER_REFUSE(GetFileInformationByHandle);
    LAUNCHER_REFUSE(GetEnvironmentStringsW);
    LAUNCHER_REFUSE(FreeEnvironmentStringsW);
    LAUNCHER_REFUSE(GetCurrentProcess);
    LAUNCHER_REFUSE(DuplicateHandle);
    LAUNCHER_REFUSE(CreateProcessW);
    LAUNCHER_REFUSE(WaitForSingleObject);
    LAUNCHER_REFUSE(GetExitCodeProcess);
    LAUNCHER_REFUSE(GetProcessTimes);
    LAUNCHER_REFUSE(CloseHandle);
    LAUNCHER_REFUSE(Sleep);
    LAUNCHER_REFUSE(GetConsoleCP);
    LAUNCHER_REFUSE(GetSystemTimeAsFileTime);
    LAUNCHER_REFUSE(GetTimeZoneInformation);
    LAUNCHER_REFUSE(WriteFile);
    LAUNCHER_REFUSE(WriteConsoleW);
    // FormatMessageW stays the system's: messages are formed with the
    // system's texts, which the tests compare with systemText().
    // Code that ends the process is tested by catching Exited.
    table.ExitProcess = exitProcess;
    // Every lock taken must be released; the call log shows where.
    heldLocks().clear();
    table.AcquireSRWLockExclusive = acquireLock;
    table.ReleaseSRWLockExclusive = releaseLock;
}

#undef LAUNCHER_REFUSE

StandIns::~StandIns()
{
    if (!heldLocks().empty()) ADD_FAILURE() << "a lock was never released";
    heldLocks().clear();
    calls() = saved_;
    callLog() = std::move(savedLog_);
    handleNames() = std::move(savedNames_);
}

std::vector<std::string>& callLog()
{
    static std::vector<std::string> log;
    return log;
}

void logCall(std::string line) { callLog().push_back(std::move(line)); }

std::vector<std::string> logWithout(const std::string& call)
{
    std::vector<std::string> kept;
    for (const std::string& line : callLog())
        if (line.rfind(call, 0) != 0) kept.push_back(line);
    return kept;
}

std::vector<std::string> logOf(const std::string& call)
{
    std::vector<std::string> kept;
    for (const std::string& line : callLog())
        if (line.rfind(call, 0) == 0) kept.push_back(line);
    return kept;
}

void nameHandle(HANDLE handle, std::string name) { handleNames()[handle] = std::move(name); }

std::string handleName(HANDLE handle)
{
    if (handle == nullptr) return "NULL";
    if (handle == INVALID_HANDLE_VALUE) return "INVALID_HANDLE_VALUE";
    const auto found = handleNames().find(handle);
    if (found != handleNames().end()) return found->second;
    return hex(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle)));
}

HANDLE fakeHandle(std::uint32_t n)
{
    // Far above the handle values the system gives a small process.
    return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x3A000000u + (n << 4)));
}

std::string hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
    return text;
}

std::string utf8(std::u16string_view units)
{
    return launcher::testing::utf8(std::wstring_view(reinterpret_cast<const wchar_t*>(units.data()), units.size()));
}

std::u16string utf16(const std::string& text)
{
    const std::wstring units = launcher::testing::wide(text);
    return std::u16string(reinterpret_cast<const char16_t*>(units.data()), units.size());
}

std::string utf8(const wchar_t* units)
{
    if (units == nullptr) return "NULL";
    return utf8(std::u16string_view(reinterpret_cast<const char16_t*>(units)));
}

BOOL WINAPI standInCloseHandle(HANDLE handle)
{
    logCall("CloseHandle " + handleName(handle));
    return TRUE;
}

} // namespace launcher::win::testing
