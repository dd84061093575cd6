#include "bench/child_process.hpp"

#include <algorithm>
#include <thread>

#include "tests/support/child_process.hpp"
#include "windows/handle.hpp"

// After windows.h, which the handle owners bring.
#include <psapi.h>

namespace launcher::bench {

namespace {

using win::UniqueFile;
using win::UniqueHandle;

// The standard handles the child gets must be inheritable; the ends this
// program keeps must not be, or the child would hold a pipe open itself.
SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};

UniqueFile openNul(DWORD access)
{
    return UniqueFile(CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
}

std::string readWhole(const std::wstring& path)
{
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    std::string bytes;
    if (!file) return bytes;
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
    return bytes;
}

// Fills the pipe in pieces of 64 KiB and closes it, as a caller writing a
// large input would; a child that ends early makes the write fail, which
// ends the thread.
void feed(HANDLE pipe, const std::string& input)
{
    constexpr std::size_t piece = 64 * 1024;
    for (std::size_t at = 0; at < input.size();) {
        const DWORD n = static_cast<DWORD>(std::min(piece, input.size() - at));
        DWORD written = 0;
        if (!WriteFile(pipe, input.data() + at, n, &written, nullptr) || written == 0) return;
        at += written;
    }
}

} // namespace

ChildOutcome runChild(const ChildRun& run, const std::wstring& scratchDirectory)
{
    ChildOutcome outcome;

    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
        outcome.startError = GetLastError();
        return outcome;
    }
    UniqueHandle childInput(readEnd), input(writeEnd);
    SetHandleInformation(input.get(), HANDLE_FLAG_INHERIT, 0);

    UniqueFile childOutput = openNul(GENERIC_WRITE);
    const std::wstring errorPath = scratchDirectory + L"\\stderr.txt";
    UniqueFile childError(CreateFileW(errorPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!childOutput || !childError) {
        outcome.startError = GetLastError();
        return outcome;
    }

    // The writer waits in the pipe until the child reads; starting it
    // before the clock keeps the thread's own start out of the figure.
    std::thread writer([&] {
        feed(input.get(), run.input);
        input.reset();
    });

    // The clock runs from just before CreateProcessW to the end of the wait.
    testing::ChildStart start;
    start.application = run.application;
    start.commandLine = run.commandLine;
    start.input = childInput.get();
    start.output = childOutput.get();
    start.error = childError.get();
    testing::ChildProcess child(start);
    if (!child.started()) {
        outcome.startError = child.startError();
        childInput.reset(); // the writer meets a pipe without a reader and ends
        writer.join();
        return outcome;
    }
    // Only the child holds these now: its end of the pipe must be the last
    // reader, or the writer would never learn that the child has gone.
    childInput.reset();
    childOutput.reset();
    childError.reset();

    const auto readCounters = [&] {
        PROCESS_MEMORY_COUNTERS counters{};
        counters.cb = sizeof counters;
        if (!GetProcessMemoryInfo(child.process(), &counters, sizeof counters) || counters.PeakWorkingSetSize == 0)
            return;
        outcome.memoryKnown = true;
        outcome.peakWorkingSet = std::max<std::uint64_t>(outcome.peakWorkingSet, counters.PeakWorkingSetSize);
        outcome.peakPagefileUsage = std::max<std::uint64_t>(outcome.peakPagefileUsage, counters.PeakPagefileUsage);
    };
    if (run.sampleMemory) child.wait(INFINITE, readCounters);
    else child.wait();
    writer.join();

    outcome.started = true;
    outcome.seconds = child.seconds();
    outcome.exitCode = child.exitCode();
    // On Windows the counters of an ended process stay readable while its
    // handle is open, and they are the whole run's.
    readCounters();
    outcome.errorOutput = readWhole(errorPath);
    return outcome;
}

} // namespace launcher::bench
