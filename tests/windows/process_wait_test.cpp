// The wait for the agent: WaitForSingleObject without a time limit, the
// exit code and the process times read, the handle closed before the
// 5 ms pause, and every failure with the handle left open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error.hpp"
#include "tests/support/case_name.hpp"
#include "tests/windows/fake_processes.hpp"
#include "tests/windows/stand_in.hpp"
#include "tests/windows/system_text.hpp"
#include "windows/console_interrupt.hpp"
#include "windows/process_wait.hpp"
#include "windows/system_message.hpp"

namespace launcher::win::testing {
namespace {

using launcher::testing::caseName;

// Drives waitForExit against scripted fake process calls: each test sets fields of script(), runs
// the wait through waitMessage, and compares the error text with the call log. The log is split in
// two: the calls made while the wait ran, and those made when the record was destroyed. The
// expected call strings are the lines the fakes log, and the 0xFFFFFFFF in the wait line is the
// timeout argument written in hexadecimal.
const std::string waited = "WaitForSingleObject process 0xFFFFFFFF";
const std::string exitCodeRead = "GetExitCodeProcess process";
const std::string timesRead = "GetProcessTimes process";

class WindowsLayerWait : public ::testing::Test {
protected:
    // The StandIns member is built before this body runs, so the fake process calls installed here
    // replace its refusing entries rather than being overwritten by them.
    WindowsLayerWait() { useFakeProcesses(); }

    // The wait's message ("" for none), with the calls made during the wait
    // and those made when the record is gone, which must be none.
    std::string waitMessage()
    {
        // The inner scope makes the record's destructor run at its closing brace, before
        // afterRecord is taken, so anything the destructor logs is kept apart from the wait's own
        // calls.
        std::string message;
        {
            ProcessRecord record;
            record.id = 4242;
            record.process.reset(process());
            const Error err = waitForExit(record);
            // A false Error means the wait succeeded; any error is turned into text with the
            // system's message lookup, so expected texts are built with systemText.
            message = err ? err.message(systemMessage) : "";
            duringWait = callLog();
            // Cleared so afterRecord holds only what the record's destruction logs; tests expect
            // it to be empty, meaning destruction makes no further logged call.
            callLog().clear();
        }
        afterRecord = callLog();
        return message;
    }

