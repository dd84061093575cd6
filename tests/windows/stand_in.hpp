#pragma once
// Stand-ins for single system calls.
//
// A test makes a StandIns: it saves the table of system calls, puts in every
// entry a stand-in that fails the test when it is called (all but
// FormatMessageW, which stays the system's so that messages carry the
// system's texts, ExitProcess, which throws Exited, and the two lock calls,
// which log and check that every lock taken is released), and puts the saved
// table back when it goes out of scope. The test then replaces the entries
// that the code under test is meant to call, so a call nobody expected is
// reported instead of reaching the real system.
//
// Stand-ins are plain functions declared WINAPI: on 32-bit Windows that is
// __stdcall, and a lambda converts only to a __cdecl pointer, which the
// table does not take. They keep what they saw in state the test owns, and
// write one line per call into the call log, so a test can compare the
// order of the calls as a whole.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "windows/system_calls.hpp"

namespace launcher::win::testing {

// Thrown by the ExitProcess stand-in, so that code which ends the process
// can run inside a test and be looked at afterwards.
struct Exited {
    UINT code;
};

// Thrown by the lock stand-in when a holder takes its lock again, which on
// the system would never return.
struct LockTakenTwice {};

class StandIns {
public:
    StandIns();
    ~StandIns();
    StandIns(const StandIns&) = delete;
    StandIns& operator=(const StandIns&) = delete;

private:
    SystemCalls saved_;
    std::vector<std::string> savedLog_;
    std::map<HANDLE, std::string> savedNames_;
};

// One line per stand-in call, in order; each StandIns starts with an empty
// log and empty handle names, and puts the earlier ones back at its end.
std::vector<std::string>& callLog();
void logCall(std::string line);

// The log without the lines that begin with `call`.
std::vector<std::string> logWithout(const std::string& call);
// Only the lines that begin with `call`.
std::vector<std::string> logOf(const std::string& call);

// Names for the made-up handle values a test hands out, so that the log
// reads "CloseHandle copy of NUL-in" rather than a number. Unnamed handles
// are written in hexadecimal; NULL and INVALID_HANDLE_VALUE by name.
void nameHandle(HANDLE handle, std::string name);
std::string handleName(HANDLE handle);

// A made-up handle value that no real handle of the test process has.
HANDLE fakeHandle(std::uint32_t n);

std::string hex(std::uint32_t value);
std::string utf8(const wchar_t* units);
std::string utf8(std::u16string_view units);
// Both by the system's own conversion, apart from the code under test.
std::u16string utf16(const std::string& text);

// CloseHandle that logs "CloseHandle <name>" and succeeds.
BOOL WINAPI standInCloseHandle(HANDLE handle);

} // namespace launcher::win::testing
