#pragma once
// Starting a program as a caller of the launcher would, for the tests and
// benchmarks that run on Windows: with exactly the standard handles,
// environment and working directory chosen, then waiting for its end. What
// the handles are (pipes, files, the null device) and who feeds or reads
// them is the caller's own business.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "windows/windows_api.hpp"

namespace launcher::testing {

struct ChildStart {
    std::wstring application; // the file to start, named so that the system does not search for it
    std::wstring commandLine; // the whole line, argument zero included
    // Handed over as they are (STARTF_USESTDHANDLES), so each must be
    // inheritable, or 0, or INVALID_HANDLE_VALUE for the child to see that.
    HANDLE input = nullptr;
    HANDLE output = nullptr;
    HANDLE error = nullptr;
    // nullopt: the caller's own environment; otherwise exactly these
    // entries (an empty list gives an empty block).
    std::optional<std::vector<std::wstring>> environment;
    std::wstring workingDirectory; // empty: the caller's
    // The child and whatever it starts run in a job of their own, so that
    // terminate() ends them all: a grandchild left running would keep the
    // caller's pipes open. The child joins the job before it runs a single
    // instruction.
    bool ownJob = false;
};

// One started child, from just before CreateProcessW to its end.
class ChildProcess {
public:
    // Starts the child; started() and startError() tell how that went.
    explicit ChildProcess(const ChildStart& start);
    // Closes the handles; a child still running goes on.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return process_ != nullptr; }
    DWORD startError() const { return startError_; }
    HANDLE process() const { return process_; }

    // Waits for the child's end, at most timeoutMs; false when that time ran
    // out first. `meanwhile`, when given, is called about once a millisecond
    // while the child runs.
    bool wait(DWORD timeoutMs = INFINITE, const std::function<void()>& meanwhile = {});

    // Ends the child with this exit code, with everything in its job when it
    // has one, and waits for its end.
    void terminate(DWORD exitCode);

    DWORD exitCode() const;

    // From just before CreateProcessW to the moment a wait saw the end.
    double seconds() const;

private:
    HANDLE process_ = nullptr;
    HANDLE job_ = nullptr;
    DWORD startError_ = 0;
    LARGE_INTEGER begin_{};
    LARGE_INTEGER end_{};
};

} // namespace launcher::testing
