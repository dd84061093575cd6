// The fatal log when memory runs out inside it: whichever allocation fails,
// the process ends with status 1 after exactly one line, and never waits
// for a lock it holds itself. This program replaces operator new, so it is
// a test program of its own; a hang is caught by its tests' time limit.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/error.hpp"
#include "tests/windows/prepared_streams.hpp"
#include "tests/windows/stand_in.hpp"
#include "tests/windows/system_text.hpp"
#include "windows/fatal_log.hpp"
#include "windows/system_message.hpp"

namespace {

// Allocations left before every further one fails; below 0: no limit. The
// stand-ins below allocate nothing, so every allocation counted is one of
// the code under test.
std::atomic<long> allocationsLeft{-1};
std::atomic<long> allocationsFailed{0};

void* allocate(std::size_t size)
{
    long left = allocationsLeft.load();
    while (left >= 0 && !allocationsLeft.compare_exchange_weak(left, left == 0 ? 0 : left - 1)) {
    }
    if (left == 0) {
        ++allocationsFailed;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace launcher::win::testing {
namespace {

const HANDLE errorFile = fakeHandle(40);
const HANDLE errorConsole = fakeHandle(41);

// 2019-03-07 09:05:03 UTC in 100 ns units since 1601.
constexpr std::uint64_t march7th = 131964231030000000ull;

// What the stand-ins saw, kept without allocating.
struct Seen {
    std::array<char, 2048> written{};
    std::size_t writtenSize = 0;
    std::array<char16_t, 2048> units{};
    std::size_t unitCount = 0;
    int writes = 0;
    int locksHeld = 0;
    int acquires = 0;
    int releases = 0;
    bool writtenUnderTheLock = false;
    bool timeReadOutsideTheLock = false;
} seen;

void WINAPI getSystemTimeAsFileTime(LPFILETIME now)
{
    seen.timeReadOutsideTheLock = seen.locksHeld == 0;
    now->dwLowDateTime = static_cast<DWORD>(march7th);
    now->dwHighDateTime = static_cast<DWORD>(march7th >> 32);
}

DWORD WINAPI getTimeZoneInformation(LPTIME_ZONE_INFORMATION) { return TIME_ZONE_ID_INVALID; }

BOOL WINAPI writeFile(HANDLE, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED)
{
    ++seen.writes;
    seen.writtenUnderTheLock = seen.locksHeld == 1;
    seen.writtenSize = std::min<std::size_t>(size, seen.written.size());
    std::memcpy(seen.written.data(), data, seen.writtenSize);
    *written = size;
    return TRUE;
}

BOOL WINAPI writeConsoleW(HANDLE, const VOID* units, DWORD count, LPDWORD written, LPVOID)
{
    ++seen.writes;
    seen.writtenUnderTheLock = seen.locksHeld == 1;
    seen.unitCount = std::min<std::size_t>(count, seen.units.size());
    std::memcpy(seen.units.data(), units, seen.unitCount * sizeof(char16_t));
    *written = count;
    return TRUE;
}

// A lock taken again by its holder would never be given: the stand-in
// ends the process at once with a status no test expects.
void WINAPI acquire(PSRWLOCK)
{
    ++seen.acquires;
    if (++seen.locksHeld > 1) std::_Exit(99);
}

void WINAPI release(PSRWLOCK)
{
    ++seen.releases;
    --seen.locksHeld;
}

[[noreturn]] void WINAPI exitProcess(UINT code) { throw Exited{code}; }

// The calls fatal() makes, by stand-ins that allocate nothing.
void useQuietStandIns()
{
    calls().GetSystemTimeAsFileTime = getSystemTimeAsFileTime;
    calls().GetTimeZoneInformation = getTimeZoneInformation;
    calls().WriteFile = writeFile;
    calls().WriteConsoleW = writeConsoleW;
    calls().AcquireSRWLockExclusive = acquire;
    calls().ReleaseSRWLockExclusive = release;
    calls().ExitProcess = exitProcess;
}

// fatal() with every allocation from the n-th on failing: its exit status.
UINT exitStatusFailingFrom(long n, const Error& err)
{
    seen = Seen();
    allocationsFailed = 0;
    allocationsLeft = n;
    UINT status = 0xDEAD;
    try {
        fatal(err);
    } catch (const Exited& exited) {
        status = exited.code;
    }
    allocationsLeft = -1;
    return status;
}

class FatalOutOfMemory : public ::testing::TestWithParam<bool> {
protected:
    FatalOutOfMemory() { useQuietStandIns(); }

    StandIns standIns;
};

// A message of many allocations: a head, a quoted path, a system text.
const Error longError = Error::lookup("C:\\Program Files\\Tools\\" + std::string(200, 'x') + "\\morvu-saml.exe",
                                      Error::operation("FindFirstFile", "C:\\x", Error::systemCode(2)));

TEST_P(FatalOutOfMemory, EndsWithStatusOneAndOneLineWhateverAllocationFails)
{
    const bool console = GetParam();
    PreparedStreams streams({}, {}, {console ? errorConsole : errorFile, console});
    const std::string header = "2019/03/07 09:05:03 ";
    const std::string whole = header + longError.message(systemMessage) + "\n";
    const std::string outOfMemory = header + systemText(ERROR_NOT_ENOUGH_MEMORY) + "\n";
    const std::u16string wholeUnits = utf16(whole), outOfMemoryUnits = utf16(outOfMemory);

    bool sawTheWholeLine = false;
    for (long n = 0;; ++n) {
        SCOPED_TRACE(::testing::Message() << "allocations from the " << n << "th on fail");
        const UINT status = exitStatusFailingFrom(n, longError);
        ASSERT_EQ(status, 1u);
        ASSERT_EQ(seen.writes, 1);
        ASSERT_TRUE(seen.timeReadOutsideTheLock);
        ASSERT_TRUE(seen.writtenUnderTheLock);
        ASSERT_EQ(seen.acquires, 1);
        ASSERT_EQ(seen.releases, 1);
        const std::string line(seen.written.data(), seen.writtenSize);
        const std::u16string units(seen.units.data(), seen.unitCount);
        const bool isWhole = console ? units == wholeUnits : line == whole;
        const bool isFallback = console ? units == outOfMemoryUnits : line == outOfMemory;
        ASSERT_TRUE(isWhole || isFallback) << (console ? utf8(units) : line);
        // Only a run in which nothing failed may show the whole line, and
        // then it must.
        ASSERT_EQ(isWhole, allocationsFailed == 0) << (console ? utf8(units) : line);
        if (allocationsFailed == 0) {
            sawTheWholeLine = true;
            break;
        }
        ASSERT_LT(n, 1000) << "fatal never got by without a failed allocation";
    }
    EXPECT_TRUE(sawTheWholeLine);
}

INSTANTIATE_TEST_SUITE_P(StandardError, FatalOutOfMemory, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Console" : "File"); });

// With the system's own lock, as the launcher runs: a fatal() whose line
// cannot be formed still ends, and the time limit of this test catches a
// lock taken a second time.
TEST(FatalOutOfMemoryWithTheSystemsLock, NoAllocationAtAllStillEndsWithStatusOne)
{
    StandIns standIns;
    useQuietStandIns();
    calls().AcquireSRWLockExclusive = &::AcquireSRWLockExclusive;
    calls().ReleaseSRWLockExclusive = &::ReleaseSRWLockExclusive;
    PreparedStreams streams({}, {}, {errorFile, false});
    const std::string expected = "2019/03/07 09:05:03 " + systemText(ERROR_NOT_ENOUGH_MEMORY) + "\n";
    // twice: a lock left held by the first would stop the second
    for (int twice = 0; twice < 2; ++twice) {
        EXPECT_EQ(exitStatusFailingFrom(0, longError), 1u);
        EXPECT_EQ(std::string(seen.written.data(), seen.writtenSize), expected);
    }
}

} // namespace
} // namespace launcher::win::testing
