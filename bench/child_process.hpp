#pragma once
// One measured start of a program, as a caller of the launcher starts it:
// its standard input a pipe that a thread of ours fills and then closes,
// its standard output the null device (the agent's answer is not what is
// measured), its standard error a file, so the outcome can be checked.

#include <cstdint>
#include <string>

namespace launcher::bench {

struct ChildRun {
    std::wstring application;  // the file to start
    std::wstring commandLine;  // the whole line, argument zero included
    std::string input;         // written to its standard input, then closed
    bool sampleMemory = false; // read its memory counters while it runs
};

struct ChildOutcome {
    bool started = false;
    std::uint32_t startError = 0;  // when it could not be started
    std::uint32_t exitCode = 0;
    double seconds = 0;             // from just before the start to the end of the wait
    std::uint64_t peakWorkingSet = 0;
    std::uint64_t peakPagefileUsage = 0; // the peak of its private committed memory
    bool memoryKnown = false;           // the counters could be read (see runChild)
    std::string errorOutput;        // what it wrote to standard error
};

// Starts the program and waits for its end. With sampleMemory, the wait
// reads the memory counters every millisecond: Wine takes them from the
// running Unix process, so those of an ended process read as zeros. The
// counters are peaks, so the last reading before the end holds the peak
// unless the program reached it in its very last millisecond. The readings
// keep the system busy, so a run that samples is not one to time.
ChildOutcome runChild(const ChildRun& run, const std::wstring& scratchDirectory);

} // namespace launcher::bench
