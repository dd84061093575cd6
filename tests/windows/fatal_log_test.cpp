// The fatal log in-process: the message is formed first, then the clock is
// read, then the zone (once per process), then the one write, then the end
// with status 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "tests/windows/prepared_streams.hpp"
#include "tests/windows/stand_in.hpp"
#include "windows/fatal_log.hpp"

namespace launcher::win::testing {
namespace {

// Fake handles for standard error, one standing for a file and one for a console; the constructor
// names them so the call log prints "stderr-file" and "stderr-console".
const HANDLE errorFile = fakeHandle(30);
const HANDLE errorConsole = fakeHandle(31);

// 2019-03-07 09:05:03.999 UTC in 100 ns units since 1601.
constexpr std::uint64_t march7th = 131964231039990000ull;

struct FatalScene {
    std::uint64_t now = march7th;
    bool writeFails = false;
    std::vector<std::string> fileWrites;
    std::vector<std::u16string> consoleWrites;
} scene;

// Every fatal() in this program runs with a clock that has no time zone,
// and the zone is kept once asked; so whichever test runs first, every line
// shows UTC and the zone is asked once in the whole process.
int zoneQueriesInProcess = 0;

// Answers TIME_ZONE_ID_INVALID, so fatal() has no zone to apply and prints UTC; the counter
// belongs to the process and the fixture never resets it, which is how the once-per-process rule
// is checked.
DWORD WINAPI getTimeZoneInformation(LPTIME_ZONE_INFORMATION)
{
    logCall("GetTimeZoneInformation");
    ++zoneQueriesInProcess;
    return TIME_ZONE_ID_INVALID;
}

void WINAPI getSystemTimeAsFileTime(LPFILETIME now)
{
    logCall("GetSystemTimeAsFileTime");
    // FILETIME splits the 64-bit count of 100 ns units: the low 32 bits go in dwLowDateTime and
    // the high 32 bits in dwHighDateTime.
    now->dwLowDateTime = static_cast<DWORD>(scene.now);
    now->dwHighDateTime = static_cast<DWORD>(scene.now >> 32);
}

// Gives the same text for every id and ends it with CR LF; the expected lines end in a single
// "\n", so the code under test must drop that ending.
DWORD WINAPI formatMessageW(DWORD, LPCVOID, DWORD id, DWORD language, LPWSTR buffer, DWORD size, va_list*)
{
    logCall("FormatMessageW " + std::to_string(id) + " " + hex(language));
    const std::u16string text = u"Invalid handle.\r\n";
    // Returns 0 when the buffer is too small, as the real call does: the text and its closing zero
    // must fit in size units.
    if (text.size() + 1 > size) return 0;
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

BOOL WINAPI writeFile(HANDLE handle, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED)
{
    logCall("WriteFile " + handleName(handle));
    // The bytes are recorded before the failure is decided, so a failed write still counts as one
    // attempt.
    scene.fileWrites.emplace_back(static_cast<const char*>(data), size);
    if (scene.writeFails) {
        ::SetLastError(ERROR_NO_DATA);
        return FALSE;
    }
    *written = size;
    return TRUE;
}

BOOL WINAPI writeConsoleW(HANDLE handle, const VOID* units, DWORD count, LPDWORD written, LPVOID)
{
    logCall("WriteConsoleW " + handleName(handle));
    // Console writes are kept as UTF-16 units, not bytes, because WriteConsoleW takes a count of
    // units.
    scene.consoleWrites.emplace_back(static_cast<const char16_t*>(units), count);
    *written = count;
    return TRUE;
}

class WindowsLayerFatal : public ::testing::Test {
protected:
    WindowsLayerFatal()
    {
        // Each test starts from an empty scene, so writes and the clock from an earlier test never
        // leak in; only zoneQueriesInProcess carries over.
        scene = FatalScene();
        nameHandle(errorFile, "stderr-file");
        nameHandle(errorConsole, "stderr-console");
        calls().GetTimeZoneInformation = getTimeZoneInformation;
        calls().GetSystemTimeAsFileTime = getSystemTimeAsFileTime;
        calls().FormatMessageW = formatMessageW;
        calls().WriteFile = writeFile;
        calls().WriteConsoleW = writeConsoleW;
    }

    // The exit status fatal() ends the process with.
    static UINT exitStatusOf(const Error& err)
    {
        // The status comes from the Exited exception that ends fatal() here.
        try {
            fatal(err);
        } catch (const Exited& exited) {
            return exited.code;
        }
    }

    // The zone is asked only by the first fatal() of the process; where it
    // is asked, it comes after the clock and before the write.
    static void expectZoneAfterClockBeforeWrite()
    {
        const std::vector<std::string>& log = callLog();
        const auto zone = std::find(log.begin(), log.end(), "GetTimeZoneInformation");
        // If this test did not trigger the zone query, there is no order to check, so any test
        // that runs after the first one in the process still passes.
        if (zone == log.end()) return;
        const auto clock = std::find(log.begin(), log.end(), "GetSystemTimeAsFileTime");
        // The first line starting with "Write" matches both WriteFile and WriteConsoleW, whichever
        // call the stream kind chose.
        const auto write = std::find_if(log.begin(), log.end(),
                                        [](const std::string& line) { return line.rfind("Write", 0) == 0; });
        // Comparing iterators compares positions in the log: the clock read comes before the zone
        // query, and the zone query comes before the write.
        EXPECT_LT(clock, zone);
        EXPECT_LT(zone, write);
    }

    StandIns standIns;
};

TEST_F(WindowsLayerFatal, FormsTheMessageThenReadsTheClockThenWritesOnceThenExitsWithOne)
{
    PreparedStreams streams({}, {}, {errorFile, false});
    EXPECT_EQ(exitStatusOf(Error::operation("read", "/dev/stdin", Error::systemCode(ERROR_INVALID_HANDLE))), 1u);
    // logWithout drops the zone query, whose presence depends on test order; what remains shows
    // the message formed before the clock is read, the write alone inside the lock, and then exit
    // with 1.
    EXPECT_EQ(logWithout("GetTimeZoneInformation"), (std::vector<std::string>{
                                                         "FormatMessageW 6 0x409",
                                                         "GetSystemTimeAsFileTime",
                                                         "AcquireSRWLockExclusive",
                                                         "WriteFile stderr-file",
                                                         "ReleaseSRWLockExclusive",
                                                         "ExitProcess 1",
                                                     }));
    expectZoneAfterClockBeforeWrite();
    // The clock's .999 s fraction is cut off, not rounded, so the line shows :03 and not :04.
    EXPECT_EQ(scene.fileWrites,
              std::vector<std::string>{"2019/03/07 09:05:03 read /dev/stdin: Invalid handle.\n"});
}

TEST_F(WindowsLayerFatal, FixedTextAsksNoMessageTable)
{
    PreparedStreams streams({}, {}, {errorFile, false});
    // An exit-status error forms its own text, so FormatMessageW is never called; 0xC0000005
    // prints as -1073741819, the same 32 bits read as signed.
    EXPECT_EQ(exitStatusOf(Error::exitStatus(0xC0000005)), 1u);
    EXPECT_EQ(logOf("FormatMessageW"), std::vector<std::string>{});
    EXPECT_EQ(scene.fileWrites, std::vector<std::string>{"2019/03/07 09:05:03 exit status -1073741819\n"});
}

TEST_F(WindowsLayerFatal, WithoutTimeZoneTheLineShowsUtcAndTheZoneIsAskedOncePerProcess)
{
    PreparedStreams streams({}, {}, {errorFile, false});
    EXPECT_EQ(exitStatusOf(Error::text("first")), 1u);
    // A second line later: the clock is read again, the zone is not.
    scene.now = march7th + 36'000'000'000ull * 15; // fifteen hours on
    EXPECT_EQ(exitStatusOf(Error::text("second")), 1u);
    EXPECT_EQ(scene.fileWrites, (std::vector<std::string>{"2019/03/07 09:05:03 first\n",
                                                          "2019/03/08 00:05:03 second\n"}));
    EXPECT_EQ(logOf("GetSystemTimeAsFileTime").size(), 2u);
    // Exactly one query across two fatal() calls, since the counter is never reset.
    EXPECT_EQ(zoneQueriesInProcess, 1);
}

TEST_F(WindowsLayerFatal, AbsentStandardErrorIsNotWrittenAndTheStatusIsStillOne)
{
    // With no standard error handle, the lock is still taken and released, but nothing is written
    // and the status stays 1.
    PreparedStreams streams({}, {}, {});
    EXPECT_EQ(exitStatusOf(Error::text("exit status 3")), 1u);
    EXPECT_EQ(logWithout("GetTimeZoneInformation"),
              (std::vector<std::string>{"GetSystemTimeAsFileTime", "AcquireSRWLockExclusive",
                                        "ReleaseSRWLockExclusive", "ExitProcess 1"}));
}

TEST_F(WindowsLayerFatal, FailedWriteChangesNothing)
{
    PreparedStreams streams({}, {}, {errorFile, false});
    scene.writeFails = true;
    EXPECT_EQ(exitStatusOf(Error::text("exit status 3")), 1u);
    // A failed write is not retried and leaves the status unchanged; the exit is still the last
    // call.
    EXPECT_EQ(logOf("WriteFile").size(), 1u);
    EXPECT_EQ(callLog().back(), "ExitProcess 1");
}

TEST_F(WindowsLayerFatal, ConsoleStandardErrorGetsTheLineInUtf16)
{
    PreparedStreams streams({}, {}, {errorConsole, true});
    // \xFF is not valid UTF-8; on the console it becomes U+FFFD.
    EXPECT_EQ(exitStatusOf(Error::text("exec: \"C:\\\\x\xFF\": file does not exist")), 1u);
    EXPECT_EQ(logWithout("GetTimeZoneInformation"), (std::vector<std::string>{
                                                         "GetSystemTimeAsFileTime",
                                                         "AcquireSRWLockExclusive",
                                                         "WriteConsoleW stderr-console",
                                                         "ReleaseSRWLockExclusive",
                                                         "ExitProcess 1",
                                                     }));
    EXPECT_EQ(scene.consoleWrites,
              std::vector<std::u16string>{u"2019/03/07 09:05:03 exec: \"C:\\\\x\xFFFD\": file does not exist\n"});
}

TEST_F(WindowsLayerFatal, StandardOutputIsNeverWritten)
{
    const HANDLE outputFile = fakeHandle(32);
    nameHandle(outputFile, "stdout-file");
    // Even with a standard output file present, only standard error receives the line.
    PreparedStreams streams({}, {outputFile, false}, {errorFile, false});
    EXPECT_EQ(exitStatusOf(Error::text("exit status 3")), 1u);
    EXPECT_EQ(logOf("WriteFile"), std::vector<std::string>{"WriteFile stderr-file"});
}

} // namespace
} // namespace launcher::win::testing