    std::vector<std::string> duringWait;
    std::vector<std::string> afterRecord;
    StandIns standIns;
};

TEST_F(WindowsLayerWait, ReadsTheExitThenClosesThenPauses)
{
    ::SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(waitMessage(), "");
    EXPECT_EQ(duringWait,
              (std::vector<std::string>{waited, exitCodeRead, timesRead, "CloseHandle process", "Sleep 5"}));
    EXPECT_EQ(afterRecord, std::vector<std::string>{});
    EXPECT_EQ(script().lastErrorOnEntry, (std::vector<DWORD>{0, 0, 0}));
    EXPECT_TRUE(script().exitCodeStartedAtZero);
    EXPECT_TRUE(script().timesDistinct);
}

// An agent that Ctrl+C ended may have ended before the launcher's own
// handler ran for the same event: on a console the launcher gives the
// handler its moment first. Any other end is judged at once.
struct GraceCase {
    const char* name;
    DWORD exitCode;
    UINT consoleCodePage; // 0: no console
    bool pauses;
};
void PrintTo(const GraceCase& c, std::ostream* os) { *os << c.name; }

class WindowsLayerWaitGrace : public WindowsLayerWait, public ::testing::WithParamInterface<GraceCase> {};

TEST_P(WindowsLayerWaitGrace, OnlyAnAgentEndedByAConsoleInterruptWaitsForTheHandler)
{
    const GraceCase& c = GetParam();
    script().consoleCodePage = c.consoleCodePage;
    script().exitCode = succeeds(c.exitCode);
    // A zero exit code gives no error; any other code is shown as a signed 32-bit number, so
    // 0xC000013A reads "exit status -1073741510".
    EXPECT_EQ(waitMessage(), c.exitCode == 0 ? "" : "exit status " + std::to_string(static_cast<int>(c.exitCode)));
    std::vector<std::string> expected = {waited, exitCodeRead, timesRead, "CloseHandle process", "Sleep 5"};
    // only an interrupted agent asks whether there is a console at all
    if (c.exitCode == 0xC000013A) expected.push_back("GetConsoleCP");
    // The grace pause comes last, and only when GetConsoleCP reported a code page other than zero.
    if (c.pauses) expected.push_back("Sleep " + std::to_string(interruptGraceMs));
    EXPECT_EQ(duringWait, expected);
}

// 437 and 65001 simply stand for a console being present; an access violation at a console shows
// that only the interrupt code leads to the extra pause.
INSTANTIATE_TEST_SUITE_P(Ends, WindowsLayerWaitGrace,
                         ::testing::Values(GraceCase{"InterruptedAtAConsole", 0xC000013A, 437, true},
                                           GraceCase{"InterruptedWithoutAConsole", 0xC000013A, 0, false},
                                           GraceCase{"SuccessAtAConsole", 0, 437, false},
                                           GraceCase{"FailureAtAConsole", 3, 437, false},
                                           GraceCase{"AccessViolationAtAConsole", 0xC0000005, 65001, false}),
                         caseName);

struct ExitCase {
    DWORD code;
    const char* message;
};
void PrintTo(const ExitCase& c, std::ostream* os) { *os << "exit code " << hex(c.code); }

class WindowsLayerWaitExitCode : public WindowsLayerWait, public ::testing::WithParamInterface<ExitCase> {};

// Even a failing exit code is reported only after the handle has been closed and the 5 ms pause
// taken, so the call sequence is the same as on success.
TEST_P(WindowsLayerWaitExitCode, IsJudgedAfterTheCloseAndThePause)
{
    script().exitCode = succeeds(GetParam().code);
    EXPECT_EQ(waitMessage(), GetParam().message);
    EXPECT_EQ(duringWait,
              (std::vector<std::string>{waited, exitCodeRead, timesRead, "CloseHandle process", "Sleep 5"}));
}

// Each DWORD is read as signed 32 bits: 0x80000000 gives -2147483648 and 0xFFFFFFFF gives -1; 259,
// the value GetExitCodeProcess uses for a process still running, is reported like any other code.
INSTANTIATE_TEST_SUITE_P(Codes, WindowsLayerWaitExitCode,
                         ::testing::Values(ExitCase{1, "exit status 1"}, ExitCase{3, "exit status 3"},
                                           ExitCase{259, "exit status 259"},
                                           ExitCase{0x7FFFFFFF, "exit status 2147483647"},
                                           ExitCase{0x80000000, "exit status -2147483648"},
                                           ExitCase{0xC0000005, "exit status -1073741819"},
                                           ExitCase{0xFFFFFFFF, "exit status -1"}));

// When the wait fails, only the wait is logged: there is no query, no CloseHandle and no pause,
// and the message names the failing call and the scripted error.
TEST_F(WindowsLayerWait, FailedWaitLeavesTheHandleOpenAndDoesNotPause)
{
    script().waitResult = WAIT_FAILED;
    script().waitError = ERROR_INVALID_HANDLE;
    EXPECT_EQ(waitMessage(), "WaitForSingleObject: " + systemText(ERROR_INVALID_HANDLE));
    EXPECT_EQ(duringWait, std::vector<std::string>{waited});
    EXPECT_EQ(afterRecord, std::vector<std::string>{});
}

TEST_F(WindowsLayerWait, FailedWaitWithoutCodeIsInvalidArgument)
{
    // The stale ERROR_INVALID_HANDLE must not reach the message; a failed wait that reports no
    // code of its own is named "invalid argument".
    script().waitResult = WAIT_FAILED;
    ::SetLastError(ERROR_INVALID_HANDLE);
    EXPECT_EQ(waitMessage(), "WaitForSingleObject: invalid argument");
}

class WindowsLayerWaitOddResult : public WindowsLayerWait, public ::testing::WithParamInterface<DWORD> {};

// Any result other than success or WAIT_FAILED, including ones the system never returns, is
// treated as unexpected, and nothing after the wait is called.
TEST_P(WindowsLayerWaitOddResult, IsAnUnexpectedResultWithTheHandleLeftOpen)
{
    script().waitResult = GetParam();
    script().waitError = ERROR_INVALID_HANDLE; // not looked at
    EXPECT_EQ(waitMessage(), "os: unexpected result from WaitForSingleObject");
    EXPECT_EQ(duringWait, std::vector<std::string>{waited});
    EXPECT_EQ(afterRecord, std::vector<std::string>{});
}

// gtest test names allow only letters, digits and underscores, so the "0x" prefix is cut;
// WAIT_TIMEOUT (0x102) becomes "102".
INSTANTIATE_TEST_SUITE_P(Results, WindowsLayerWaitOddResult,
                         ::testing::Values(DWORD{WAIT_TIMEOUT}, DWORD{WAIT_ABANDONED}, DWORD{WAIT_IO_COMPLETION},
                                           DWORD{1}, DWORD{0xFFFFFFFE}),
                         [](const auto& info) { return hex(info.param).substr(2); });

struct QueryFailureCase {
    const char* name;
    Outcome exitCode;
    Outcome times;
    std::string message;
    std::vector<std::string> calls;
};
void PrintTo(const QueryFailureCase& c, std::ostream* os) { *os << c.name; }

class WindowsLayerWaitQueryFailure : public WindowsLayerWait, public ::testing::WithParamInterface<QueryFailureCase> {};

// Each query failure ends the wait at that call: no CloseHandle and no pause follow, and fails(0)
// must give "invalid argument" rather than the stale ERROR_ACCESS_DENIED.
TEST_P(WindowsLayerWaitQueryFailure, NamesTheCallAndLeavesTheHandleOpen)
{
    const QueryFailureCase& c = GetParam();
    script().exitCode = c.exitCode;
    script().times = c.times;
    ::SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(waitMessage(), c.message);
    EXPECT_EQ(duringWait, c.calls);
    EXPECT_EQ(afterRecord, std::vector<std::string>{});
}

// In the "Times" case the exit code of 3 is read, yet the message is the GetProcessTimes failure,
// so the exit code is judged only once both queries have succeeded.
INSTANTIATE_TEST_SUITE_P(
    Queries, WindowsLayerWaitQueryFailure,
    ::testing::Values(QueryFailureCase{"ExitCode", fails(ERROR_INVALID_HANDLE), succeeds(0),
                                       "GetExitCodeProcess: " + systemText(ERROR_INVALID_HANDLE),
                                       {waited, exitCodeRead}},
                      QueryFailureCase{"ExitCodeWithoutCode", fails(0), succeeds(0),
                                       "GetExitCodeProcess: invalid argument", {waited, exitCodeRead}},
                      QueryFailureCase{"Times", succeeds(3), fails(ERROR_NOT_ENOUGH_MEMORY),
                                       "GetProcessTimes: " + systemText(ERROR_NOT_ENOUGH_MEMORY),
                                       {waited, exitCodeRead, timesRead}},
                      QueryFailureCase{"TimesWithoutCode", succeeds(0), fails(0), "GetProcessTimes: invalid argument",
                                       {waited, exitCodeRead, timesRead}}),
    caseName);

} // namespace
} // namespace launcher::win::testing
